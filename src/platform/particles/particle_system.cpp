#include "platform/particles/particle_system.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/glm.hpp>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/particles/particle_world.h"
#include "platform/render/render_frame.h"

namespace em {

namespace {

// A cycle shorter than this would make a looping system wrap thousands of times in one frame.
constexpr float kMinDuration = 0.01f;
// A particle must live for some time to be seen and to make age / lifetime finite.
constexpr float kMinLifetime = 1e-4f;
// Frame lengths arrive as floats (1/60 s is off by up to 6e-8 of itself), so 60 frames at 10
// per second may add up to 9.99999...; a ten-thousandth of a particle of slack lets a whole
// number come out whole even at 1,000 per second, and emits nothing visibly early.
constexpr double kEmissionSlack = 1e-4;
// tan(90°) is infinite: a cone is kept just short of a flat disc.
constexpr float kMaxConeAngle = 89.0f;
// Cycles run in one step at most; a longer step (a debugger pause) drops the rest.
constexpr int kMaxCyclesPerStep = 1000;

// Calls `visit` on every particle system on `object` and on the objects below it, depth first,
// until it returns true; returns whether one did.
template <class F>
bool VisitSubtree(const GameObject& object, F& visit) {
    for (const auto& component : object.Components())
        if (auto* system = dynamic_cast<ParticleSystem*>(component.get()))
            if (visit(*system)) return true;
    for (const Transform* child : object.GetTransform().Children())
        if (VisitSubtree(child->GetGameObject(), visit)) return true;
    return false;
}

// `self`, then with children every system on the objects below self's object. Other systems on
// self's own object are siblings, not children: they are left alone.
template <class F>
bool VisitTree(const ParticleSystem& self, bool withChildren, F&& visit) {
    if (visit(const_cast<ParticleSystem&>(self))) return true;
    if (!withChildren) return false;
    for (const Transform* child : self.GetGameObject().GetTransform().Children())
        if (VisitSubtree(child->GetGameObject(), visit)) return true;
    return false;
}

Particle& At(const std::vector<ParticleChunk*>& chunks, uint32_t index) {
    return chunks[index / kParticleChunkSize]->items[index % kParticleChunkSize];
}

}  // namespace

ParticleSystem::~ParticleSystem() {
    if (world_) {
        ReleaseAll();
        world_->Unregister(*this);
    }
}

// -------------------------------------------------------------------------------------------
// Playback
// -------------------------------------------------------------------------------------------

void ParticleSystem::Play(bool withChildren) {
    VisitTree(*this, withChildren, [](ParticleSystem& s) {
        s.PlaySelf();
        return false;
    });
}

void ParticleSystem::Stop(bool withChildren) {
    VisitTree(*this, withChildren, [](ParticleSystem& s) {
        s.playing_ = false;
        return false;
    });
}

void ParticleSystem::Clear(bool withChildren) {
    VisitTree(*this, withChildren, [](ParticleSystem& s) {
        s.ReleaseAll();
        return false;
    });
}

bool ParticleSystem::IsAlive(bool withChildren) const {
    return VisitTree(*this, withChildren,
                     [](const ParticleSystem& s) { return s.playing_ || s.count_ > 0; });
}

void ParticleSystem::Emit(int count) {
    if (!IsRunning()) return;
    EmitParticles(count, CurrentFrame());
}

void ParticleSystem::PlaySelf() {
    if (playing_ || !IsRunning()) return;
    playing_ = true;
    stopPending_ = true;
    time_ = 0.0;
    emissionDebt_ = 0.0;
    seeded_ = false;
    SeedIfNeeded();
    if (!world_ && !warnedNoWorld_) {
        warnedNoWorld_ = true;
        Log::Warning("Particle system plays but no ParticleWorld exists: nothing is simulated",
                     this);
    }
}

void ParticleSystem::SeedIfNeeded() {
    if (seeded_) return;
    // Two draws make a 64-bit seed: systems played in the same frame get unrelated streams.
    // They come from the cosmetic stream: how many effects play depends on frames and time
    // scale, and must not move the numbers the game decides with.
    RandomStream& looks = Random::Cosmetic();
    const uint64_t high = looks.NextUint();
    const uint64_t low = looks.NextUint();
    random_.InitState(high << 32 | low);
    seeded_ = true;
}

// -------------------------------------------------------------------------------------------
// Hooks
// -------------------------------------------------------------------------------------------

void ParticleSystem::OnEnable() {
    world_ = ParticleWorld::Current();
    if (world_) {
        world_->Register(*this);
        // The chunk list itself must not grow while particles are emitted in a frame.
        const auto wanted = static_cast<size_t>(std::clamp(maxParticles, 0, 1 << 20));
        chunks_.reserve((wanted + kParticleChunkSize - 1) / kParticleChunkSize);
    }
    if (playOnAwake) PlaySelf();
}

void ParticleSystem::OnDisable() {
    // Deactivated effects vanish and stay silent; re-activation plays them again.
    playing_ = false;
    stopPending_ = false;
    if (world_) {
        ReleaseAll();
        world_->Unregister(*this);
        world_ = nullptr;
    }
}

uint32_t ParticleSystem::PeakChunks() const {
    uint32_t peak = static_cast<uint32_t>(std::clamp(maxParticles, 0, 1 << 20));
    if (!looping && emission.rateOverTime <= 0.0f) {
        uint32_t bursts = 0;
        for (const ParticleBurst& b : emission.bursts)
            if (b.time < duration) bursts += static_cast<uint32_t>(std::clamp(b.count, 0, 1 << 20));
        peak = std::min(peak, bursts);
    }
    return (peak + kParticleChunkSize - 1) / kParticleChunkSize;
}

void ParticleSystem::DetachFromWorld() {
    chunks_.clear();  // the world frees the chunks themselves
    count_ = 0;
    world_ = nullptr;
}

// -------------------------------------------------------------------------------------------
// Simulation
// -------------------------------------------------------------------------------------------

ParticleSystem::Frame ParticleSystem::CurrentFrame() const {
    const Transform& t = GetTransform();
    return {t.Position(), t.Rotation(), t.LossyScale()};
}

void ParticleSystem::Step(float dt, const glm::vec3& worldGravity) {
    if (dt > 0.0f && (count_ > 0 || playing_)) {
        const Frame frame = CurrentFrame();
        glm::vec3 gravity = worldGravity * gravityModifier;
        if (simulationSpace == ParticleSimulationSpace::Local)
            gravity = glm::inverse(frame.rotation) * gravity;
        Advance(dt, gravity);
        if (playing_) RunEmission(dt, frame);
    }
    if (stopPending_ && !playing_ && count_ == 0) {
        stopPending_ = false;
        NotifyStopped();
    }
}

void ParticleSystem::Advance(float dt, const glm::vec3& gravity) {
    // Constant acceleration integrated exactly: a falling particle is where the formula puts it
    // whatever the frame length, so runs with different frame rates agree.
    const glm::vec3 drop = 0.5f * gravity * dt * dt;
    const glm::vec3 gain = gravity * dt;
    uint32_t i = 0;
    while (i < count_) {
        Particle& p = At(chunks_, i);
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last particle takes the dead one's slot and is stepped in its turn.
            p = At(chunks_, count_ - 1);
            --count_;
            continue;
        }
        p.position += p.velocity * dt + drop;
        p.velocity += gain;
        ++i;
    }
    const size_t needed = (count_ + kParticleChunkSize - 1) / kParticleChunkSize;
    while (chunks_.size() > needed) {
        world_->ReleaseChunk(chunks_.back());
        chunks_.pop_back();
    }
}

