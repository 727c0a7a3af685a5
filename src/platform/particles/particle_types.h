#pragma once
// The settings a particle system is made of, as plain values: ranges drawn once per particle,
// the emitter shape, the emission schedule and the over-lifetime modules. They hold no state;
// ParticleSystem samples them from its own random stream.

#include <cstdint>
#include <glm/vec3.hpp>
#include <vector>

#include "platform/core/animation_curve.h"
#include "platform/core/color.h"

namespace em {

class RandomStream;
template <class T>
class TypeBuilder;

// ---------------------------------------------------------------------------------------------
// Ranges drawn once per particle at its birth
// ---------------------------------------------------------------------------------------------

/// A constant (min == max) or a uniform draw between two values; units are the field's own.
struct FloatRange {
    /// One end of the draw (the value itself when constant).
    float min = 0.0f;
    /// The other end; equal to min for a constant.
    float max = 0.0f;

    /// The same value for every particle.
    static FloatRange Constant(float value) { return {value, value}; }
    /// A uniform draw between `a` and `b` (either order).
    static FloatRange Between(float a, float b) { return {a, b}; }
    bool IsConstant() const { return min == max; }
    /// Always takes one number from `random`, constant or not, so switching a field between
    /// constant and random does not shift what the other fields draw.
    float Sample(RandomStream& random) const;
};

/// A colour, or a random blend between two colours (one uniform draw per particle, the same
/// blend for all four channels).
struct ColorRange {
    /// The colour at blend 0 (the colour itself when constant).
    Color min;
    /// The colour at blend 1; equal to min for a constant.
    Color max;

    /// The same colour for every particle.
    static ColorRange Constant(const Color& c) { return {c, c}; }
    /// A random blend between `a` and `b`.
    static ColorRange Between(const Color& a, const Color& b) { return {a, b}; }
    bool IsConstant() const { return min == max; }
    /// Always takes one number from `random` (see FloatRange::Sample).
    Color Sample(RandomStream& random) const;
};

// ---------------------------------------------------------------------------------------------
// Emitter shape and emission
// ---------------------------------------------------------------------------------------------

/// Where particles start and which way they fly, in the emitter's own space (scaled by the
/// object's scale; speeds and sizes are not).
enum class ParticleShapeType : uint8_t {
    Point,   ///< from the origin in every direction
    Sphere,  ///< from inside a ball of `radius`, flying away from its centre
    Cone,    ///< from a disc of `radius` facing +Z, spreading up to `angle` from +Z
    Box,     ///< from inside a box of `boxSize` centred on the origin, flying along +Z
};

/// Space particles live in once emitted.
enum class ParticleSimulationSpace : uint8_t {
    Local,  ///< they move with the emitter (a trail attached to the player)
    World,  ///< they stay where they were emitted (sparks left behind)
};

/// The emitter's volume.
struct ParticleShape {
    /// Which volume; the other fields are read only by the types they name.
    ParticleShapeType type = ParticleShapeType::Cone;
    /// Sphere and cone radius, metres.
    float radius = 1.0f;
    /// Cone half-angle in degrees, 0..90 (0 is a straight jet; values are clamped below 90).
    float angle = 25.0f;
    /// Box edge lengths, metres.
    glm::vec3 boxSize{1.0f};

    /// Content fields: type, radius, angle, boxSize.
    static void Reflect(TypeBuilder<ParticleShape>& t);
};

/// A number of particles emitted at once, `time` seconds into each cycle of the system.
struct ParticleBurst {
    /// Seconds from the start of the cycle, 0 <= time < duration; bursts at or after the
    /// duration never fire.
    float time = 0.0f;
    /// Particles emitted at that moment (still limited by maxParticles).
    int count = 30;

    /// Content fields: time, count.
    static void Reflect(TypeBuilder<ParticleBurst>& t);
};

/// The emission schedule while the system plays.
struct ParticleEmission {
    /// Particles per second of game time, spread evenly over the frames.
    float rateOverTime = 10.0f;
    /// One-off bursts, in any order; each fires once per cycle.
    std::vector<ParticleBurst> bursts;

    /// Content fields: rateOverTime, bursts.
    static void Reflect(TypeBuilder<ParticleEmission>& t);
};

// ---------------------------------------------------------------------------------------------
// Over-lifetime modules (normalised age: 0 at birth, 1 at death)
// ---------------------------------------------------------------------------------------------

/// Multiplies the start size by a curve of the particle's normalised age.
struct SizeOverLifetime {
    /// Off leaves the start size as it is.
    bool enabled = false;
    /// Key times 0..1; values multiply the start size. An empty curve leaves the size as it is.
    AnimationCurve curve;

    /// The multiplier at normalised age `t`; 1 when off or empty, never below 0.
    float Evaluate(float t) const;
};

/// Multiplies the start colour by a blend from `start` to `end` over the particle's life: a
/// fade is start alpha 1 to end alpha 0.
struct ColorOverLifetime {
    /// Off leaves the start colour as it is.
    bool enabled = false;
    /// Multiplier at birth, RGBA 0..1.
    Color start{1, 1, 1, 1};
    /// Multiplier at death, RGBA 0..1.
    Color end{1, 1, 1, 0};

    /// The multiplier at normalised age `t`; white when off.
    Color Evaluate(float t) const;

    /// Content fields: enabled, start, end.
    static void Reflect(TypeBuilder<ColorOverLifetime>& t);
};

}  // namespace em
