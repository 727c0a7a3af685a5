/*
 * Moves a component between awake, running and stopped, and ties its timed sequences to that
 * state. Wake sets a flag around OnWake so that StartSequence can hold what is started there;
 * StartRunning begins the held ones after OnEnable, and DropHeldSequences discards them if no
 * start followed. The scheduler is reached through Runtime::Current(), so a runtime must exist
 * before sequences are used.
 */
#include "platform/core/component.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/core/sequence_scheduler.h"

namespace em {

Component::~Component() = default;

Transform& Component::GetTransform() const {
    return owner_->GetTransform();
}

std::string_view Component::Name() const {
    return owner_ ? owner_->Name() : std::string_view{};
}

// A component without an owner counts as being destroyed.
bool Component::IsDestroying() const {
    return destroyRequested_ || destroyQueued_ || !owner_ || owner_->IsDestroyingInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Until the component is awake on an active object, only the flag changes and no hook is
    // called.
    if (!owner_ || !owner_->ActiveInHierarchy() || !awake_ || destroyQueued_) return;
    if (enabled && !running_) StartRunning();
    if (!enabled && running_) StopRunning();
}

void Component::Wake() {
    awake_ = true;
    waking_ = true;
    OnWake();
    waking_ = false;
}

void Component::StartRunning() {
    running_ = true;
    owner_->GetScene().ComponentStartsRunning(*this);
    OnEnable();
    // OnEnable may have disabled the component again; the held sequences then stay put for
    // DropHeldSequences.
    if (held_.empty() || !running_) return;
    std::vector<SequenceHandle> held;
    held.swap(held_);
    SequenceScheduler& scheduler = *Runtime::Current().sequences;
    for (SequenceHandle h : held)
        if (running_) scheduler.Begin(h);
}

void Component::DropHeldSequences() {
    if (held_.empty() || running_) return;
    Log::Warning(
        "Sequences started in OnWake are dropped: the component did not start running "
        "(disabled or destroyed during its wake)",
        this);
    SequenceScheduler& scheduler = *Runtime::Current().sequences;
    for (SequenceHandle h : held_)
        scheduler.Stop(h);
    held_.clear();
}

void Component::StopRunning() {
    // Cleared first, so a sequence started from OnDisable is not run.
    running_ = false;
    owner_->GetScene().ComponentStopsRunning(*this);
    StopAllSequences();
    OnDisable();
}

SequenceHandle Component::StartSequence(Sequence sequence) {
    if (running_) return Runtime::Current().sequences->Start(*this, std::move(sequence));
    if (waking_ && enabled_ && owner_->ActiveInHierarchy() && !IsDestroying()) {
        const SequenceHandle h = Runtime::Current().sequences->Hold(*this, std::move(sequence));
        held_.push_back(h);
        return h;
    }
    Log::Warning(
        "StartSequence on a component that is not running (disabled, on an inactive "
        "object, or being destroyed): the sequence does not run",
        this);
    return {};
}

void Component::StopSequence(SequenceHandle handle) {
    Runtime::Current().sequences->Stop(handle);
}

void Component::StopAllSequences() {
    Runtime::Current().sequences->StopAll(*this);
}

}  // namespace em
