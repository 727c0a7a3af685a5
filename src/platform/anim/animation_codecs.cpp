#include "platform/anim/animation_codecs.h"

#include <fmt/format.h>
#include <algorithm>
#include <array>
#include <memory>

#include "platform/content/reflection.h"

namespace em {

namespace {

// Reports every key of `json` not in `allowed`; false when there was one.
bool OnlyKeys(const Json& json, std::initializer_list<std::string_view> allowed,
              std::string_view what, ReadContext& ctx) {
    bool ok = true;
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

// Reads member `key` of `json` as a float when present; false after an error or when a
// required member is missing.
bool ReadNumberMember(const Json& json, std::string_view key, bool required, float& out,
                      ReadContext& ctx) {
    const auto it = json.find(key);
    if (it == json.end()) {
        if (required) ctx.Error("missing \"" + std::string(key) + "\"");
        return !required;
    }
    auto scope = ctx.Enter(key);
    double value = 0.0;
    if (!detail::ReadNumber(*it, value, ctx)) return false;
    out = static_cast<float>(value);
    return true;
}

bool ReadStringMember(const Json& json, std::string_view key, bool required, std::string& out,
                      ReadContext& ctx) {
    const auto it = json.find(key);
    if (it == json.end()) {
        if (required) ctx.Error("missing \"" + std::string(key) + "\"");
        return !required;
    }
    auto scope = ctx.Enter(key);
    if (!it->is_string()) {
        ctx.Expected("a string", *it);
        return false;
    }
    out = it->get<std::string>();
    return true;
}

// One key; `hasTangents` tells whether the slopes were written.
bool ReadKey(const Json& json, Keyframe& out, bool& hasTangents, ReadContext& ctx) {
    if (json.is_array()) {
        if (json.size() != 2 && json.size() != 4) {
            ctx.Expected("a key [time, value] or [time, value, inTangent, outTangent]", json);
            return false;
        }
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
        if (!OnlyKeys(json, {"time", "value", "inTangent", "outTangent"}, "a key", ctx))
            return false;
        Keyframe k;
        bool ok = ReadNumberMember(json, "time", true, k.time, ctx);
        ok = ReadNumberMember(json, "value", true, k.value, ctx) && ok;
        ok = ReadNumberMember(json, "inTangent", false, k.inTangent, ctx) && ok;
        ok = ReadNumberMember(json, "outTangent", false, k.outTangent, ctx) && ok;
        hasTangents = json.contains("inTangent") || json.contains("outTangent");
        out = k;
        return ok;
    }
    ctx.Expected("a key [time, value] or {\"time\": t, \"value\": v}", json);
    return false;
}

float Slope(const Keyframe& a, const Keyframe& b) {
    const float gap = b.time - a.time;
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
        if (i > 0 && keys[i].time < keys[i - 1].time) {
            ctx.Error(fmt::format("keys must be in time order ({} comes after {})", keys[i].time,
                                  keys[i - 1].time));
            ok = false;
        }
    }
    if (!ok) return;
    const size_t n = keys.size();
    for (size_t i = 0; i < n; ++i) {
        if (given[i]) continue;
        const float in =
            i > 0 ? Slope(keys[i - 1], keys[i]) : (n > 1 ? Slope(keys[0], keys[1]) : 0);
        const float outSlope = i + 1 < n ? Slope(keys[i], keys[i + 1]) : in;
        keys[i].inTangent = in;
        keys[i].outTangent = outSlope;
    }
    out.SetKeys(keys);
}

void Codec<ClipCurve>::Read(const Json& json, ClipCurve& out, ReadContext& ctx) {
    if (!json.is_object()) {
        ctx.Expected(
            "a curve {\"path\": \"Child\", \"property\": \"localPosition.x\", "
            "\"keys\": [[time, value], ...]}",
            json);
        return;
    }
    OnlyKeys(json, {"path", "property", "keys"}, "a curve", ctx);
    ReadStringMember(json, "path", false, out.path, ctx);
    std::string property;
    if (ReadStringMember(json, "property", true, property, ctx) && !out.SetProperty(property)) {
        auto scope = ctx.Enter("property");
        ctx.Error("unknown property '" + property + "' (" + std::string(ClipPropertyHelp()) + ")");
    }
    const auto keys = json.find("keys");
    if (keys == json.end()) {
        ctx.Error("missing \"keys\"");
        return;
    }
    auto scope = ctx.Enter("keys");
    Codec<AnimationCurve>::Read(*keys, out.curve, ctx);
}

// ---------------------------------------------------------------------------------------------
// Events
// ---------------------------------------------------------------------------------------------

void Codec<AnimationEvent>::Read(const Json& json, AnimationEvent& out, ReadContext& ctx) {
    if (!json.is_object()) {
        ctx.Expected("an event {\"time\": 0.5, \"function\": \"Name\", \"arg\": value}", json);
        return;
    }
    OnlyKeys(json, {"time", "function", "arg"}, "an event", ctx);
    float time = 0.0f;
    if (ReadNumberMember(json, "time", true, time, ctx) && time < 0.0f) {
        auto scope = ctx.Enter("time");
        ctx.Error("an event's time must be 0 or more seconds");
    }
    std::string function;
    if (ReadStringMember(json, "function", true, function, ctx) && function.empty()) {
        auto scope = ctx.Enter("function");
        ctx.Error("an event needs the name of the operation it calls");
    }
    out = AnimationEvent::Make(time, std::move(function));
    const auto arg = json.find("arg");
    if (arg == json.end() || arg->is_null()) return;
    auto scope = ctx.Enter("arg");
    if (arg->is_boolean()) {
        out.arg.kind = ArgKind::Bool;
        out.arg.b = arg->get<bool>();
        out.arg.i = out.arg.b ? 1 : 0;
        out.arg.f = out.arg.i;
    } else if (arg->is_number_integer()) {
        out = AnimationEvent::Make(out.time, std::move(out.function), arg->get<int>());
    } else if (arg->is_number()) {
        out = AnimationEvent::Make(out.time, std::move(out.function), arg->get<float>());
    } else if (arg->is_string()) {
        out = AnimationEvent::Make(out.time, std::move(out.function), arg->get<std::string>());
    } else {
        ctx.Expected("a bool, a number or a string", *arg);
    }
}

// ---------------------------------------------------------------------------------------------
// Clip links
// ---------------------------------------------------------------------------------------------

void Codec<ClipRef>::Read(const Json& json, ClipRef& out, ReadContext& ctx) {
    if (json.is_null()) {
        out = ClipRef();
        return;
    }
    if (!json.is_object()) {
        ctx.Expected(
            "a clip: {\"asset\": \"Name\"} or an inline clip {\"length\": ..., "
            "\"curves\": [...]}",
            json);
        return;
    }
    if (json.contains("asset")) {
        DataAsset* asset = nullptr;
        if (!detail::ReadAssetLink(json, asset, ctx)) return;
        const auto* clip = dynamic_cast<const AnimationClip*>(asset);
        if (asset && !clip) {
            detail::WrongAssetType(ctx, *asset, typeid(AnimationClip));
            return;
        }
        out = ClipRef(clip);
        return;
    }
    const TypeInfo* type = TypeRegistry::Instance().Find<AnimationClip>();
    if (!type) {
        ctx.Error("AnimationClip is not registered (RegisterAnimationTypes)");
        return;
    }
    auto clip = std::make_shared<AnimationClip>();
    detail::ReadFields(*type, clip.get(), json, ctx, {});
    out = ClipRef(std::shared_ptr<const AnimationClip>(std::move(clip)));
}

// ---------------------------------------------------------------------------------------------
// Animator parameters
// ---------------------------------------------------------------------------------------------

void Codec<AnimatorParameter>::Read(const Json& json, AnimatorParameter& out, ReadContext& ctx) {
    if (!json.is_object()) {
        ctx.Expected("a parameter {\"name\": \"Run\", \"kind\": \"Bool\", \"default\": false}",
                     json);
        return;
    }
    OnlyKeys(json, {"name", "kind", "default"}, "a parameter", ctx);
    AnimatorParameter p;
    ReadStringMember(json, "name", true, p.name, ctx);
    const auto kind = json.find("kind");
    if (kind == json.end()) {
        ctx.Error("missing \"kind\" (Trigger, Bool, Int or Float)");
    } else {
        auto scope = ctx.Enter("kind");
        Codec<AnimatorParameterKind>::Read(*kind, p.kind, ctx);
    }
    const auto value = json.find("default");
    if (value != json.end()) {
        auto scope = ctx.Enter("default");
        switch (p.kind) {
            case AnimatorParameterKind::Trigger:
                ctx.Error("a trigger has no default: it starts unset");
                break;
            case AnimatorParameterKind::Bool:
                Codec<bool>::Read(*value, p.defaultBool, ctx);
                break;
            case AnimatorParameterKind::Int:
                Codec<int>::Read(*value, p.defaultInt, ctx);
                break;
            case AnimatorParameterKind::Float:
                Codec<float>::Read(*value, p.defaultFloat, ctx);
                break;
        }
    }
    out = std::move(p);
}

}  // namespace em