void ParticleSystem::RunEmission(float dt, const Frame& frame) {
    const double cycle = std::max(duration, kMinDuration);
    const double rate = std::max(0.0, static_cast<double>(emission.rateOverTime));
    double remaining = dt;
    for (int cycles = 0; remaining > 0.0 && playing_; ++cycles) {
        if (cycles == kMaxCyclesPerStep) {
            time_ = std::fmod(time_ + remaining, cycle);
            break;
        }
        // This step's part of the current cycle is [start, end); bursts in it fire.
        const double start = time_;
        const bool endsCycle = remaining >= cycle - start;
        const double slice = endsCycle ? cycle - start : remaining;
        const double end = endsCycle ? cycle : start + slice;
        for (const ParticleBurst& burst : emission.bursts)
            if (burst.time >= start && burst.time < end) EmitParticles(burst.count, frame);

        emissionDebt_ += rate * slice;
        // Far more than any maxParticles; keeps the conversion to int defined.
        const double whole = std::min(std::floor(emissionDebt_ + kEmissionSlack), 1e7);
        if (whole >= 1.0) {
            emissionDebt_ -= whole;
            EmitParticles(static_cast<int>(whole), frame);
        }

        remaining -= slice;
        if (!endsCycle) {
            time_ = end;
        } else if (looping) {
            time_ = 0.0;
        } else {
            time_ = cycle;
            playing_ = false;
        }
    }
}

