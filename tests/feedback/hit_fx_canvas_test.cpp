/*
 * Steps HitFXCanvas and HapticHandler by hand at 60 frames a second, so a duration turns into a
 * known number of frames. A test makes a request, runs frames, then reads the overlay's alpha and
 * colour or the recorded pulses. The flash tests share one overlay object, which is wired up while
 * inactive and then woken. They look for the end of a timed flash one frame after its nominal
 * time, so rounding in the sum of 1/60 s steps can't decide the result.
 */
#include "feedback/hit_fx_canvas.h"

#include <gtest/gtest.h>

#include "feedback/feedback_types.h"
#include "platform/core/time.h"
#include "platform/engine/engine.h"
#include "platform/platform_types.h"
#include "platform/services/haptics.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"

namespace em {
namespace {

constexpr double kFrame = 1.0 / 60.0;

class HitFXCanvasTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterPlatformTypes();
        RegisterFeedbackTypes();
        GameObject* o = GameObject::Create("Flash");
        o->SetActive(false);  // built first, woken once complete, as content does
        group = o->AddComponent<CanvasGroup>();
        // Alpha begins at 1, so the 0 that the first test reads can't be a leftover of this setup;
        // it has to come from the canvas waking.
        group->alpha = 1.0f;
        image = o->AddComponent<Image>();
        canvas = o->AddComponent<HitFXCanvas>();
        canvas->blurIMG = image;
        canvas->curve = AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 0.0f);  // full at once, fading
        o->SetActive(true);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.RunFrame(kFrame);
    }

    Engine engine;
    CanvasGroup* group = nullptr;
    Image* image = nullptr;
    HitFXCanvas* canvas = nullptr;
};

TEST_F(HitFXCanvasTest, TheOverlayStartsHiddenAndFollowsTheStretchedCurve) {
    EXPECT_EQ(group->alpha, 0.0f);
    canvas->TemporaryHit({1, 0, 0, 0.5f}, 0.4f);
    EXPECT_EQ(image->color, (Color{1, 0, 0, 0.5f}));
    Frames(12);  // 0.2 s: half way down the curve
    EXPECT_NEAR(group->alpha, 0.5f, 0.02f);
    Frames(13);
    EXPECT_EQ(group->alpha, 0.0f);
}

TEST_F(HitFXCanvasTest, ASecondFlashCutsTheFirstAndRestartsTheCurve) {
    canvas->TemporaryHit({1, 0, 0, 1}, 0.4f);
    Frames(12);
    canvas->TemporaryHit({0, 1, 0, 1}, 0.4f);
    EXPECT_EQ(image->color, (Color{0, 1, 0, 1}));
    Frames(1);
    // One of the 24 frames in 0.4 s has passed, so the falling line reads about 0.958. Had the
    // first flash's clock run on, 13 of 24 frames would give about 0.458.
    EXPECT_NEAR(group->alpha, 1.0f - 1.0f / 24.0f, 0.02f) << "from the curve's start again";
    Frames(12);  // the first flash would have ended here and set 0
    EXPECT_NEAR(group->alpha, 0.5f, 0.05f) << "the first flash's completion never came";
    Frames(12);
    EXPECT_EQ(group->alpha, 0.0f) << "0 again 0.4 s after the second call";
}

TEST_F(HitFXCanvasTest, ACurveEndingAtOneStillEndsHiddenAndAZeroTimeFlashesOneFrame) {
    // The last key is 1, so the 0 after the flash can't come from the curve and has to be set on
    // completion. Frame 6 of 12 reads the curve at 1 s of its 2 s, which gives 0.5.
    canvas->curve = AnimationCurve::Linear(0.0f, 0.0f, 2.0f, 1.0f);  // keys over 2 s: stretched
    canvas->TemporaryHit({1, 1, 1, 1}, 0.2f);
    Frames(6);
    EXPECT_NEAR(group->alpha, 0.5f, 0.05f);
    Frames(7);
    EXPECT_EQ(group->alpha, 0.0f);

    // A zero duration can't serve as the divisor for the position on the curve. The peak shows
    // within the call itself and the next frame hides it.
    canvas->TemporaryHit({1, 1, 1, 1}, 0.0f);
    EXPECT_FLOAT_EQ(group->alpha, 1.0f) << "the curve's peak shows";
    Frames(1);
    EXPECT_EQ(group->alpha, 0.0f);
    EXPECT_FALSE(std::isnan(group->alpha));
}

TEST(HapticHandler, DropsRequestsInTheFirstFifthOfASecondOfRealTimeOnly) {
    Engine engine;
    std::vector<HapticKind> pulses;
    Haptics::SetDeviceHook([&](HapticKind k) { pulses.push_back(k); });
    auto* haptics = GameObject::Create("Haptics")->AddComponent<HapticHandler>();
    Time::SetTimeScale(0.0f);  // the throttle counts real time
    // The last request comes after 10 frames, 0.167 s, so all eleven fall inside the quiet 0.2 s.
    for (int i = 0; i < 11; ++i) {
        haptics->Light();
        engine.RunFrame(1.0 / 60.0);
    }
    EXPECT_TRUE(pulses.empty()) << "11 frames = 0.183 s";
    engine.RunFrame(1.0 / 60.0);
    haptics->Light();
    haptics->Medium();
    haptics->Heavy();
    haptics->Success();
    haptics->Light();
    const std::vector<HapticKind> expected = {HapticKind::Light, HapticKind::Medium,
                                              HapticKind::Heavy, HapticKind::Success,
                                              HapticKind::Light};
    EXPECT_EQ(pulses, expected) << "after the quiet start every request pulses";
    // The hook holds a reference to the local pulses and is set through a static call, so it is
    // cleared before pulses goes out of scope.
    Haptics::SetDeviceHook({});
}

}  // namespace
}  // namespace em
