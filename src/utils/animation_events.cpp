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
    // A callback may add callbacks of this name (they wait for the next event) or remove some
    // (a wait that ends, a swing cut short by what the call did): a removed one is blanked, not
    // erased, so the walk by index stays on the list as it was and skips it. Map entries stay
    // put as others are added, so the list itself cannot move away.
    std::vector<VoidHandler>& list = it->second;
    const size_t count = list.size();
    ++playing_;
    for (size_t i = 0; i < count; ++i) {
        const VoidHandler action = list[i];
        if (action) action();
    }
    if (--playing_ == 0 && blanked_) Compact();
}

void AnimationEvents::AddListener(const std::string& eventName, const VoidHandler& action) {
    std::vector<VoidHandler>& list = _actions[eventName];
    // Adding the same callback twice keeps one entry, so it runs once per event and one
    // RemoveListener is enough.
    if (std::find(list.begin(), list.end(), action) == list.end()) list.push_back(action);
}

void AnimationEvents::ReserveListeners(const std::string& eventName, size_t more) {
    std::vector<VoidHandler>& list = _actions[eventName];
    list.reserve(list.size() + more);
}

void AnimationEvents::RemoveListener(const std::string& eventName, const VoidHandler& action) {
    const auto it = _actions.find(eventName);
    if (it == _actions.end()) return;
    const auto found = std::find(it->second.begin(), it->second.end(), action);
    if (found == it->second.end()) return;
    if (playing_ > 0) {
        *found = VoidHandler();
        blanked_ = true;
    } else {
        it->second.erase(found);
    }
}

void AnimationEvents::Compact() {
    for (auto& [name, list] : _actions)
        std::erase(list, VoidHandler());
    blanked_ = false;
}

AnimationEventListener::AnimationEventListener(AnimationEvents& events, std::string eventName,
                                               VoidHandler action)
    : events_(&events), name_(std::move(eventName)), action_(action) {
    events.AddListener(name_, action_);
}

AnimationEventListener::~AnimationEventListener() {
    if (AnimationEvents* events = events_.Get()) events->RemoveListener(name_, action_);
}

namespace {

/// The flag of one wait, registered while it lives: a wait whose sequence is stopped takes its
/// callback along instead of leaving a dangling one behind. The wait may run on another
/// component's sequence and outlive the events component; its listener holds a checked
/// reference.
struct EventArrival {
    bool arrived = false;
    AnimationEventListener listener;

    void Arrive() { arrived = true; }
    /// The event has come, or it no longer can: the component that plays it is gone.
    bool Over() const { return arrived || !listener.Live(); }
    EventArrival(AnimationEvents& events, std::string eventName)
        : listener(events, std::move(eventName),
                   VoidHandler::Method<&EventArrival::Arrive>(*this)) {}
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
