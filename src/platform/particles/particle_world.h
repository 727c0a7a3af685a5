#pragma once
// ParticleWorld: steps every running particle system once per frame and hands their live
// particles to the renderer. It also owns the particle storage: fixed-size chunks that systems
// borrow while they have particles and give back when they empty, are cleared or stop running,
// so an effect spawned and destroyed over and over reuses the same memory and a warm frame
// allocates nothing.
//
// Systems join the world that is current when they start running (ParticleWorld::Current(): the
// most recently created world still alive), and leave it when they stop.

#include <cstddef>
#include <cstdint>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <vector>

#include "platform/core/current_instance.h"
#include "platform/render/render_registry.h"

namespace em {

class ParticleSystem;
struct ParticleDraw;

// ---------------------------------------------------------------------------------------------
// Storage
// ---------------------------------------------------------------------------------------------

/// One live particle. Positions and velocities are in world space or in the emitter's space
/// (its position and rotation, unscaled), as the system's simulationSpace says.
struct Particle {
    /// Metres.
    glm::vec3 position{0.0f};
    /// Seconds since birth.
    float age = 0.0f;
    /// Metres per second.
    glm::vec3 velocity{0.0f};
    /// Seconds the particle lives; > 0.
    float lifetime = 1.0f;
    /// Colour drawn at birth, RGBA 0..1; the colour module multiplies it.
    glm::vec4 color{1.0f};
    /// Edge length drawn at birth, metres; the size module multiplies it.
    float size = 1.0f;
};

/// Particles per chunk. 64 keeps a chunk at about 3 KB: small enough that a dozen sparks do not
/// hold much, large enough that a 1,000-particle system needs only 16 of them.
inline constexpr uint32_t kParticleChunkSize = 64;

/// A block of particle slots lent to one system at a time.
struct ParticleChunk {
    Particle items[kParticleChunkSize];
};

// ---------------------------------------------------------------------------------------------
// The world
// ---------------------------------------------------------------------------------------------

class ParticleWorld : public ParticleDrawSource {
  public:
    /// Becomes the current world (and what the scene renderer draws particles from) until it
    /// is destroyed. Destroy worlds in the reverse order of
    /// their creation (members and locals do).
    ParticleWorld();
    /// Systems still in the world lose their particles and run in no world afterwards.
    ~ParticleWorld();
    ParticleWorld(const ParticleWorld&) = delete;
    ParticleWorld& operator=(const ParticleWorld&) = delete;

    /// The world systems join when they start running; nullptr when none exists.
    static ParticleWorld* Current();

    // Frame -------------------------------------------------------------------------------
    /// Advances every running system by `dt` scaled seconds: ages, moves and retires particles,
    /// emits new ones, and tells the stop listeners of systems whose last particle has died.
    /// Systems that start running during the call are first stepped by the next one.
    void Update(float dt);
    /// Appends one draw per live particle, world space, in system order then particle order.
    /// `out` is not cleared; give it the frame's reused list so it keeps its capacity.
    void AppendDraws(std::vector<ParticleDraw>& out) const override;

    // Settings ----------------------------------------------------------------------------
    /// Acceleration systems scale by their gravityModifier, m/s². Default (0, -9.81, 0).
    void SetGravity(const glm::vec3& gravity) { gravity_ = gravity; }
    const glm::vec3& Gravity() const { return gravity_; }
    /// Makes sure storage for at least `particles` live particles exists, so a level start
    /// does not allocate during its first bursts. Besides, every running system has the chunks
    /// it can hold at once kept ready from the moment it joins (its bursts' particles when it
    /// neither loops nor emits at a rate, else its maxParticles): as a level loads, its effects
    /// join and the storage their bursts need is made then, not at the first burst.
    void Reserve(int particles);

    // Counts ------------------------------------------------------------------------------
    /// Systems in the world (running ones).
    size_t SystemCount() const;
    /// Live particles over all systems.
    size_t LiveParticleCount() const;
    /// Chunks ever allocated; the world never frees them before it dies.
    size_t AllocatedChunkCount() const { return chunks_.size(); }
    /// Chunks not lent to any system.
    size_t FreeChunkCount() const { return free_.size(); }

  private:
    friend class ParticleSystem;
    void Register(ParticleSystem& system);
    void Unregister(ParticleSystem& system);
    /// A chunk from the free list, or a new one when the list is empty.
    ParticleChunk* AcquireChunk();
    /// Back to the free list; never allocates.
    void ReleaseChunk(ParticleChunk* chunk);
    void Compact();
    /// At least `count` chunks exist, lent or free.
    void GrowTo(size_t count);

    std::vector<ParticleSystem*> systems_;  // nullptr holes while an Update walks the list
    std::vector<std::unique_ptr<ParticleChunk>> chunks_;
    std::vector<ParticleChunk*> free_;  // capacity kept >= chunks_.size()
    size_t promisedChunks_ = 0;         // the running systems' PeakChunks, all together
    glm::vec3 gravity_{0.0f, -9.81f, 0.0f};
    bool updating_ = false;
    bool holes_ = false;
    CurrentInstance<ParticleWorld> current_{*this};
    CurrentInstance<ParticleDrawSource> drawn_{*this};
};

}  // namespace em