void ParticleSystem::EmitParticles(int count, const Frame& frame) {
    if (count <= 0) return;
    if (!world_) {
        if (!warnedNoWorld_) {
            warnedNoWorld_ = true;
            Log::Warning("Particle system emits but no ParticleWorld exists: nothing is shown",
                         this);
        }
        return;
    }
    SeedIfNeeded();
    const auto cap = static_cast<uint32_t>(std::max(maxParticles, 0));
    const bool world = simulationSpace == ParticleSimulationSpace::World;
    const float tanAngle = std::tan(glm::radians(std::clamp(shape.angle, 0.0f, kMaxConeAngle)));
    for (int n = 0; n < count && count_ < cap; ++n) {
        if (count_ == chunks_.size() * kParticleChunkSize)
            chunks_.push_back(world_->AcquireChunk());
        Particle& p = At(chunks_, count_++);
        // One fixed order of draws per particle: the same seed gives the same particles.
        p.age = 0.0f;
        p.lifetime = std::max(startLifetime.Sample(random_), kMinLifetime);
        const float speed = startSpeed.Sample(random_);
        p.size = startSize.Sample(random_);
        const Color c = startColor.Sample(random_);
        p.color = {c.r, c.g, c.b, c.a};

        glm::vec3 position{0.0f};
        glm::vec3 direction{0.0f, 0.0f, 1.0f};
        switch (shape.type) {
            case ParticleShapeType::Point:
                direction = random_.OnUnitSphere();
                break;
            case ParticleShapeType::Sphere: {
                const glm::vec3 inside = random_.InsideUnitSphere();
                position = inside * shape.radius;
                const float length = glm::length(inside);
                direction = length > 1e-6f ? inside / length : glm::vec3(0.0f, 1.0f, 0.0f);
                break;
            }
            case ParticleShapeType::Cone: {
                // The rim of the base disc flies out at the full angle, its centre straight on.
                const glm::vec2 disc = random_.InsideUnitCircle();
                position = glm::vec3(disc * shape.radius, 0.0f);
                direction = glm::normalize(glm::vec3(disc * tanAngle, 1.0f));
                break;
            }
            case ParticleShapeType::Box: {
                // Separate statements: the order of arguments in one call is unspecified.
                const float x = random_.Value();
                const float y = random_.Value();
                const float z = random_.Value();
                position = (glm::vec3(x, y, z) - 0.5f) * shape.boxSize;
                break;
            }
        }
        position *= frame.scale;
        if (world) {
            p.position = frame.position + frame.rotation * position;
            p.velocity = frame.rotation * direction * speed;
        } else {
            p.position = position;
            p.velocity = direction * speed;
        }
    }
}

void ParticleSystem::ReleaseAll() {
    count_ = 0;
    if (!world_) {
        chunks_.clear();
        return;
    }
    while (!chunks_.empty()) {
        world_->ReleaseChunk(chunks_.back());
        chunks_.pop_back();
    }
}

void ParticleSystem::NotifyStopped() {
    const Ref<ParticleSystem> self(this);
    // By index: a listener may add components. A listener that destroys this system at once
    // (a scene unload) ends the walk.
    for (size_t i = 0; self && i < GetGameObject().Components().size(); ++i) {
        Component* c = GetGameObject().Components()[i].get();
        if (!c->IsRunning()) continue;
        if (auto* listener = dynamic_cast<ParticleStopListener*>(c))
            listener->OnParticleSystemStopped();
    }
    if (self) onStopped.Invoke();
}

// -------------------------------------------------------------------------------------------
// Drawing
// -------------------------------------------------------------------------------------------

void ParticleSystem::AppendDraws(std::vector<ParticleDraw>& out) const {
    if (count_ == 0) return;
    const bool local = simulationSpace == ParticleSimulationSpace::Local;
    const Frame frame = local ? CurrentFrame() : Frame{};

    // The size curve sampled once per call and read back with straight lines between the
    // samples: a curve evaluation per particle cost more than the rest of the draw put together.
    // 32 pieces keep a smooth curve within a thousandth of its value.
    constexpr int kPieces = 32;
    std::array<float, kPieces + 1> sizes;
    for (int k = 0; k <= kPieces; ++k)
        sizes[k] = sizeOverLifetime.Evaluate(static_cast<float>(k) / kPieces);
    const Color from = colorOverLifetime.Evaluate(0.0f);
    const Color to = colorOverLifetime.Evaluate(1.0f);
    const glm::vec4 tintStart(from.r, from.g, from.b, from.a);
    const glm::vec4 tintChange = glm::vec4(to.r, to.g, to.b, to.a) - tintStart;

    for (uint32_t i = 0; i < count_; ++i) {
        const Particle& p = At(chunks_, i);
        const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
        const float x = t * kPieces;
        const int piece = std::min(static_cast<int>(x), kPieces - 1);
        const float along = x - static_cast<float>(piece);
        ParticleDraw& d = out.emplace_back();
        d.position = local ? frame.position + frame.rotation * p.position : p.position;
        d.size = p.size * (sizes[piece] + (sizes[piece + 1] - sizes[piece]) * along);
        d.color = p.color * (tintStart + tintChange * t);
        d.image = image;
    }
}

}  // namespace em
