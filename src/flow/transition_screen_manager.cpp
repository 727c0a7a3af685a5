/*
 * Runs an action while a cover hides the screen. The TriggerTransition overloads wrap their
 * request in a std::function and pass it to the one overload that shows the cover and starts the
 * Transition sequence. That sequence plays the in clip, waits, runs the action, plays the out clip
 * and waits again. TransitionScreen turns a clip name into the seconds to wait. Overlapping
 * sequences share one cover and the running_ count, and the one that brings the count to zero
 * hides the cover. OnWake looks up the canvas and cover that requests rely on.
 */
#include "flow/transition_screen_manager.h"

#include <fmt/format.h>

#include "foundations/scriptable_event.h"
#include "foundations/state.h"
#include "foundations/state_machine.h"
#include "platform/anim/clip_player.h"
#include "platform/content/reflection.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/trace.h"
#include "platform/engine/engine.h"
#include "platform/ui/canvas.h"

namespace em {

// ---------------------------------------------------------------------------------------------
// TransitionScreen
// ---------------------------------------------------------------------------------------------

void TransitionScreen::Reflect(TypeBuilder<TransitionScreen>& t) {
    t.Field("inAnimClip", &TransitionScreen::inAnimClip)
        .Field("outAnimClip", &TransitionScreen::outAnimClip)
        .Operation("StartIn", &TransitionScreen::StartIn)
        .Operation("StartOut", &TransitionScreen::StartOut);
}

// The manager calls this from its own OnWake, before it shows the cover for outOnAwake. Run after
// that, the SetActive(false) would take the cover away again.
void TransitionScreen::Init() {
    anim = GetGameObject().GetComponent<ClipPlayer>();
    GetGameObject().SetActive(false);
}

float TransitionScreen::StartIn() {
    return Start(inAnimClip);
}

float TransitionScreen::StartOut() {
    return Start(outAnimClip);
}

// Returns the seconds the caller has to wait, or 0 when nothing plays. The sequences take 0 as no
// wait, so a missing clip shortens a transition but its action still runs.
float TransitionScreen::Start(const std::string& clip) {
    ClipPlayer* player = anim.Get();
    if (!player) {
        Log::Error(fmt::format("TransitionScreen: no clip player to play '{}' (Init not called, "
                               "or none on the cover)",
                               clip),
                   this);
        return 0.0f;
    }
    if (!player->Play(clip)) return 0.0f;  // the player has logged the unknown name
    // The wait must match the clip as it plays: a player running at double speed is done in
    // half the clip's length.
    const float length = player->ClipLength(clip);
    // A 3 second clip at speed 2 gives a wait of 1.5. At speed zero or below the division would
    // give an infinite or negative wait, so the plain length is used.
    return player->speed > 0.0f ? length / player->speed : length;
}

// ---------------------------------------------------------------------------------------------
// TransitionScreenManager
// ---------------------------------------------------------------------------------------------

void TransitionScreenManager::Reflect(TypeBuilder<TransitionScreenManager>& t) {
    // The casts pick one overload each, since the bare name is ambiguous. The std::function form
    // is not registered here.
    t.Field("stateMachine", &TransitionScreenManager::stateMachine)
        .Field("outOnAwake", &TransitionScreenManager::outOnAwake)
        .Field("transitionScreen", &TransitionScreenManager::transitionScreen)
        .Operation("TriggerTransition", static_cast<void (TransitionScreenManager::*)()>(
                                            &TransitionScreenManager::TriggerTransition))
        .Operation("TriggerTransitionWithEvent",
                   static_cast<void (TransitionScreenManager::*)(ScriptableEvent<void>*)>(
                       &TransitionScreenManager::TriggerTransition))
        .Operation("TriggerTransitionToState",
                   static_cast<void (TransitionScreenManager::*)(State*)>(
                       &TransitionScreenManager::TriggerTransition));
}

void TransitionScreenManager::OnWake() {
    canvas = GetGameObject().GetComponent<Canvas>();
    // The canvas stays off until outOnAwake or the first transition enables it. From then on
    // hiding works through the cover's object alone; HideCover leaves the canvas enabled.
    if (Canvas* c = canvas.Get())
        c->SetEnabled(false);
    else
        Log::Error("TransitionScreenManager: no Canvas on this object; the cover may not show",
                   this);
    if (!transitionScreen)
        transitionScreen = GetGameObject().GetComponentInChildren<TransitionScreen>(true);
    if (TransitionScreen* screen = transitionScreen.Get())
        screen->Init();
    else
        Log::Error(
            "TransitionScreenManager: no TransitionScreen set or among the children; "
            "transitions run their action without a cover",
            this);
    // Has to follow Init, which leaves the cover inactive. Shown here, the cover is up before the
    // out clip starts.
    if (outOnAwake) {
        if (Canvas* c = canvas.Get()) c->SetEnabled(true);
        ShowCover();
        // A sequence needs a running component: it starts with the first enable, which follows
        // the wake at once.
        wakeOutDue_ = true;
    }
}

void TransitionScreenManager::OnEnable() {
    if (!wakeOutDue_) return;
    // Cleared so that a later disable and enable does not play the wake animation again.
    wakeOutDue_ = false;
    // Counted before the start, so the decrement at the end of WakeOut finds its own increment
    // however soon it gets there.
    ++running_;
    StartSequence(WakeOut());
}

void TransitionScreenManager::OnDisable() {
    // Disabling ends every running sequence; a cover left shown by one of them would stay up
    // for good.
    if (running_ > 0) {
        // The ended sequences never reach their own decrement. With a leftover count of 1, the
        // next transition would go to 2, come back to 1 and leave its cover up.
        running_ = 0;
        HideCover();
    }
    wakeOutDue_ = false;
}

void TransitionScreenManager::ShowCover() {
    if (TransitionScreen* screen = transitionScreen.Get()) screen->GetGameObject().SetActive(true);
}

void TransitionScreenManager::HideCover() {
    if (TransitionScreen* screen = transitionScreen.Get()) screen->GetGameObject().SetActive(false);
}

// The out half of a transition alone, as OnWake has already shown the cover. If a request arrives
// during the wait, running_ is 2 and drops to 1 here, which leaves the hiding to that request.
Sequence TransitionScreenManager::WakeOut() {
    const float out = transitionScreen ? transitionScreen->StartOut() : 0.0f;
    if (out > 0.0f) co_await WaitSeconds(out);
    if (--running_ == 0) {
        HideCover();
        Trace::Write("transition_done");
    }
}

// The action is taken by value so that the coroutine owns it across the first wait; a reference to
// the caller's function could dangle by then.
Sequence TransitionScreenManager::Transition(std::function<void()> action) {
    const float in = transitionScreen ? transitionScreen->StartIn() : 0.0f;
    if (in > 0.0f) co_await WaitSeconds(in);
    Trace::Write("transition_covered");
    if (action) action();
    // The cover is tested again because it could be gone after the wait or the action.
    const float out = transitionScreen ? transitionScreen->StartOut() : 0.0f;
    if (out > 0.0f) co_await WaitSeconds(out);
    // With two requests on one cover, only the last to finish hides it; the earlier one would
    // otherwise pull the cover away while the other's action is still to come.
    if (--running_ == 0) {
        HideCover();
        Trace::Write("transition_done");
    }
}

void TransitionScreenManager::TriggerTransition() {
    // The lambda does nothing, but the std::function holding it is not empty, so this form does
    // not log the missing callback error.
    TriggerTransition(std::function<void()>([] {}));
}

void TransitionScreenManager::TriggerTransition(std::function<void()> optionalFunction) {
    if (!IsRunning()) {
        Log::Error(
            "TransitionScreenManager: a transition was asked of a manager that is not "
            "running; running its action at once",
            this);
        if (optionalFunction) optionalFunction();
        return;
    }
    // An empty function is reported but not refused: Transition tests it before the call.
    if (!optionalFunction)
        Log::Error(
            "TransitionScreenManager: TriggerTransition without a callback; playing the "
            "cover only",
            this);
    Trace::Write("transition_start");
    if (Canvas* c = canvas.Get()) c->SetEnabled(true);
    ShowCover();
    ++running_;
    StartSequence(Transition(std::move(optionalFunction)));
}

void TransitionScreenManager::TriggerTransition(ScriptableEvent<void>* optionalEvent) {
    // The asset lives for the whole run; the pointer stays good across the wait.
    TriggerTransition(std::function<void()>([optionalEvent] {
        // The null test sits inside the lambda, so a null event still plays the whole cover, with
        // nothing run in the middle and no error.
        if (optionalEvent) optionalEvent->Invoke();
    }));
}

void TransitionScreenManager::TriggerTransition(State* optionalState) {
    // The action runs only after the in clip, so it holds a Ref and does nothing if the manager is
    // gone by then. stateMachine is also read at that moment, not when the request is made.
    Ref<TransitionScreenManager> self(this);
    TriggerTransition(std::function<void()>([self, optionalState] {
        TransitionScreenManager* m = self.Get();
        if (!m) return;
        if (!m->stateMachine) {
            Log::Error(
                fmt::format("TransitionScreenManager: no state machine to request '{}' on",
                            optionalState ? optionalState->Name() : std::string_view("null")),
                m);
            return;
        }
        m->stateMachine->StartTransition(optionalState);
    }));
}

}  // namespace em
