#pragma once
// How particle settings read from content, and the registration of the particle types.
//
//   { "type": "ParticleSystem", "looping": false, "duration": 1,
//     "startLifetime": {"min": 0.4, "max": 0.8}, "startSpeed": 6, "startSize": 0.15,
//     "startColor": {"min": "#FFD040", "max": "#FF8020"}, "gravityModifier": 1,
//     "simulationSpace": "World", "maxParticles": 200,
//     "emission": {"rateOverTime": 0, "bursts": [{"time": 0, "count": 40}]},
//     "shape": {"type": "Sphere", "radius": 0.3},
//     "sizeOverLifetime": {"curve": [[0, 1], [1, 0]]},
//     "colorOverLifetime": {"enabled": true, "start": [1, 1, 1, 1], "end": [1, 1, 1, 0]} }
//
// docs/particles.md describes every field.

#include "platform/content/codec.h"
#include "platform/content/field_schema.h"
#include "platform/particles/particle_types.h"

namespace em {

/// A number (constant) or {"min": a, "max": b} (random between the two).
template <>
struct Codec<FloatRange> {
    static void Read(const Json& json, FloatRange& out, ReadContext& ctx);
    static Json Schema(SchemaContext& s) {
        return s.AnyOf(
            {s.Number(), s.Object({{"min", s.Number()}, {"max", s.Number()}}, {"min", "max"})});
    }
};

/// A colour (constant) or {"min": colour, "max": colour} (random blend of the two).
template <>
struct Codec<ColorRange> {
    static void Read(const Json& json, ColorRange& out, ReadContext& ctx);
    static Json Schema(SchemaContext& s) {
        return s.AnyOf(
            {s.Colour(), s.Object({{"min", s.Colour()}, {"max", s.Colour()}}, {"min", "max"})});
    }
};

/// {"enabled"?: bool, "curve": [key, ...]}: writing the module turns it on unless "enabled" is
/// false. A key is [time, value] (straight lines between such keys) or {"time", "value",
/// "inTangent"?, "outTangent"?} (slopes default to 0); times run over the life, 0..1.
template <>
struct Codec<SizeOverLifetime> {
    static void Read(const Json& json, SizeOverLifetime& out, ReadContext& ctx);
    static Json Schema(SchemaContext& s) {
        return s.Object({{"enabled", s.Bool()}, {"curve", s.Curve()}});
    }
};

/// Registers ParticleSystem with its fields, its operations (Play, Stop, Clear, Emit(int)) and
/// the structs and enums they use. Safe to call more than once.
void RegisterParticleTypes();

}  // namespace em
