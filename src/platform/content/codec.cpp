/*
 * Turns content JSON into typed values and records each problem it finds, with its JSON path, in
 * an error list shared through the ReadContext. Every step down into a member or element goes
 * through a scope that lengthens the context's path and puts the old one back on exit, so an error
 * is filed at the path current when it is raised. Struct reading looks up the registered type and
 * hands each member to that field's own reader, which leads back into the codecs here for nested
 * values. References and template links are passed to the context, which may complete them after
 * the reader has returned. Struct copying walks the same registered field tables with a
 * CloneContext.
 */
#include "platform/content/codec.h"

#include <fmt/format.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "platform/content/reflection.h"
#include "platform/core/transform.h"

namespace em {

// ---------------------------------------------------------------------------------------------
// Reading context
// ---------------------------------------------------------------------------------------------

ReadContext::ReadContext(std::string file, std::vector<ContentError>& errors)
    : file_(std::move(file)), errors_(&errors) {}

ReadContext::~ReadContext() = default;

// The scope holds the whole previous path and writes it back on destruction, so nested scopes must
// end in reverse order of entry. As local variables they do. The result must be kept in a named
// variable, because a temporary would restore the path before the value is read.
ReadContext::Scope ReadContext::Enter(std::string_view key) {
    std::string previous = path_;
    // JSON pointer escaping: override keys hold "/" ("Left/Gem:Gem").
    path_ += '/';
    for (char c : key) {
        // The tilde is escaped too, or a key that really contains "~1" would read back as a slash.
        // "Left/Gem:Gem" becomes "Left~1Gem:Gem", and "a~1" becomes "a~01".
        if (c == '~') {
            path_ += "~0";
        } else if (c == '/') {
            path_ += "~1";
        } else {
            path_ += c;
        }
    }
    return Scope(*this, std::move(previous));
}

ReadContext::Scope ReadContext::Enter(size_t index) {
    std::string previous = path_;
    path_ += '/' + std::to_string(index);
    return Scope(*this, std::move(previous));
}

// Replaces the path instead of extending it, for work that runs after the original scopes have
// ended. The argument is taken by value, so passing the context's own Path() copies it before
// path_ is moved from.
ReadContext::Scope ReadContext::At(std::string jsonPath) {
    std::string previous = std::move(path_);
    path_ = std::move(jsonPath);
    return Scope(*this, std::move(previous));
}

void ReadContext::Error(std::string message) {
    errors_->push_back(ContentError{file_, path_, std::move(message)});
}

namespace {

std::string Describe(const Json& json) {
    switch (json.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return json.get<bool>() ? "true" : "false";
        case Json::value_t::string: {
            std::string s = json.get<std::string>();
            // Keeps messages short: 37 characters plus the three dots make 40, the longest text
            // shown uncut.
            if (s.size() > 40) s = s.substr(0, 37) + "...";
            return "the string \"" + s + "\"";
        }
        case Json::value_t::array:
            return "an array of " + std::to_string(json.size());
        case Json::value_t::object:
            return "an object";
        default:
            return "the number " + json.dump();
    }
}

}  // namespace

void ReadContext::Expected(std::string_view what, const Json& found) {
    Error("expected " + std::string(what) + ", found " + Describe(found));
}

// With this default, ReadAssetLink reports every named asset as not found; only a null link
// succeeds.
DataAsset* ReadContext::FindAsset(std::string_view) {
    return nullptr;
}

// The resolver is dropped without being called, so the field keeps the value it had and the
// recorded error is the only result.
void ReadContext::DeferRef(std::string path, RefResolver) {
    Error("object reference '" + path + "' is not possible here");
}

void ReadContext::LinkTemplate(std::string path, TemplateAssign) {
    Error("template link '" + path + "' is not possible here");
}

// ---------------------------------------------------------------------------------------------
// Scalars
// ---------------------------------------------------------------------------------------------

bool detail::ReadInteger(const Json& json, int64_t min, int64_t max, int64_t& out,
                         ReadContext& ctx) {
    if (json.is_number_float()) {
        // 3.0 is as good as 3; 2.5 is not an integer.
        const double d = json.get<double>();
        // The limits are compared as doubles before the cast, because converting an out-of-range
        // double to an integer is undefined behaviour. For an 8-bit signed field, 200.0 fails here
        // with "expected an integer", while 200 takes the integer path below and gets the range
        // message.
        if (std::trunc(d) != d || d < static_cast<double>(min) || d > static_cast<double>(max)) {
            ctx.Expected("an integer", json);
            return false;
        }
        out = static_cast<int64_t>(d);
        return true;
    }
    if (!json.is_number_integer()) {
        ctx.Expected("an integer", json);
        return false;
    }
    bool inRange = true;
    // The JSON library stores non-negative integers it parses as unsigned. They are compared as
    // unsigned because 18446744073709551615 would turn into -1 once cast and could pass a signed
    // check. The minimum needs no test here, since the integer codec passes one that is zero or
    // negative.
    if (json.is_number_unsigned()) {
        const uint64_t u = json.get<uint64_t>();
        inRange = u <= static_cast<uint64_t>(max);
        out = static_cast<int64_t>(u);
    } else {
        out = json.get<int64_t>();
        inRange = out >= min && out <= max;
    }
    // By now out may already hold the rejected number, so a caller may use it only when the result
    // is true. The integer codec reads into a local for this reason.
    if (!inRange) {
        ctx.Error(json.dump() + " is out of range " + std::to_string(min) + ".." +
                  std::to_string(max));
        return false;
    }
    return true;
}

bool detail::ReadNumber(const Json& json, double& out, ReadContext& ctx) {
    if (!json.is_number()) {
        ctx.Expected("a number", json);
        return false;
    }
    out = json.get<double>();
    return true;
}

void Codec<bool>::Read(const Json& json, bool& out, ReadContext& ctx) {
    if (!json.is_boolean()) {
        ctx.Expected("true or false", json);
        return;
    }
    out = json.get<bool>();
}

void Codec<std::string>::Read(const Json& json, std::string& out, ReadContext& ctx) {
    if (!json.is_string()) {
        ctx.Expected("a string", json);
        return;
    }
    out = json.get<std::string>();
}

namespace {

// Reads an array of exactly `count` numbers; `shape` names it for the message ("[x, y, z]").
bool ReadFloats(const Json& json, size_t count, float* out, std::string_view shape,
                ReadContext& ctx) {
    // The exact size is checked before anything is written, so out needs room for just count
    // floats.
    if (!json.is_array() || json.size() != count) {
        ctx.Expected(std::string(shape), json);
        return false;
    }
    // A bad element does not end the loop, so [1, "a", null] yields two errors in one run, at /1
    // and /2. Elements that did parse are already in out by then, which is why callers pass a
    // temporary and assign it to the field only on true.
    bool ok = true;
    for (size_t i = 0; i < count; ++i) {
        auto scope = ctx.Enter(i);
        double d = 0.0;
        if (detail::ReadNumber(json[i], d, ctx)) {
            out[i] = static_cast<float>(d);
        } else {
            ok = false;
        }
    }
    return ok;
}

}  // namespace

void Codec<glm::vec2>::Read(const Json& json, glm::vec2& out, ReadContext& ctx) {
    glm::vec2 v;
    if (ReadFloats(json, 2, &v.x, "[x, y]", ctx)) out = v;
}

void Codec<glm::vec3>::Read(const Json& json, glm::vec3& out, ReadContext& ctx) {
    glm::vec3 v;
    if (ReadFloats(json, 3, &v.x, "[x, y, z]", ctx)) out = v;
}

void Codec<glm::vec4>::Read(const Json& json, glm::vec4& out, ReadContext& ctx) {
    glm::vec4 v;
    if (ReadFloats(json, 4, &v.x, "[x, y, z, w]", ctx)) out = v;
}

void Codec<glm::quat>::Read(const Json& json, glm::quat& out, ReadContext& ctx) {
    constexpr std::string_view kShape = "Euler degrees [x, y, z] or a quaternion [x, y, z, w]";
    float v[4] = {0, 0, 0, 0};
    // Three elements mean Euler degrees. Anything else, including a non-array or an array of five,
    // falls through to the four-number read, whose message names both accepted forms.
    if (json.is_array() && json.size() == 3) {
        if (ReadFloats(json, 3, v, kShape, ctx)) out = EulerToQuat({v[0], v[1], v[2]});
        return;
    }
    if (!ReadFloats(json, 4, v, kShape, ctx)) return;
    const glm::quat q(v[3], v[0], v[1], v[2]);  // glm takes w first
    // Any other length is scaled to one, so [0, 0, 0, 2] becomes the identity rotation. A length
    // this close to zero gives no dependable direction to scale, so it is refused before the
    // division.
    if (glm::length(q) < 1e-6f) {
        ctx.Error("a rotation quaternion must not be [0, 0, 0, 0]");
        return;
    }
    out = glm::normalize(q);
}

void Codec<Color>::Read(const Json& json, Color& out, ReadContext& ctx) {
    if (json.is_string()) {
        const std::string s = json.get<std::string>();
        // Alpha starts at 255, so the six-digit form is opaque.
        unsigned bytes[4] = {0, 0, 0, 255};
        // Both the length and the digits must hold before the conversion below: std::stoul throws
        // when it finds no digits, and this check guarantees two hex digits per pair.
        const bool shapeOk = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                             s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
        if (!shapeOk) {
            ctx.Error("colour \"" + s + "\" is not #RRGGBB or #RRGGBBAA");
            return;
        }
        // Pair i starts at character 1 + 2i, so 7 characters give three pairs and 9 give four.
        // "#FF8000" yields 255, 128, 0 and the preset 255, which become about 1, 0.502, 0 and 1.
        for (size_t i = 0; i * 2 + 1 < s.size(); ++i)
            bytes[i] = static_cast<unsigned>(std::stoul(s.substr(1 + i * 2, 2), nullptr, 16));
        out = Color{bytes[0] / 255.0f, bytes[1] / 255.0f, bytes[2] / 255.0f, bytes[3] / 255.0f};
        return;
    }
    if (!json.is_array() || (json.size() != 3 && json.size() != 4)) {
        ctx.Expected("a colour [r, g, b], [r, g, b, a] or \"#RRGGBB\"", json);
        return;
    }
    // The fourth value stays 1 when only three components are written.
    float c[4] = {1, 1, 1, 1};
    if (!ReadFloats(json, json.size(), c, "[r, g, b, a]", ctx)) return;
    for (size_t i = 0; i < json.size(); ++i) {
        if (c[i] < 0.0f || c[i] > 1.0f) {
            // A component of 255 is the usual slip: bytes go in the "#RRGGBB" form.
            auto scope = ctx.Enter(i);
            ctx.Error("colour component " + json[i].dump() +
                      " is outside 0..1 (write bytes as \"#RRGGBB\")");
            return;
        }
    }
    out = Color{c[0], c[1], c[2], c[3]};
}

bool detail::OnlyKeys(const Json& json, std::initializer_list<std::string_view> allowed,
                      std::string_view what, ReadContext& ctx) {
    bool ok = true;
    // Goes on after a stray key so that each one is reported at its own path. The value must be a
    // JSON object, since the library throws when key() is asked of an array element; ReadKey tests
    // that first.
    for (auto it = json.begin(); it != json.end(); ++it) {
        if (std::find(allowed.begin(), allowed.end(), it.key()) != allowed.end()) continue;
        std::string names;
        for (std::string_view k : allowed)
            names += (names.empty() ? "" : ", ") + std::string(k);
        auto scope = ctx.Enter(it.key());
        ctx.Error("unknown key '" + it.key() + "' in " + std::string(what) + " (keys: " + names +
                  ")");
        ok = false;
    }
    return ok;
}

bool detail::ReadNumberMember(const Json& json, std::string_view key, bool required, float& out,
                              ReadContext& ctx) {
    const auto it = json.find(key);
    if (it == json.end()) {
        // Reported at the parent's path, because the member does not exist and its scope has not
        // been entered. An absent optional member counts as success and leaves out as it was, so
        // the caller's default stands.
        if (required) ctx.Error("missing \"" + std::string(key) + "\"");
        return !required;
    }
    auto scope = ctx.Enter(key);
    double value = 0.0;
    if (!detail::ReadNumber(*it, value, ctx)) return false;
    out = static_cast<float>(value);
    return true;
}

namespace {

// One key; `hasTangents` tells whether the slopes were written.
bool ReadKey(const Json& json, Keyframe& out, bool& hasTangents, ReadContext& ctx) {
    if (json.is_array()) {
        if (json.size() != 2 && json.size() != 4) {
            ctx.Expected("a key [time, value] or [time, value, inTangent, outTangent]", json);
            return false;
        }
        // Zero-filled, so a two-number key starts with both tangents at zero. The curve codec then
        // replaces them with slopes, while a Keyframe field read on its own keeps the zeros,
        // having no neighbours.
        std::array<float, 4> v{};
        for (size_t i = 0; i < json.size(); ++i) {
            auto scope = ctx.Enter(i);
            double d = 0.0;
            if (!detail::ReadNumber(json[i], d, ctx)) return false;
            v[i] = static_cast<float>(d);
        }
        out = Keyframe{v[0], v[1], v[2], v[3]};
        hasTangents = json.size() == 4;
        return true;
    }
    if (json.is_object()) {
        if (!detail::OnlyKeys(json, {"time", "value", "inTangent", "outTangent"}, "a key", ctx))
            return false;
        Keyframe k;
        bool ok = detail::ReadNumberMember(json, "time", true, k.time, ctx);
        // The read stands before "&& ok" on purpose: with the operands swapped, an earlier failure
        // would skip the call and hide errors in later members.
        ok = detail::ReadNumberMember(json, "value", true, k.value, ctx) && ok;
        ok = detail::ReadNumberMember(json, "inTangent", false, k.inTangent, ctx) && ok;
        ok = detail::ReadNumberMember(json, "outTangent", false, k.outTangent, ctx) && ok;
        // One written tangent is enough to count as given. The curve codec then leaves both alone,
        // and the unwritten one keeps the Keyframe default.
        hasTangents = json.contains("inTangent") || json.contains("outTangent");
        out = k;
        return ok;
    }
    ctx.Expected("a key [time, value] or {\"time\": t, \"value\": v}", json);
    return false;
}

float Slope(const Keyframe& a, const Keyframe& b) {
    const float gap = b.time - a.time;
    // The test also guards the division, since two keys may share a time. From time 0, value 0 to
    // time 2, value 1 the slope is 0.5.
    return gap > 0.0f ? (b.value - a.value) / gap : 0.0f;  // a step has no slope
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Curves
// ---------------------------------------------------------------------------------------------

void Codec<Keyframe>::Read(const Json& json, Keyframe& out, ReadContext& ctx) {
    bool hasTangents = false;
    ReadKey(json, out, hasTangents, ctx);
}

void Codec<AnimationCurve>::Read(const Json& json, AnimationCurve& out, ReadContext& ctx) {
    if (!json.is_array()) {
        ctx.Expected("an array of keys [[time, value], ...]", json);
        return;
    }
    // Keys are built in a local vector, so the field's curve is replaced only after every key has
    // been read and found in order.
    std::vector<Keyframe> keys(json.size());
    std::vector<bool> given(json.size(), false);
    bool ok = true;
    for (size_t i = 0; i < json.size(); ++i) {
        auto scope = ctx.Enter(i);
        bool hasTangents = false;
        if (!ReadKey(json[i], keys[i], hasTangents, ctx)) {
            ok = false;
            continue;
        }
        given[i] = hasTangents;
        // Equal times pass: two keys at one time form a step.
        if (i > 0 && keys[i].time < keys[i - 1].time) {
            ctx.Error(fmt::format("keys must be in time order ({} comes after {})", keys[i].time,
                                  keys[i - 1].time));
            ok = false;
        }
    }
    // Slopes wait until all keys are in, because a key's outgoing slope needs the key after it.
    if (!ok) return;
    const size_t n = keys.size();
    for (size_t i = 0; i < n; ++i) {
        if (given[i]) continue;
        // The first key has no left neighbour and borrows the slope to its right; the last reuses
        // its incoming slope on the way out. Keys [0, 0], [1, 2], [3, 2] get in/out slopes 2/2,
        // 2/0 and 0/0. A lone key gets 0/0.
        const float in =
            i > 0 ? Slope(keys[i - 1], keys[i]) : (n > 1 ? Slope(keys[0], keys[1]) : 0);
        const float outSlope = i + 1 < n ? Slope(keys[i], keys[i + 1]) : in;
        keys[i].inTangent = in;
        keys[i].outTangent = outSlope;
    }
    out.SetKeys(keys);
}

// ---------------------------------------------------------------------------------------------
// Enums and structs
// ---------------------------------------------------------------------------------------------

bool detail::ReadEnum(const Json& json, std::type_index type, int64_t& out, ReadContext& ctx) {
    const EnumInfo* info = TypeRegistry::Instance().FindEnum(type);
    if (!info) {
        ctx.Error("enum type " + TypeNameOf(type) + " is not registered (RegisterEnum)");
        return false;
    }
    if (!json.is_string()) {
        ctx.Expected("a " + info->name + " name (" + info->ValueNames() + ")", json);
        return false;
    }
    const std::string name = json.get<std::string>();
    // The match is exact, including case, and the first entry with that name wins. Numbers are
    // refused above even if they equal a registered value.
    for (const auto& [valueName, value] : info->values) {
        if (valueName == name) {
            out = value;
            return true;
        }
    }
    ctx.Error("unknown " + info->name + " '" + name + "' (valid: " + info->ValueNames() + ")");
    return false;
}

// The object pointer is untyped, so it must point to an instance of the given type; nothing here
// can check that. Members are visited in the JSON object's sorted key order, not the order in the
// file, so a field reader must not depend on another field having been read first. Fields without
// a member keep their current value, and a bad member does not stop the rest.
void detail::ReadFields(const TypeInfo& type, void* object, const Json& json, ReadContext& ctx,
                        std::initializer_list<std::string_view> reservedKeys) {
    for (auto it = json.begin(); it != json.end(); ++it) {
        bool reserved = false;
        for (std::string_view k : reservedKeys)
            reserved = reserved || k == it.key();
        if (reserved) continue;
        auto scope = ctx.Enter(it.key());
        const FieldInfo* field = type.FindField(it.key());
        if (!field) {
            ctx.Error("unknown field '" + it.key() + "' on " + type.name +
                      " (fields: " + type.FieldNames() + ")");
            continue;
        }
        field->read(object, it.value(), ctx);
    }
}

void detail::ReadStruct(const Json& json, void* object, std::type_index type, ReadContext& ctx) {
    const TypeInfo* info = TypeRegistry::Instance().Find(type);
    if (!info) {
        ctx.Error("struct type " + TypeNameOf(type) + " is not registered (RegisterStruct)");
        return;
    }
    // Must come before ReadFields, which asks each element for its key and so needs an object.
    if (!json.is_object()) {
        ctx.Expected("an object of " + info->name + " fields", json);
        return;
    }
    ReadFields(*info, object, json, ctx, {});
}

// False is returned before anything is copied, so the caller's operator= fallback starts from an
// untouched target. On true, only registered fields were copied: a struct member left out of the
// registration keeps whatever the target already held.
bool detail::CopyStruct(const void* from, void* to, std::type_index type, CloneContext& clone) {
    const TypeInfo* info = TypeRegistry::Instance().Find(type);
    if (!info) return false;
    for (const FieldInfo& f : info->fields)
        f.copy(from, to, clone);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Links
// ---------------------------------------------------------------------------------------------

bool detail::ReadAssetLink(const Json& json, DataAsset*& out, ReadContext& ctx) {
    // Null is a valid link, so true can come with a null pointer. The pointer codec therefore
    // reports a type mismatch only when there is an asset and the cast failed.
    if (json.is_null()) {
        out = nullptr;
        return true;
    }
    if (!json.is_object() || json.size() != 1 || !json.contains("asset") ||
        !json["asset"].is_string()) {
        ctx.Expected("a data asset link {\"asset\": \"Name\"}", json);
        return false;
    }
    const std::string name = json["asset"].get<std::string>();
    out = ctx.FindAsset(name);
    if (!out) {
        // Points the error at the name inside the link, so its path ends in "/asset".
        auto scope = ctx.Enter("asset");
        ctx.Error("no data asset '" + name + "'");
        return false;
    }
    return true;
}

void detail::WrongAssetType(ReadContext& ctx, const DataAsset& asset, std::type_index wanted) {
    const TypeInfo* actual = TypeOf(asset);
    ctx.Error("data asset '" + std::string(asset.Name()) + "' has type " +
              (actual ? actual->name : std::string("(unregistered)")) + ", not " +
              TypeNameOf(wanted));
}

bool detail::ReadSceneLookup(const Json& json, std::type_index wanted, SceneLookup& out,
                             ReadContext& ctx, const TypeInfo** found) {
    const TypeRegistry& registry = TypeRegistry::Instance();
    // Errors collect in ok while the loop goes on, so one run reports problems in all three keys.
    // Name and tag may already be stored in out when the result is false, so the caller must then
    // discard it.
    bool ok = true;
    const TypeInfo* type = nullptr;
    for (auto it = json.begin(); it != json.end(); ++it) {
        auto scope = ctx.Enter(it.key());
        const bool known = it.key() == "find" || it.key() == "name" || it.key() == "tag";
        if (!known) {
            ctx.Error("unknown key '" + it.key() +
                      "' in a found reference (keys: find, name, tag)");
            ok = false;
            continue;
        }
        if (!it->is_string()) {
            ctx.Expected(it.key() == "find" ? "a component type name" : "a string", *it);
            ok = false;
            continue;
        }
        const std::string value = it->get<std::string>();
        if (it.key() == "name") {
            out.objectName = value;
        } else if (it.key() == "tag") {
            out.tag = value;
        } else {
            type = registry.Find(value);
            if (!type || type->kind != TypeKind::Component) {
                ctx.Error("unknown component type '" + value + "'");
                type = nullptr;
                ok = false;
                continue;
            }
            // A field of plain Component accepts any registered component type, so the inheritance
            // test is skipped and Component itself needs no registration. For any other field, the
            // wanted type must be registered too, or the test fails.
            if (wanted != std::type_index(typeid(Component))) {
                const TypeInfo* wantedInfo = registry.Find(wanted);
                if (!wantedInfo || !type->IsA(*wantedInfo)) {
                    ctx.Error("'" + value + "' is not a " + TypeNameOf(wanted));
                    type = nullptr;
                    ok = false;
                }
            }
        }
    }
    // A missing "find" leaves the type null and returns false without recording an error. Callers
    // are expected to test IsSceneLookup first, as the SceneRef codec does.
    if (!ok || !type) return false;
    out.matches = type->isInstance;
    out.typeName = type->name;
    if (found) *found = type;
    return true;
}

bool detail::ReadRefLink(const Json& json, bool componentAllowed, RefLink& out, ReadContext& ctx) {
    if (json.is_null()) {
        out.isNull = true;
        return true;
    }
    // Caught before the general shape check, which would only say that a "ref" was expected.
    // SceneRef fields handle this form before calling here, so it is reached from fields that need
    // a fixed target.
    if (IsSceneLookup(json)) {
        ctx.Error(
            "a {\"find\": ...} reference is searched for when used: it needs a SceneRef "
            "field, a callback target or an object argument; this one is fixed at load "
            "(write {\"ref\": \"path\"})");
        return false;
    }
    if (!json.is_object() || !json.contains("ref")) {
        ctx.Expected("a reference {\"ref\": \"path\"}", json);
        return false;
    }
    bool ok = true;
    for (auto it = json.begin(); it != json.end(); ++it) {
        auto scope = ctx.Enter(it.key());
        if (it.key() == "ref") {
            if (!it->is_string()) {
                ctx.Expected("a path string", *it);
                ok = false;
            } else {
                out.path = it->get<std::string>();
            }
        } else if (it.key() == "component") {
            if (!componentAllowed) {
                ctx.Error("\"component\" only applies to a reference to a component");
                ok = false;
            } else if (!it->is_string()) {
                ctx.Expected("a component type name", *it);
                ok = false;
            } else {
                const std::string name = it->get<std::string>();
                out.component = TypeRegistry::Instance().Find(name);
                // Only checks that the name is a registered component type. Whether it suits the
                // field is decided in PickRefTarget, once the target object exists and the
                // component found on it can be cast.
                if (!out.component || out.component->kind != TypeKind::Component) {
                    ctx.Error("unknown component type '" + name + "'");
                    out.component = nullptr;
                    ok = false;
                }
            }
        } else {
            ctx.Error("unknown key '" + it.key() + "' in a reference (keys: ref, component)");
            ok = false;
        }
    }
    return ok;
}

Component* detail::FindComponentOfType(const GameObject& object, const TypeInfo& type) {
    // The first match in the object's component order wins, and a derived type counts as a match
    // for its base. Components whose type is not registered are passed over. The object keeps
    // ownership of the result.
    for (const auto& c : object.Components()) {
        const TypeInfo* info = TypeOf(*c);
        if (info && info->IsA(type)) return c.get();
    }
    return nullptr;
}

void detail::MissingComponent(ReadContext& ctx, const std::string& path, std::type_index wanted,
                              const TypeInfo* named) {
    const std::string wantedName = TypeNameOf(wanted);
    // Names both types when the link picked one that differs from the field's. A Button field
    // linked with "component": "Gate" then reports that there is no Gate component that is a
    // Button, instead of only that a Button is missing.
    if (named && named->type != wanted) {
        ctx.Error("'" + path + "' has no " + named->name + " component that is a " + wantedName);
    } else {
        ctx.Error("'" + path + "' has no " + wantedName + " component");
    }
}

void Codec<TemplateRef>::Read(const Json& json, TemplateRef& out, ReadContext& ctx) {
    if (json.is_null()) {
        out = TemplateRef();
        return;
    }
    if (!json.is_object() || json.size() != 1 || !json.contains("template") ||
        !json["template"].is_string()) {
        ctx.Expected("a template link {\"template\": \"templates/name.json\"}", json);
        return;
    }
    auto scope = ctx.Enter("template");
    // The callback keeps the field's address and may run after this function returns, so the field
    // must stay where it is until the link arrives. Growing a vector that holds it would leave the
    // pointer dangling, which is why the vector codec sets its size before reading elements.
    TemplateRef* target = &out;
    ctx.LinkTemplate(json["template"].get<std::string>(),
                     [target](const TemplateRef& found) { *target = found; });
}

}  // namespace em
