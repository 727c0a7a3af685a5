#pragma once
// Seeded random numbers. Game code never calls rand() or <random>: their sequences differ
// between standard libraries, and a headless run must repeat exactly from its seed.
//
// The generator is PCG32 (64-bit state, 32-bit output). Every method uses only integer
// arithmetic, IEEE multiply/add and sqrt, all of which give the same bits on every compiler
// and CPU we build for; the unit shapes are drawn by rejection rather than with sin/cos, whose
// results vary between maths libraries.

#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace em {

/// One independent random sequence. Plain value: copy it to fork a sequence, keep one per
/// system (particles) that must not disturb the shared one. Not thread-safe.
class RandomStream {
  public:
    /// The seed every stream and the shared state start from until InitState is called.
    static constexpr uint64_t kDefaultSeed = 0x45706f63684d696eull;

    /// Starts the sequence belonging to `seed`.
    explicit RandomStream(uint64_t seed = kDefaultSeed) { InitState(seed); }

    /// Restarts at the beginning of the sequence belonging to `seed`. Nearby seeds (1, 2, 3)
    /// give unrelated sequences.
    void InitState(uint64_t seed);

    /// Next raw 32-bit output.
    uint32_t NextUint();
    /// Uniform in [0, 1], both ends included: k / (2^24 - 1) for a uniform k in [0, 2^24 - 1],
    /// so 0 and 1 are each drawn once in 2^24 calls.
    float Value();
    /// Uniform in [min, max], both ends included and reachable; the order of the ends does not
    /// matter.
    float Range(float min, float max);
    /// Uniform integer in [min, max): `max` itself is never returned. max <= min returns min.
    int Range(int min, int max);
    /// Uniform point in the disc of radius 1 (its rim included).
    glm::vec2 InsideUnitCircle();
    /// Uniform point in the ball of radius 1 (its surface included).
    glm::vec3 InsideUnitSphere();
    /// Uniform direction: a point on the sphere of radius 1.
    glm::vec3 OnUnitSphere();
    /// Uniform rotation: a unit quaternion drawn evenly over all orientations.
    glm::quat Rotation();

  private:
    uint64_t state_ = 0;      ///< advances by one LCG step per NextUint
    uint64_t increment_ = 1;  ///< odd; selects which of PCG's 2^63 streams we walk
};

/// The shared sequence for game code: one per process, seeded by the run (command line seed
/// for headless runs). Main thread only.
namespace Random {
/// Restarts the shared sequence and the cosmetic one at `seed`.
void InitState(uint64_t seed);
/// See RandomStream::Value.
float Value();
/// See RandomStream::Range(float, float).
float Range(float min, float max);
/// See RandomStream::Range(int, int).
int Range(int min, int max);
/// See RandomStream::InsideUnitCircle.
glm::vec2 InsideUnitCircle();
/// See RandomStream::InsideUnitSphere.
glm::vec3 InsideUnitSphere();
/// See RandomStream::OnUnitSphere.
glm::vec3 OnUnitSphere();
/// See RandomStream::Rotation.
glm::quat Rotation();
/// The shared stream itself, for saving or copying its position.
RandomStream& Shared();
/// The stream of things drawn only for the eye (particle effects): restarted with the shared
/// one, but never drawn from by anything that decides the game. How many effects a run plays
/// depends on its frames and time scale; numbers the game decides with must not.
RandomStream& Cosmetic();
}  // namespace Random

}  // namespace em
