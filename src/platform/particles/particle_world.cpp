/*
 * Keeps a list of running particle systems, steps and draws them through it, and lends them chunks
 * from a shared pool. A system's worldIndex_ mirrors its slot in systems_, so Register, Unregister
 * and Compact change the two together. Leaving during Update only empties the slot, and the list
 * closes up once the walk ends. chunks_ owns the memory, while free_ holds plain pointers to the
 * chunks not lent out; joining grows the pool by the system's peak ahead of need.
 */
#include "platform/particles/particle_world.h"

#include <algorithm>

#include "platform/particles/particle_system.h"
#include "platform/render/render_frame.h"

namespace em {

ParticleWorld::ParticleWorld() = default;

ParticleWorld::~ParticleWorld() {
    for (ParticleSystem* system : systems_)
        if (system) system->DetachFromWorld();
    systems_.clear();
}

ParticleWorld* ParticleWorld::Current() {
    return CurrentInstance<ParticleWorld>::Get();
}

// -------------------------------------------------------------------------------------------
// Frame
// -------------------------------------------------------------------------------------------

void ParticleWorld::Update(float dt) {
    updating_ = true;
    // Systems registered by a stop listener during this walk land past `count`.
    const size_t count = systems_.size();
    // Indexed rather than iterated, because a Register during Step may reallocate systems_.
    // Reading the slot afresh also skips a system that left earlier in the walk.
    for (size_t i = 0; i < count; ++i)
        if (ParticleSystem* system = systems_[i]) system->Step(dt, gravity_);
    updating_ = false;
    if (holes_) Compact();
}

void ParticleWorld::AppendDraws(std::vector<ParticleDraw>& out) const {
    for (const ParticleSystem* system : systems_)
        if (system) system->AppendDraws(out);
}

void ParticleWorld::Reserve(int particles) {
    const size_t wanted =
        (static_cast<size_t>(std::max(particles, 0)) + kParticleChunkSize - 1) / kParticleChunkSize;
    // Lent chunks are counted on top of the request: with 3 lent, Reserve(100) rounds up to 2
    // chunks and grows the pool to 5.
    GrowTo(chunks_.size() - free_.size() + wanted);
}

void ParticleWorld::GrowTo(size_t count) {
    if (chunks_.size() >= count) return;
    chunks_.reserve(count);
    free_.reserve(count);
    while (chunks_.size() < count) {
        chunks_.push_back(std::make_unique<ParticleChunk>());
        free_.push_back(chunks_.back().get());
    }
}

// -------------------------------------------------------------------------------------------
// Counts
// -------------------------------------------------------------------------------------------

size_t ParticleWorld::SystemCount() const {
    return static_cast<size_t>(
        std::count_if(systems_.begin(), systems_.end(), [](auto* s) { return s != nullptr; }));
}

size_t ParticleWorld::LiveParticleCount() const {
    size_t total = 0;
    for (const ParticleSystem* system : systems_)
        if (system) total += static_cast<size_t>(system->ParticleCount());
    return total;
}

// -------------------------------------------------------------------------------------------
// Systems and storage
// -------------------------------------------------------------------------------------------

void ParticleWorld::Register(ParticleSystem& system) {
    system.worldIndex_ = static_cast<uint32_t>(systems_.size());
    systems_.push_back(&system);
    system.promisedChunks_ = system.PeakChunks();
    promisedChunks_ += system.promisedChunks_;
    GrowTo(promisedChunks_);
}

void ParticleWorld::Unregister(ParticleSystem& system) {
    // The slot must hold this very system, so a repeated call, or one whose index has gone stale,
    // changes nothing.
    if (system.worldIndex_ >= systems_.size() || systems_[system.worldIndex_] != &system) return;
    promisedChunks_ -= std::min<size_t>(promisedChunks_, system.promisedChunks_);
    system.promisedChunks_ = 0;
    // A hole keeps the indices of the systems still to be stepped; filled after the walk.
    systems_[system.worldIndex_] = nullptr;
    holes_ = true;
    if (!updating_) Compact();
}

void ParticleWorld::Compact() {
    size_t kept = 0;
    for (ParticleSystem* system : systems_) {
        if (!system) continue;
        system->worldIndex_ = static_cast<uint32_t>(kept);
        // kept never passes the slot being read, so no unread entry is overwritten and order is
        // preserved: {A, null, C} becomes {A, C}, and C's index drops from 2 to 1.
        systems_[kept++] = system;
    }
    systems_.resize(kept);
    holes_ = false;
}

ParticleChunk* ParticleWorld::AcquireChunk() {
    if (free_.empty()) {
        chunks_.push_back(std::make_unique<ParticleChunk>());
        // Every chunk may come back at once: room for all of them keeps Release allocation-free.
        free_.reserve(chunks_.size());
        return chunks_.back().get();
    }
    ParticleChunk* chunk = free_.back();
    free_.pop_back();
    return chunk;
}

void ParticleWorld::ReleaseChunk(ParticleChunk* chunk) {
    // The particles are not reset, so the next borrower finds old values in the chunk.
    free_.push_back(chunk);
}

}  // namespace em
