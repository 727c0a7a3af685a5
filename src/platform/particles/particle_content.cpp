/*
 * Turns JSON content into particle settings and publishes the particle types to the reflection
 * layer. The codecs check an object's keys first, then read its members, and every failure goes to
 * the shared ReadContext together with the path of the value at fault. Codec reads return nothing,
 * so success is judged by whether the context's error count has grown. The Reflect functions bind
 * content names to fields and operations, and RegisterParticleTypes enters them in the registry.
 * Particle ranges and the size curve have codecs of their own because they accept shorthand forms.
 */
#include "platform/particles/particle_content.h"

#include <fmt/format.h>

#include "platform/content/reflection.h"
#include "platform/particles/particle_system.h"

namespace em {

namespace {

// True when `json` is an object whose keys are all in `allowed`; reports each other key.
bool OnlyKeys(const Json& json, std::initializer_list<std::string_view> allowed,
              std::string_view keyList, ReadContext& ctx) {
    bool ok = true;
    // The loop goes on after an unknown key, so one pass reports all the stray keys of an object.
    for (auto it = json.begin(); it != json.end(); ++it) {
        bool known = false;
        for (std::string_view key : allowed)
            known = known || it.key() == key;
        if (!known) {
            // The scope object must outlive the Error call: it puts the offending key into the
            // reported path.
            auto scope = ctx.Enter(it.key());
            ctx.Error(fmt::format("unknown key '{}' (keys: {})", it.key(), keyList));
            ok = false;
        }
    }
    return ok;
}

// Reads json[key] with `read` at the path of that key; reports a missing key.
template <class Read>
bool ReadMember(const Json& json, const char* key, ReadContext& ctx, Read&& read) {
    if (!json.contains(key)) {
        ctx.Error(fmt::format("missing key '{}'", key));
        return false;
    }
    auto scope = ctx.Enter(key);
    // Comparing counts around the call isolates this member: errors reported earlier do not make
    // it fail, and `read` needs no return value, so callers' lambdas may drop the result of
    // ReadFloat.
    const size_t errors = ctx.ErrorCount();
    read(json[key]);
    return ctx.ErrorCount() == errors;
}

// Parses as double, then narrows to float. On failure `out` keeps its value.
bool ReadFloat(const Json& json, float& out, ReadContext& ctx) {
    double value = 0.0;
    if (!detail::ReadNumber(json, value, ctx)) return false;
    out = static_cast<float>(value);
    return true;
}

// One curve key; `linear` is set for the [time, value] form, whose slopes are filled in later.
bool ReadKey(const Json& json, Keyframe& key, bool& linear, ReadContext& ctx) {
    linear = json.is_array();
    if (linear) {
        if (json.size() != 2) {
            ctx.Expected("a key [time, value] or {\"time\": t, \"value\": v}", json);
            return false;
        }
        {
            // The inner block ends this scope before index 1 is entered; otherwise the path of the
            // second element would be nested under the first.
            auto scope = ctx.Enter(size_t{0});
            if (!ReadFloat(json[0], key.time, ctx)) return false;
        }
        auto scope = ctx.Enter(size_t{1});
        return ReadFloat(json[1], key.value, ctx);
    }
    if (!json.is_object()) {
        ctx.Expected("a key [time, value] or {\"time\": t, \"value\": v}", json);
        return false;
    }
    if (!OnlyKeys(json, {"time", "value", "inTangent", "outTangent"},
                  "time, value, inTangent, outTangent", ctx))
        return false;
    bool ok = ReadMember(json, "time", ctx, [&](const Json& j) { ReadFloat(j, key.time, ctx); });
    // The read stands left of `&& ok` so that it runs even when an earlier member failed; the
    // other way round, short-circuiting would hide its errors.
    ok = ReadMember(json, "value", ctx, [&](const Json& j) { ReadFloat(j, key.value, ctx); }) && ok;
    for (auto [name, slope] :
         {std::pair{"inTangent", &key.inTangent}, std::pair{"outTangent", &key.outTangent}}) {
        // A missing tangent is no error: the key keeps the slope it was constructed with.
        if (!json.contains(name)) continue;
        auto scope = ctx.Enter(name);
        ok = ReadFloat(json[name], *slope, ctx) && ok;
    }
    return ok;
}

// Keys are collected in a local vector and handed over only at the end, so any error leaves the
// curve in `out` as it was.
void ReadCurve(const Json& json, AnimationCurve& out, ReadContext& ctx) {
    if (!json.is_array()) {
        ctx.Expected("an array of keys", json);
        return;
    }
    std::vector<Keyframe> keys(json.size());
    std::vector<bool> linear(json.size());
    for (size_t i = 0; i < json.size(); ++i) {
        auto scope = ctx.Enter(i);
        bool isLinear = false;
        // Stops at the first bad key, because the order check below compares each key with the one
        // before it.
        if (!ReadKey(json[i], keys[i], isLinear, ctx)) return;
        linear[i] = isLinear;
        if (keys[i].time < 0.0f || keys[i].time > 1.0f) {
            ctx.Error(
                fmt::format("key time {} is outside the particle's life (0..1)", keys[i].time));
            return;
        }
        // Equal times pass, which allows a jump in value at one moment.
        if (i > 0 && keys[i].time < keys[i - 1].time) {
            ctx.Error("key times must not go down");
            return;
        }
    }
    // Straight lines: each [time, value] key leaves along the slope to the next key and
    // arrives along the slope from the previous one; an end key copies its one neighbour.
    const auto slope = [&](size_t a, size_t b) {
        const float dt = keys[b].time - keys[a].time;
        // Two keys at the same time have no finite slope; 0 avoids the division by zero.
        return dt > 0.0f ? (keys[b].value - keys[a].value) / dt : 0.0f;
    };
    // For [[0, 1], [0.5, 0], [1, 0]] the first key gets -2 both ways, the middle one arrives at -2
    // and leaves at 0, and the last gets 0 both ways. A lone key is flat. Keys in object form keep
    // their own slopes, so a segment between the two forms may bend.
    for (size_t i = 0; i < keys.size(); ++i) {
        if (!linear[i]) continue;
        const bool hasPrev = i > 0;
        const bool hasNext = i + 1 < keys.size();
        keys[i].inTangent = hasPrev ? slope(i - 1, i) : (hasNext ? slope(i, i + 1) : 0.0f);
        // Needs inTangent to be set first: the last key copies it.
        keys[i].outTangent = hasNext ? slope(i, i + 1) : keys[i].inTangent;
    }
    out.SetKeys(keys);
}

void AddCall(TypeBuilder<ParticleSystem>& t, std::string name, void (*call)(ParticleSystem&)) {
    // Play, Stop and Clear take an optional "with children" in code; wired from content they
    // always reach the children, so they register without an argument.
    OperationInfo op;
    op.name = std::move(name);
    op.arg = ArgKind::None;
    // The cast is unchecked, so `self` must be a ParticleSystem; the operation is added only to
    // that type's builder.
    op.invoke = [call](Object& self, const CallArg*) { call(static_cast<ParticleSystem&>(self)); };
    t.Info().operations.push_back(std::move(op));
}

}  // namespace

// -------------------------------------------------------------------------------------------
// Codecs
// -------------------------------------------------------------------------------------------

void Codec<FloatRange>::Read(const Json& json, FloatRange& out, ReadContext& ctx) {
    if (json.is_number()) {
        out = FloatRange::Constant(json.get<float>());
        return;
    }
    if (!json.is_object()) {
        ctx.Expected("a number or {\"min\": a, \"max\": b}", json);
        return;
    }
    if (!OnlyKeys(json, {"min", "max"}, "min, max", ctx)) return;
    // Both ends are read into a fresh range, so both can report errors, and `out` changes only
    // when both succeed.
    FloatRange range;
    bool ok = ReadMember(json, "min", ctx, [&](const Json& j) { ReadFloat(j, range.min, ctx); });
    ok = ReadMember(json, "max", ctx, [&](const Json& j) { ReadFloat(j, range.max, ctx); }) && ok;
    if (ok) out = range;
}

void Codec<ColorRange>::Read(const Json& json, ColorRange& out, ReadContext& ctx) {
    if (!json.is_object()) {
        // Anything but an object goes to the colour codec, which reports its own errors. It reads
        // into a copy, so a bad colour leaves the range unchanged.
        const size_t errors = ctx.ErrorCount();
        Color c = out.min;
        Codec<Color>::Read(json, c, ctx);
        if (ctx.ErrorCount() == errors) out = ColorRange::Constant(c);
        return;
    }
    if (!OnlyKeys(json, {"min", "max"}, "min, max", ctx)) return;
    ColorRange range;
    bool ok =
        ReadMember(json, "min", ctx, [&](const Json& j) { Codec<Color>::Read(j, range.min, ctx); });
    ok = ReadMember(json, "max", ctx,
                    [&](const Json& j) { Codec<Color>::Read(j, range.max, ctx); }) &&
         ok;
    if (ok) out = range;
}

void Codec<SizeOverLifetime>::Read(const Json& json, SizeOverLifetime& out, ReadContext& ctx) {
    if (!json.is_object()) {
        ctx.Expected("{\"curve\": [[time, value], ...]}", json);
        return;
    }
    if (!OnlyKeys(json, {"enabled", "curve"}, "enabled, curve", ctx)) return;
    // Set before the key is looked up, so an explicit "enabled": false still wins. Unlike the
    // ranges, this writes straight into `out`: without "curve" the existing curve stays.
    out.enabled = true;
    if (json.contains("enabled")) {
        auto scope = ctx.Enter("enabled");
        Codec<bool>::Read(json["enabled"], out.enabled, ctx);
    }
    if (json.contains("curve")) {
        auto scope = ctx.Enter("curve");
        ReadCurve(json["curve"], out.curve, ctx);
    }
}

// -------------------------------------------------------------------------------------------
// Reflection
// -------------------------------------------------------------------------------------------

void ParticleShape::Reflect(TypeBuilder<ParticleShape>& t) {
    // EmitParticles clamps the angle to 0..89 degrees before taking its tangent, so an angle of
    // 120 emits like 89.
    t.Field("type", &ParticleShape::type)
        .Field("radius", &ParticleShape::radius)
        .Field("angle", &ParticleShape::angle)
        .Field("boxSize", &ParticleShape::boxSize);
}

// A burst fires when its time lies in [0, duration): with a duration of 1, a burst at 0.99 fires
// and one at 1 does not.
void ParticleBurst::Reflect(TypeBuilder<ParticleBurst>& t) {
    t.Field("time", &ParticleBurst::time).Field("count", &ParticleBurst::count, {0, 100000});
}

// The rate builds up fractions between frames: 10 per second at 60 frames per second adds about
// 0.167 a frame, so one particle comes out every sixth frame.
void ParticleEmission::Reflect(TypeBuilder<ParticleEmission>& t) {
    t.Field("rateOverTime", &ParticleEmission::rateOverTime, {0, 100000})
        .Field("bursts", &ParticleEmission::bursts);
}

// Plain fields with no codec here: writing "start" or "end" does not itself switch the module on,
// as writing the size module does.
void ColorOverLifetime::Reflect(TypeBuilder<ColorOverLifetime>& t) {
    t.Field("enabled", &ColorOverLifetime::enabled)
        .Field("start", &ColorOverLifetime::start)
        .Field("end", &ColorOverLifetime::end);
}

// These strings are the keys content uses, so renaming one breaks existing content. `image` is
// left out because code sets it. Emit takes exactly one int and can be bound directly.
void ParticleSystem::Reflect(TypeBuilder<ParticleSystem>& t) {
    t.Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("looping", &ParticleSystem::looping)
        .Field("duration", &ParticleSystem::duration)
        .Field("startLifetime", &ParticleSystem::startLifetime)
        .Field("startSpeed", &ParticleSystem::startSpeed)
        .Field("startSize", &ParticleSystem::startSize)
        .Field("startColor", &ParticleSystem::startColor)
        .Field("gravityModifier", &ParticleSystem::gravityModifier)
        .Field("simulationSpace", &ParticleSystem::simulationSpace)
        .Field("maxParticles", &ParticleSystem::maxParticles, {0, 100000})
        .Field("emission", &ParticleSystem::emission)
        .Field("shape", &ParticleSystem::shape)
        .Field("sizeOverLifetime", &ParticleSystem::sizeOverLifetime)
        .Field("colorOverLifetime", &ParticleSystem::colorOverLifetime)
        .Field("onStopped", &ParticleSystem::onStopped)
        .Operation("Emit", &ParticleSystem::Emit);
    // Default arguments are not part of a member function's type, so each lambda makes the call
    // where withChildren defaults to true. They capture nothing, which lets them convert to the
    // plain function pointer AddCall takes.
    AddCall(t, "Play", [](ParticleSystem& s) { s.Play(); });
    AddCall(t, "Stop", [](ParticleSystem& s) { s.Stop(); });
    AddCall(t, "Clear", [](ParticleSystem& s) { s.Clear(); });
}

void RegisterParticleTypes() {
    RegisterEnum<ParticleShapeType>("ParticleShapeType", {{"Point", ParticleShapeType::Point},
                                                          {"Sphere", ParticleShapeType::Sphere},
                                                          {"Cone", ParticleShapeType::Cone},
                                                          {"Box", ParticleShapeType::Box}});
    RegisterEnum<ParticleSimulationSpace>(
        "ParticleSimulationSpace",
        {{"Local", ParticleSimulationSpace::Local}, {"World", ParticleSimulationSpace::World}});
    // Each struct follows the registered types its fields use, as ParticleEmission follows
    // ParticleBurst. SizeOverLifetime has no entry because its codec above reads it.
    RegisterStruct<ParticleShape>("ParticleShape");
    RegisterStruct<ParticleBurst>("ParticleBurst");
    RegisterStruct<ParticleEmission>("ParticleEmission");
    RegisterStruct<ColorOverLifetime>("ColorOverLifetime");

    RegisterComponent<ParticleSystem>("ParticleSystem");
}

}  // namespace em
