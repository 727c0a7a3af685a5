/*
 * Checks two kinds of feedback by stepping the engine in fixed frames: a coloured overlay that
 * fades along a curve, and a limiter on vibration pulses. The overlay tests start a flash with
 * TemporaryHit, then count frames and compare the group's alpha with the curve at that point. The
 * pulse test replays lists of requests against a fresh engine and records, through a device hook,
 * which of them got through and in which frame.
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
        // Starts visible, so the 0 seen by the first test must have been set by the wake.
        group->alpha = 1.0f;
        image = o->AddComponent<Image>();
        canvas = o->AddComponent<HitFXCanvas>();
        canvas->blurIMG = image;
        // Falling in a straight line from 1 to 0, it makes the expected alpha simply 1 minus the
        // share of the flash time that has passed.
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
    // 25 frames in all, one more than the 24 that make 0.4 s, so rounding in the summed frame
    // times cannot leave the flash unfinished.
    Frames(13);
    EXPECT_EQ(group->alpha, 0.0f);
}

TEST_F(HitFXCanvasTest, ASecondFlashCutsTheFirstAndRestartsTheCurve) {
    canvas->TemporaryHit({1, 0, 0, 1}, 0.4f);
    Frames(12);
    canvas->TemporaryHit({0, 1, 0, 1}, 0.4f);
    EXPECT_EQ(image->color, (Color{0, 1, 0, 1}));
    Frames(1);
    EXPECT_NEAR(group->alpha, 1.0f - 1.0f / 24.0f, 0.02f) << "from the curve's start again";
    Frames(12);  // the first flash would have ended here and set 0
    // 13 of 24 frames into the second flash the curve stands at about 0.46, which the tolerance of
    // 0.05 allows for.
    EXPECT_NEAR(group->alpha, 0.5f, 0.05f) << "the first flash's completion never came";
    Frames(12);
    EXPECT_EQ(group->alpha, 0.0f) << "0 again 0.4 s after the second call";
}

TEST_F(HitFXCanvasTest, ACurveEndingAtOneStillEndsHiddenAndAZeroTimeFlashesOneFrame) {
    // This curve rises and ends at 1, so only the flash's completion can bring the alpha back to
    // 0. Its 2 s of keys are squeezed into 0.2 s, 12 frames, and frame 6 therefore reads the
    // middle, 0.5.
    canvas->curve = AnimationCurve::Linear(0.0f, 0.0f, 2.0f, 1.0f);  // keys over 2 s: stretched
    canvas->TemporaryHit({1, 1, 1, 1}, 0.2f);
    Frames(6);
    EXPECT_NEAR(group->alpha, 0.5f, 0.05f);
    Frames(7);
    EXPECT_EQ(group->alpha, 0.0f);

    // With no duration there is no share of time to divide out, which could yield NaN; the alpha
    // must instead show at once, before a frame has run.
    canvas->TemporaryHit({1, 1, 1, 1}, 0.0f);
    EXPECT_FLOAT_EQ(group->alpha, 1.0f) << "the curve's peak shows";
    Frames(1);
    EXPECT_EQ(group->alpha, 0.0f);
    EXPECT_FALSE(std::isnan(group->alpha));
}

TEST(HapticHandler, SendsAtMostOnePulsePerFifthOfASecondOfRealTime) {
    // Frames of 1/16 s of real time (game time stands still): 0.1875 s after a pulse is still
    // quiet, 0.25 s is not. Each request is made at the start of its frame.
    struct Request {
        int frame;
        HapticKind kind;
    };
    struct Case {
        const char* what;
        std::vector<Request> requests;
        std::vector<Request> pulses;
    };
    const HapticKind L = HapticKind::Light, M = HapticKind::Medium, H = HapticKind::Heavy,
                     S = HapticKind::Success;
    // A request in each of the 16 frames, one second in all; the next pulse after frame 12 would
    // fall in frame 16, past the end.
    std::vector<Request> everyFrame;
    for (int f = 0; f < 16; ++f)
        everyFrame.push_back({f, L});
    // Frame f begins at f/16 s, so pulses need a gap of at least four frames. In the last case the
    // request in frame 7 is three after the pulse in frame 4 and is dropped; had it restarted the
    // wait, frame 8 would be dropped too.
    const Case cases[] = {
        {"the scene's first fifth of a second is quiet", {{0, L}, {1, M}, {3, H}}, {}},
        {"coins landing every frame pulse every fourth", everyFrame, {{4, L}, {8, L}, {12, L}}},
        {"a burst in one frame is one pulse, of the first kind asked",
         {{5, M}, {5, L}, {5, H}, {5, S}},
         {{5, M}}},
        {"requests far enough apart all pulse",
         {{4, H}, {8, L}, {13, S}},
         {{4, H}, {8, L}, {13, S}}},
        {"a dropped request does not delay the next", {{4, L}, {7, L}, {8, M}}, {{4, L}, {8, M}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new engine and handler for every case, so each begins with its own quiet opening and
        // no pulse carried over.
        Engine engine;
        Time::SetTimeScale(0.0f);  // the throttle counts real time
        int frame = 0;
        std::vector<Request> pulses;
        // Captures the frame counter by reference, so each pulse is stamped with the frame the
        // loop is in when it is sent.
        Haptics::SetDeviceHook([&](HapticKind k) { pulses.push_back({frame, k}); });
        auto* haptics = GameObject::Create("Haptics")->AddComponent<HapticHandler>();
        for (frame = 0; frame < 16; ++frame) {
            for (const Request& r : c.requests) {
                if (r.frame != frame) continue;
                switch (r.kind) {
                    case HapticKind::Light:
                        haptics->Light();
                        break;
                    case HapticKind::Medium:
                        haptics->Medium();
                        break;
                    case HapticKind::Heavy:
                        haptics->Heavy();
                        break;
                    case HapticKind::Success:
                        haptics->Success();
                        break;
                }
            }
            // Time advances only after this frame's requests, which is what puts them at its
            // start.
            engine.RunFrame(1.0 / 16.0);
        }
        // The hook refers to locals of this iteration, so it is cleared before they go, and ahead
        // of the ASSERT, which can leave the test early.
        Haptics::SetDeviceHook({});
        // Has to stop the test on a mismatch, since the loop below indexes both lists by the same
        // count.
        ASSERT_EQ(pulses.size(), c.pulses.size());
        for (size_t i = 0; i < pulses.size(); ++i) {
            EXPECT_EQ(pulses[i].frame, c.pulses[i].frame) << "pulse " << i;
            EXPECT_EQ(pulses[i].kind, c.pulses[i].kind) << "pulse " << i;
        }
    }
}

}  // namespace
}  // namespace em
