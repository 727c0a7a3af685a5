/*
 * Plays a scripted tour of the life bar, particle effects, floating texts, screen flash, haptics
 * and time effects. OnFirstFrame starts the sequence Run, which fires a few effects, reports
 * through Step and waits a fixed stretch of real time before the next. Step reads the state right
 * after the calls, so a trace line holds the values at the start of an effect, not its outcome.
 * Each reference is optional: an unset one drops its own calls and any trace fields, and the
 * timing of the rest stays the same.
 */
#include "feedback/feedback_demo.h"

#include <nlohmann/json.hpp>

#include "feedback/hit_fx_canvas.h"
#include "feedback/life_feedback.h"
#include "feedback/text_feedback.h"
#include "feedback/time_manager.h"
#include "feedback/vfx_controller.h"
#include "platform/content/reflection.h"
#include "platform/core/time.h"
#include "platform/core/trace.h"
#include "platform/core/transform.h"
#include "platform/ui/canvas_group.h"

namespace em {

void FeedbackDemo::Reflect(TypeBuilder<FeedbackDemo>& t) {
    t.Field("vfx", &FeedbackDemo::vfx)
        .Field("timeManager", &FeedbackDemo::timeManager)
        .Field("flash", &FeedbackDemo::flash)
        .Field("lifeBar", &FeedbackDemo::lifeBar)
        .Field("texts", &FeedbackDemo::texts)
        .Field("haptics", &FeedbackDemo::haptics)
        .Field("loop", &FeedbackDemo::loop);
}

void FeedbackDemo::OnFirstFrame() {
    StartSequence(Run());
}

void FeedbackDemo::Step(const char* step) {
    if (!Trace::Enabled()) return;
    nlohmann::ordered_json fields;
    fields["step"] = step;
    fields["timeScale"] = Time::TimeScale();
    fields["fixedDeltaTime"] = Time::FixedDeltaTime();
    // Instances minus those in the pool leaves the ones in use: 5 made with 3 pooled reads 2. The
    // cast keeps the subtraction signed.
    if (vfx) fields["effects"] = vfx->InstanceCount() - static_cast<int>(vfx->Pool().size());
    if (const CanvasGroup* group = flash ? flash->MyCanvasGroup() : nullptr)
        fields["flashAlpha"] = group->alpha;
    if (lifeBar) {
        fields["life"] = lifeBar->LastCurrentLife();
        if (Transform* point = lifeBar->damageFeedbackPoint.Get())
            fields["damageLabels"] = point->ChildCount();
    }
    if (texts) fields["texts"] = texts->ShowingCount();
    Trace::Write("feedback_demo", fields);
}

Sequence FeedbackDemo::Run() {
    using FXs = VFXController::FXs;
    // The flag is tested after a pass, so the tour runs once even with loop off, and clearing it
    // midway lets the pass finish.
    do {
        if (lifeBar) {
            // Init comes first so that the remembered life is already 100; SetLife then sees no
            // loss and shows no damage number.
            lifeBar->Init(100);
            lifeBar->SetLife(1.0f, 100);
            lifeBar->Show();
        }
        Step("bar shown");
        co_await WaitRealSeconds{0.3f};
        if (vfx) vfx->SpawnFX(FXs::HitBlock, {-2.0f, 1.0f, 2.0f});
        Step("HitBlock effect");
        co_await WaitRealSeconds{0.3f};
        if (vfx) vfx->SpawnFX(FXs::PickHit, {2.0f, 1.5f, 2.0f});
        Step("PickHit effect");
        co_await WaitRealSeconds{0.3f};
        if (vfx) vfx->SpawnFX(FXs::Money, {0.0f, 2.5f, 3.0f});
        Step("Money effect");
        co_await WaitRealSeconds{0.3f};
        if (texts) {
            texts->SpawnTextFeedback({-1.5f, 2.0f, 1.0f}, "+25");
            texts->SpawnTextFeedback({1.5f, 2.4f, 1.0f}, "x2");
        }
        Step("floating texts");
        co_await WaitRealSeconds{0.3f};
        if (flash) flash->TemporaryHit({1.0f, 0.2f, 0.15f, 0.55f}, 0.4f);
        if (haptics) haptics->Light();
        // The fraction and the number are separate arguments and must be kept in step by hand: 0.7
        // goes with 70 of 100.
        if (lifeBar) lifeBar->SetLife(0.7f, 70);
        Step("flash and hit: life 70, damage 30");
        co_await WaitRealSeconds{0.2f};
        if (vfx) vfx->SpawnFX(FXs::Explosion, {0.0f, 1.0f, 2.0f});
        Step("Explosion effect");
        co_await WaitRealSeconds{0.8f};
        if (lifeBar) lifeBar->SetLife(0.9f, 90);
        Step("heal: life 90, no damage number");
        co_await WaitRealSeconds{0.5f};
        if (timeManager) timeManager->SlowMotionIn(0.25f, 0.5f);
        Step("slow motion in");
        co_await WaitRealSeconds{0.6f};
        if (vfx) vfx->SpawnFX(FXs::HitBlock, {0.0f, 1.0f, 2.0f});
        Step("slow motion holds");
        co_await WaitRealSeconds{0.6f};
        if (timeManager) timeManager->SlowMotionOut(0.5f);
        Step("slow motion out");
        co_await WaitRealSeconds{0.7f};
        Step("time back to normal");
        if (timeManager) timeManager->FreezeFrame(0.0f, 0.3f);
        Step("freeze frame");
        // Slightly longer than the 0.3 given to FreezeFrame, so the next trace line can show the
        // time scale after the freeze.
        co_await WaitRealSeconds{0.4f};
        Step("freeze frame over");
        if (flash) flash->TemporaryHit({1.0f, 1.0f, 1.0f, 0.6f}, 0.3f);
        if (lifeBar) lifeBar->SetLife(0.4f, 40);
        if (vfx) vfx->SpawnFX(FXs::Explosion, {1.0f, 1.0f, 2.5f});
        if (texts) texts->SpawnTextFeedback({0.0f, 2.2f, 1.0f}, "-50");
        Step("flash and hit: life 40, damage 50");
        co_await WaitRealSeconds{1.0f};
        // The delay of 0.3 s and the 0.2 s fade fit into the one-second wait below, so the bar is
        // gone before a new pass shows it.
        if (lifeBar) lifeBar->Hide(0.3f);
        Step("bar hidden");
        co_await WaitRealSeconds{1.0f};
    } while (loop);
}

}  // namespace em
