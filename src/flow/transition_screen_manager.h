#pragma once
// Full-screen transitions: a cover animates in, an action runs while the screen is covered
// (a scene reload, a state request, an event), the cover animates out.
//
//   {"name": "Transition", "components": [
//       {"type": "Canvas", "sortingOrder": 100},
//       {"type": "TransitionScreenManager", "outOnAwake": true}],
//    "children": [{"name": "Cover", "components": [
//       {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
//       {"type": "Image", "color": "#202030"},
//       {"type": "ClipPlayer", "playAutomatically": false, "clips": [...]},
//       {"type": "TransitionScreen", "inAnimClip": "In", "outAnimClip": "Out"}]}]}
//
// Every wait is in scaled game time: slow motion lengthens a transition in real time.

#include <functional>
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/scene_singleton.h"
#include "platform/core/sequence.h"

namespace em {

class Canvas;
class ClipPlayer;
class State;
class StateMachineDescription;
template <class T>
class ScriptableEvent;
template <class T>
class TypeBuilder;

/// The cover: a scene object with a clip player holding its "in" and "out" clips.
class TransitionScreen : public Component {
  public:
    static void Reflect(TypeBuilder<TransitionScreen>& t);

    /// Clip names on the clip player of this object.
    std::string inAnimClip;
    std::string outAnimClip;

    /// Finds the clip player and hides the cover's object.
    void Init();
    /// Plays the "in" clip; returns its length in seconds of game time (0, with an error in the
    /// log, when there is no clip player or no such clip).
    float StartIn();
    /// The same with the "out" clip.
    float StartOut();

  private:
    float Start(const std::string& clip);
    Ref<ClipPlayer> anim;
};

class TransitionScreenManager : public SceneSingleton<TransitionScreenManager> {
  public:
    static void Reflect(TypeBuilder<TransitionScreenManager>& t);

    // Instance(): the one in the active scene (SceneSingleton); nullptr when there is none.

    /// Machine the state form requests on.
    StateMachineDescription* stateMachine = nullptr;
    /// The cover starts visible and animates out when this component wakes (the scene was
    /// loaded behind a transition).
    bool outOnAwake = false;
    /// The cover; when unset, the first TransitionScreen among this object's children.
    Ref<TransitionScreen> transitionScreen;

    // Requests: in, the action, out. Each runs as its own sequence on this component, so a
    // request made during another plays alongside it on the same cover.
    /// No action.
    void TriggerTransition();
    /// Calls `optionalFunction` while covered; an empty one is logged and skipped.
    void TriggerTransition(std::function<void()> optionalFunction);
    /// Invokes the event while covered, when one is given.
    void TriggerTransition(ScriptableEvent<void>* optionalEvent);
    /// Requests the state on `stateMachine` while covered.
    void TriggerTransition(State* optionalState);

    /// Requests whose sequence has not yet hidden the cover.
    int RunningTransitions() const { return running_; }

    void OnWake() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    Sequence WakeOut();
    Sequence Transition(std::function<void()> action);
    void ShowCover();
    void HideCover();

    Ref<Canvas> canvas;
    int running_ = 0;          // requests (and the wake sequence) between show and hide
    bool wakeOutDue_ = false;  // the wake sequence starts with the first enable
};

}  // namespace em
