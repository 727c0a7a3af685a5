/*
 * Runs the steering lesson as a small state machine kept in showing_ and openIn_. ShowIfDue arms
 * it, OnFrame counts down the delay and measures how far the pressed pointer has moved sideways,
 * and Hide ends it. A drag is stored in the preferences before Hide, so a later ShowIfDue finds it
 * through Taught, while HideForNow stores nothing and leaves the lesson due.
 */
#include "app/drag_tutorial.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "foundations/typed_data.h"
#include "platform/content/reflection.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/core/time.h"
#include "platform/core/trace.h"
#include "platform/input/input.h"
#include "ui/touch_visuals.h"
#include "ui/ui_behaviour.h"

namespace em {

void DragTutorial::Reflect(TypeBuilder<DragTutorial>& t) {
    t.Field("hint", &DragTutorial::hint)
        .Field("hand", &DragTutorial::hand)
        .Field("levelID", &DragTutorial::levelID)
        .Field("dragDistance", &DragTutorial::dragDistance, {0.001f, 1.0f})
        .Field("showDelay", &DragTutorial::showDelay, {0.0f, 5.0f})
        .Operation("ShowIfDue", &DragTutorial::ShowIfDue)
        .Operation("HideForNow", &DragTutorial::HideForNow);
}

bool DragTutorial::Taught() {
    if (Prefs::HasKey(kDraggedKey) && !Prefs::Store().TryGetInt(kDraggedKey)) {
        Log::Warning(
            fmt::format("\"{}\" in the saved progress is not a whole number; the first "
                        "level teaches steering again",
                        kDraggedKey));
        return false;
    }
    return Prefs::GetInt(kDraggedKey, 0) != 0;
}

void DragTutorial::ShowIfDue() {
    // A repeated call must not restart the delay or move the drag's starting point.
    if (showing_) return;
    UIBehaviourBase* panel = hint.Get();
    if (!panel || !levelID) {
        Log::Error(fmt::format("DragTutorial: no {} is set; the lesson is not shown",
                               panel ? "levelID" : "hint"),
                   this);
        return;
    }
    if (levelID->Value() != 0 || Taught()) return;
    showing_ = true;
    // The press that started the run may still be down: a drag is measured from where it is.
    held_ = Input::GetPointer();
    pressAt_ = Input::PointerPosition();
    openIn_ = std::max(showDelay, 0.0f);
    // OnFrame opens the panel only from a countdown above 0, so a delay of 0 has to open it here.
    if (openIn_ <= 0.0f) Open();
}

void DragTutorial::Open() {
    openIn_ = 0.0f;
    if (HandUI* h = hand.Get()) h->Restart();
    if (UIBehaviourBase* panel = hint.Get()) panel->Open();
    if (Trace::Enabled()) Trace::Write("drag_tutorial", {{"what", "shown"}});
}

void DragTutorial::HideForNow() {
    if (showing_) Hide("paused");
}

void DragTutorial::Hide(const char* why) {
    showing_ = false;
    // Read before the reset below: a drag during the delay leaves openIn_ above 0, and Close is
    // then skipped.
    const bool opened = openIn_ <= 0.0f;  // else it never showed
    openIn_ = 0.0f;
    if (UIBehaviourBase* panel = hint.Get(); panel && opened) panel->Close();
    if (Trace::Enabled()) Trace::Write("drag_tutorial", {{"what", why}});
}

void DragTutorial::OnFrame() {
    if (!showing_) return;
    if (openIn_ > 0.0f) {
        openIn_ -= Time::UnscaledDeltaTime();
        if (openIn_ <= 0.0f) Open();
    }
    const glm::vec2 at = Input::PointerPosition();
    if (!Input::GetPointer()) {
        held_ = false;
        return;
    }
    // A new press restarts the measurement, so separate short strokes never add up to a drag.
    if (Input::GetPointerDown() || !held_) {
        held_ = true;
        pressAt_ = at;
        return;
    }
    const float width = static_cast<float>(Input::ScreenSize().x);
    // Either direction counts and vertical movement is ignored. At 0.03 on a screen 1000 pixels
    // wide the threshold is 30: moving from 500 to 480 is not enough, to 460 is.
    if (std::abs(at.x - pressAt_.x) < dragDistance * width) return;
    Prefs::SetInt(kDraggedKey, 1);
    Hide("taught");
}

void RegisterDragTutorialType() {
    RegisterComponent<DragTutorial>("DragTutorial");
}

}  // namespace em
