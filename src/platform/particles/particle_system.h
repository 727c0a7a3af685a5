#pragma once
// ParticleSystem: an emitter of camera-facing particles on a game object (sparks, dust, confetti,
// trails). It holds its settings as plain fields, loaded from content; a ParticleWorld steps it
// each frame and draws its particles.
//
// Playing: Play starts a cycle of `duration` seconds during which particles are emitted (at
// `emission.rateOverTime` and in `emission.bursts`); a looping system starts the next cycle at
// once, a one-shot one stops emitting at the end. Stop ends emission and lets the live
// particles finish; Clear removes them. Once a played system has stopped and its last particle
// has died, the ParticleStopListener components on its object (and `onStopped`) are told, once.
//
// Randomness: each Play seeds the system's own stream from Random::Cosmetic (restarted with the
// run's seed), so a run started from the same seed plays every effect the same way, and effects
// never disturb the numbers game code draws from the shared stream.

#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <vector>

#include "platform/content/callback_list.h"
#include "platform/core/color.h"
#include "platform/core/component.h"
#include "platform/core/random.h"
#include "platform/particles/particle_types.h"
#include "platform/render/render_types.h"

namespace em {

template <class T>
class TypeBuilder;

class ParticleWorld;
struct ParticleChunk;
struct ParticleDraw;

/// Implemented by components that want to hear when a particle system on their own object has
/// finished: it was stopped (or ran out its duration without looping) and its last particle
/// has died. Called once per Play, from ParticleWorld::Update; never while a system loops.
class ParticleStopListener {
  public:
    /// The system on this object has finished; called once per Play of that system.
    virtual void OnParticleSystemStopped() = 0;

  protected:
    ~ParticleStopListener() = default;
};

class ParticleSystem : public Component {
  public:
    static void Reflect(TypeBuilder<ParticleSystem>& t);
    ParticleSystem() = default;
    /// Leaves its world, giving back its particle storage.
    ~ParticleSystem() override;

    // Settings (content fields) -----------------------------------------------------------
    /// Plays each time the component starts running (creation, re-activation, taken from a
    /// pool).
    bool playOnAwake = true;
    /// Starts the next cycle at the end of each one, emitting until stopped.
    bool looping = true;
    /// Length of one cycle, seconds of game time; at least 0.01.
    float duration = 5.0f;
    /// Seconds each particle lives.
    FloatRange startLifetime = FloatRange::Constant(5.0f);
    /// Metres per second along the shape's direction at birth.
    FloatRange startSpeed = FloatRange::Constant(5.0f);
    /// Edge length at birth, metres.
    FloatRange startSize = FloatRange::Constant(1.0f);
    /// Colour at birth, RGBA 0..1.
    ColorRange startColor = ColorRange::Constant({1, 1, 1, 1});
    /// Multiplies the world's gravity (0: particles fly straight, 1: they fall like stones).
    float gravityModifier = 0.0f;
    /// Whether live particles follow the emitter or stay where they were born.
    ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::Local;
    /// Live particles at most; emission beyond it is dropped.
    int maxParticles = 1000;
    /// Rate and bursts.
    ParticleEmission emission;
    /// Where particles start and which way they fly.
    ParticleShape shape;
    /// Size multiplier over each particle's life.
    SizeOverLifetime sizeOverLifetime;
    /// Colour multiplier over each particle's life.
    ColorOverLifetime colorOverLifetime;
    /// Image each particle shows; none draws the renderer's soft round dot. Set by code.
    ImageId image;
    /// Invoked with the stop listeners, after them.
    CallbackList<> onStopped;

    // Playback ----------------------------------------------------------------------------
    /// Starts emitting from the beginning of a cycle, with a fresh random seed. Does nothing to
    /// a system that is already playing or is not running (disabled, or its object inactive):
    /// such a system plays on its own when it starts running, if playOnAwake is set.
    /// `withChildren`: also every particle system on the objects below this one.
    void Play(bool withChildren = true);
    /// Stops emitting; live particles finish their lives.
    void Stop(bool withChildren = true);
    /// Removes every live particle at once; playing systems go on emitting.
    void Clear(bool withChildren = true);
    /// Emitting: between Play and Stop, or the end of a one-shot cycle.
    bool IsPlaying() const { return playing_; }
    /// Playing or still showing particles (with children: any system in the subtree is).
    bool IsAlive(bool withChildren = true) const;
    /// Emits `count` particles now, playing or not (limited by maxParticles).
    void Emit(int count);

    // Start colour ------------------------------------------------------------------------
    /// The constant start colour, or the first of the two a random one blends between.
    Color GetStartColor() const { return startColor.min; }
    /// Every particle born from now on starts with `color`.
    void SetStartColor(const Color& color) { startColor = ColorRange::Constant(color); }
    /// Particles born from now on start with a random blend of `a` and `b`.
    void SetStartColor(const Color& a, const Color& b) { startColor = ColorRange::Between(a, b); }

    // State -------------------------------------------------------------------------------
    /// Live particles.
    int ParticleCount() const { return static_cast<int>(count_); }
    /// Seconds into the current cycle.
    float CycleTime() const { return static_cast<float>(time_); }
    /// The world stepping this system; nullptr while it is not running (or no world exists).
    ParticleWorld* World() const { return world_; }
    /// Appends one draw per live particle, world space (see ParticleWorld::AppendDraws).
    void AppendDraws(std::vector<ParticleDraw>& out) const;

    // Hooks -------------------------------------------------------------------------------
    /// Joins the current world and plays when playOnAwake is set.
    void OnEnable() override;
    /// Stops, drops every particle without a notification and leaves the world.
    void OnDisable() override;

  private:
    friend class ParticleWorld;

    /// Where the emitter is this step: world position and rotation, and the scale its shape
    /// takes.
    struct Frame {
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 scale{1.0f};
    };

    void PlaySelf();
    void SeedIfNeeded();
    /// One world step: age and move, retire the dead, emit, tell the listeners.
    void Step(float dt, const glm::vec3& worldGravity);
    void Advance(float dt, const glm::vec3& gravity);
    void RunEmission(float dt, const Frame& frame);
    void EmitParticles(int count, const Frame& frame);
    Frame CurrentFrame() const;
    /// Chunks this system can hold at once: its bursts' particles when it neither loops nor
    /// emits at a rate, else its maxParticles.
    uint32_t PeakChunks() const;
    void ReleaseAll();
    void NotifyStopped();
    /// The world has gone: particles are gone with it.
    void DetachFromWorld();

    ParticleWorld* world_ = nullptr;
    uint32_t worldIndex_ = 0;             // slot in world_->systems_
    uint32_t promisedChunks_ = 0;         // kept ready by the world while registered
    std::vector<ParticleChunk*> chunks_;  // ceil(count_ / kParticleChunkSize) borrowed chunks
    uint32_t count_ = 0;
    RandomStream random_;
    double emissionDebt_ = 0.0;  // particles owed by the rate, carried between frames
    double time_ = 0.0;          // seconds into the cycle; double so a cycle's slices add up to it
    bool playing_ = false;
    bool seeded_ = false;
    bool stopPending_ = false;  // played since the last notification
    bool warnedNoWorld_ = false;
};

}  // namespace em
