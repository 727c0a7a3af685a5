#pragma once
// AnimationEvents turns named events fired from animation clips into code callbacks. A clip
// calls PlayEvent("Hit") at an authored key; code subscribes by name, or fires an animator
// trigger and waits until a named event comes back (optionally with a real-time time-out).
//
//   {"type": "AnimationEvents", "debug": false,
//    "onEventPlayed": [{"target": {"ref": "/Log"}, "call": "Note"}]}
//   clip: "events": [{"time": 0.4, "function": "PlayEvent", "arg": "Hit"}]
//
//   co_await events->SetTriggerAndWaitEvent("Swing", "Hit", 1.0f);
//
//   AnimationEventListener hit(*events, "Hit", VoidHandler::Method<&Tool::OnHit>(*this));
//   ...  // registered while `hit` lives (a local of a sequence: until the sequence ends)

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundations/handler.h"
#include "platform/content/callback_list.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace em {

template <class T>
class TypeBuilder;
class Animator;

class AnimationEvents : public Component {
  public:
    static void Reflect(TypeBuilder<AnimationEvents>& t);

    /// Called with the name of every event played.
    CallbackList<std::string> onEventPlayed;
    /// Logs every event played: "Animation Event {name} played on {object}".
    bool debug = false;

    /// Called by clips: logs (when debug), tells onEventPlayed, then calls the name's
    /// callbacks in the order they were added: those it had when the event came, less any that
    /// an earlier one removed (a callback that ends another's owner never reaches it).
    void PlayEvent(const std::string& eventName);
    /// Adds `action` for `eventName` unless an equal one (same object and method) is there.
    void AddListener(const std::string& eventName, const VoidHandler& action);
    /// Makes the name's list now, with room for `more` callbacks besides those it holds: a
    /// listener that comes and goes in play (a tool's swing) asks as it is made.
    void ReserveListeners(const std::string& eventName, size_t more);
    /// Removes an equal callback, if the name has one.
    void RemoveListener(const std::string& eventName, const VoidHandler& action);
    /// Fires `trigger` and waits until `eventName` is played, or `timeout` seconds of real
    /// time have passed (timeout <= 0: no limit). Its callback goes away when the wait ends,
    /// however it ends (also when its sequence is stopped). A wait run by another component's
    /// sequence ends as this component is destroyed, since its event can no longer come.
    Sequence SetTriggerAndWaitEvent(std::string trigger, std::string eventName, float timeout);

    void OnWake() override;

    /// Callbacks by event name; a name's list stays once made, even when it empties.
    const std::unordered_map<std::string, std::vector<VoidHandler>>& Actions() const {
        return _actions;
    }

  private:
    void Compact();

    Ref<Animator> _animator;  // the animator on this object, found when it wakes
    std::unordered_map<std::string, std::vector<VoidHandler>> _actions;
    // While events are being played, a removed callback is blanked in its list rather than
    // erased (the lists are walked by index); the blanks go when the outermost play ends.
    int playing_ = 0;
    bool blanked_ = false;
};

/// One callback registered for one event name for as long as this object lives: it goes away
/// with it however that comes (a local of a sequence that is stopped), and an events
/// component destroyed first leaves nothing to remove. `action`'s object must outlive it.
class AnimationEventListener {
  public:
    AnimationEventListener(AnimationEvents& events, std::string eventName, VoidHandler action);
    ~AnimationEventListener();
    AnimationEventListener(const AnimationEventListener&) = delete;
    AnimationEventListener& operator=(const AnimationEventListener&) = delete;

    /// The events component still lives: the event can still come.
    bool Live() const { return static_cast<bool>(events_); }

  private:
    Ref<AnimationEvents> events_;
    std::string name_;
    VoidHandler action_;
};

/// Receives sound cues from clips; this game plays none.
class AnimationSoundEvents : public Component {
  public:
    static void Reflect(TypeBuilder<AnimationSoundEvents>& t);
    void PlaySound(const std::string& soundName);
};

}  // namespace em
