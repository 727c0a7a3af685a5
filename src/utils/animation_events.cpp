#include "utils/animation_events.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/anim/animator.h"
#include "platform/content/reflection.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"

namespace em {

void AnimationEvents::Reflect(TypeBuilder<AnimationEvents>& t) {
    t.Field("onEventPlayed", &AnimationEvents::onEventPlayed)
        .Field("debug", &AnimationEvents::debug)
        .Operation("PlayEvent", &AnimationEvents::PlayEvent);
}

void AnimationEvents::OnWake() {
    _animator = GetGameObject().GetComponent<Animator>();
}

void AnimationEvents::PlayEvent(const std::string& eventName) {
    if (debug)
        Log::Info(
            fmt::format("Animation Event {0} played on {1}", eventName, GetGameObject().Name()),
            this);
    onEventPlayed.Invoke(eventName);
    const auto it = _actions.find(eventName);
    if (it == _actions.end()) return;
    // A callback may add or remove callbacks of this name (a wait unregistering itself): call
    // the list as it was when the event came.
    const std::vector<VoidHandler> callbacks = it->second;
    for (const VoidHandler& action : callbacks)
        action();
}

void AnimationEvents::AddListener(const std::string& eventName, const VoidHandler& action) {
    std::vector<VoidHandler>& list = _actions[eventName];
    if (std::find(list.begin(), list.end(), action) == list.end()) list.push_back(action);
}

void AnimationEvents::RemoveListener(const std::string& eventName, const VoidHandler& action) {
    const auto it = _actions.find(eventName);
    if (it == _actions.end()) return;
    const auto found = std::find(it->second.begin(), it->second.end(), action);
    if (found != it->second.end()) it->second.erase(found);
}

namespace {

/// The flag of one wait, registered while it lives: a wait whose sequence is stopped takes its
/// callback along instead of leaving a dangling one behind. The wait may run on another
/// component's sequence and outlive the events component, so it holds a checked reference.
struct EventArrival {
    Ref<AnimationEvents> owner;
    std::string name;
    bool arrived = false;

    void Arrive() { arrived = true; }
    VoidHandler Handler() { return VoidHandler::Method<&EventArrival::Arrive>(*this); }
    /// The event has come, or it no longer can: the component that plays it is gone.
    bool Over() const { return arrived || !owner; }
    EventArrival(AnimationEvents& events, std::string eventName)
        : owner(&events), name(std::move(eventName)) {
        events.AddListener(name, Handler());
    }
    ~EventArrival() {
        if (AnimationEvents* events = owner.Get()) events->RemoveListener(name, Handler());
    }
    EventArrival(const EventArrival&) = delete;
    EventArrival& operator=(const EventArrival&) = delete;
};

}  // namespace

Sequence AnimationEvents::SetTriggerAndWaitEvent(std::string trigger, std::string eventName,
                                                 float timeout) {
    if (Animator* a = _animator.Get())
        a->SetTrigger(trigger);
    else
        Log::Warning(fmt::format("AnimationEvents: no animator to fire '{}' on; waiting for '{}'",
                                 trigger, eventName),
                     this);
    EventArrival arrival(*this, eventName);
    if (timeout > 0.0f) {
        float elapsed = 0.0f;
        while (!arrival.Over() && elapsed < timeout) {
            elapsed += Time::UnscaledDeltaTime();
            co_await NextFrame();
        }
    } else {
        while (!arrival.Over())
            co_await NextFrame();
    }
}

void AnimationSoundEvents::Reflect(TypeBuilder<AnimationSoundEvents>& t) {
    t.Operation("PlaySound", &AnimationSoundEvents::PlaySound);
}

void AnimationSoundEvents::PlaySound(const std::string&) {}

}  // namespace em
