/*
 * Opens and closes a panel through its canvas, group alpha and animator. OnWake looks up the
 * canvas and group that Open and Close later use, so it has to run before them. Both share fade_
 * and kill it first, so a panel has at most one fade of its own running. Opening switches the
 * canvas on at once, while closing leaves that switch to the end of the fade.
 */
#include "ui/ui_behaviour.h"

#include "platform/anim/animator.h"
#include "platform/content/reflection.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/tween/color_tweens.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"

namespace em {

void UIBehaviourBase::Reflect(TypeBuilder<UIBehaviourBase>& t) {
    t.Field("useAnim", &UIBehaviourBase::useAnim)
        .Field("useFade", &UIBehaviourBase::useFade)
        .Field("fadeSpeed", &UIBehaviourBase::fadeSpeed)
        .Field("anim", &UIBehaviourBase::anim)
        .Field("openTrigger", &UIBehaviourBase::openTrigger)
        .Field("closeTrigger", &UIBehaviourBase::closeTrigger)
        .Field("enabledOnAwake", &UIBehaviourBase::enabledOnAwake)
        .Operation("Open", &UIBehaviourBase::Open)
        .Operation("Close", &UIBehaviourBase::Close);
}

// A missing part is logged here once; Open and Close then skip it silently and still drive the
// others.
void UIBehaviourBase::OnWake() {
    canvasGroup = GetGameObject().GetComponent<CanvasGroup>();
    canvas = GetGameObject().GetComponent<Canvas>();
    if (Canvas* c = canvas.Get())
        c->SetEnabled(enabledOnAwake);
    else
        Log::Error("UIBehaviourBase: no Canvas on this object; the panel cannot be shown or hidden",
                   this);
    if (useAnim) {
        if (Animator* a = anim.Get())
            a->SetEnabled(false);  // so the open animation starts fresh later
        else
            Log::Error("UIBehaviourBase: useAnim is on but no animator is set", this);
    }
    if (useFade) {
        if (CanvasGroup* g = canvasGroup.Get())
            g->alpha = 0.0f;
        else
            Log::Error("UIBehaviourBase: useFade is on but there is no CanvasGroup on this object",
                       this);
    }
}

void UIBehaviourBase::Open() {
    // A close fade that finished after this Open would switch the reopened panel off.
    fade_.Kill();
    if (Canvas* c = canvas.Get()) c->SetEnabled(true);
    if (useFade) {
        if (CanvasGroup* g = canvasGroup.Get()) {
            // Undoes what Close set, since a panel reopened during or after a close fade would
            // otherwise show but take no touches.
            g->blocksRaycasts = true;
            fade_ = Tweens::GroupAlpha(*g, 1.0f, fadeSpeed).SetRealTime(true);
        }
    }
    if (useAnim) {
        if (Animator* a = anim.Get()) {
            a->SetEnabled(true);
            // Rebinding precedes the trigger so that the open animation starts from the default
            // state, not from wherever the last close left it.
            a->Rebind();
            a->SetTrigger(openTrigger);
        }
    }
}

void UIBehaviourBase::Close() {
    // An open fade still running would keep pulling the alpha towards 1 against the new one.
    fade_.Kill();
    if (useFade) {
        if (CanvasGroup* g = canvasGroup.Get()) {
            Ref<Canvas> c = canvas;
            // A panel on its way out no longer takes the touches meant for what it uncovers.
            g->blocksRaycasts = false;
            // The canvas stays on until the alpha reaches 0, otherwise the fade would not be seen.
            // The callback captures a copy of the reference instead of the component, and checks
            // it because the canvas may be gone by then.
            fade_ = Tweens::GroupAlpha(*g, 0.0f, fadeSpeed).SetRealTime(true).OnComplete([c] {
                if (Canvas* cv = c.Get()) cv->SetEnabled(false);
            });
        }
    }
    if (useAnim) {
        if (Animator* a = anim.Get()) a->SetTrigger(closeTrigger);
    }
}

}  // namespace em
