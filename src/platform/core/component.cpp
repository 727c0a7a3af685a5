#include "platform/core/component.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"

namespace em {

Component::~Component() = default;

Transform& Component::GetTransform() const {
    return owner_->GetTransform();
}

std::string_view Component::Name() const {
    return owner_ ? owner_->Name() : std::string_view{};
}

bool Component::IsDestroying() const {
    return destroyRequested_ || destroyQueued_ || !owner_ || owner_->IsDestroyingInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (!owner_ || !owner_->ActiveInHierarchy() || !awake_ || destroyQueued_) return;
    if (enabled && !running_) StartRunning();
    if (!enabled && running_) StopRunning();
}

void Component::StartRunning() {
    running_ = true;
    owner_->GetScene().ComponentStartsRunning(*this);
    OnEnable();
}

void Component::StopRunning() {
    running_ = false;
    owner_->GetScene().ComponentStopsRunning(*this);
    StopAllSequences();
    OnDisable();
}

SequenceHandle Component::StartSequence(Sequence sequence) {
    if (!running_) return {};
    return Engine::Current().Sequences().Start(*this, std::move(sequence));
}

void Component::StopSequence(SequenceHandle handle) {
    Engine::Current().Sequences().Stop(handle);
}

void Component::StopAllSequences() {
    Engine::Current().Sequences().StopAll(*this);
}

}  // namespace em
