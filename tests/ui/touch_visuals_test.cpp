/*
 * Moves a simulated finger, or an object that a trail follows, frame by frame and checks the
 * visuals that answer it. In the trail tests data runs along a chain: the controller puts the head
 * under the finger, LocalTrail records the head's position, and the LineRenderer holds the
 * resulting points and colours. The cursor tests compare positions in screen pixels, so that the
 * scale of the canvas cannot hide a mistake. New positions are picked up when a frame runs, so
 * each step is a move followed by a frame.
 */
#include <gtest/gtest.h>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/engine/engine.h"
#include "platform/render/camera.h"
#include "platform/render/renderers.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_test_support.h"
#include "ui/mouse_trail.h"
#include "ui/touch_visuals.h"

namespace em {
namespace {

using test::FingerInput;
using test::kFrame;

// ---------------------------------------------------------------------------------------------
// LocalTrail: the point rule
// ---------------------------------------------------------------------------------------------

struct Trail {
    Engine engine;
    GameObject* head = GameObject::Create("Head");
    GameObject* lineObject = nullptr;
    LineRenderer* line = nullptr;
    LocalTrail* trail = nullptr;
    explicit Trail(bool limit) {
        lineObject = GameObject::Create("Line");
        line = lineObject->AddComponent<LineRenderer>();
        trail = lineObject->AddComponent<LocalTrail>();
        trail->objToFollow = &head->GetTransform();
        trail->limitTrailLength = limit;
        engine.RunFrame(kFrame);  // first frame: Reset records the head where it is
        // Turned on only after that first frame, so the steps of a test start from exactly one
        // recorded point.
        trail->emitting = true;
    }
    void MoveTo(glm::vec3 p) {
        head->GetTransform().SetLocalPosition(p);
        engine.RunFrame(kFrame);
    }
};

TEST(LocalTrail, RecordsOnlyMovesOfMoreThanTheIncrement) {
    Trail t(false);
    ASSERT_EQ(t.line->points.size(), 1u) << "reset records the starting point";
    EXPECT_FALSE(t.line->useWorldSpace) << "drawn in its local space";
    struct Step {
        float x;
        size_t points;
        const char* why;
    };
    // The distance counts from the last recorded point, not from the last position. 0.15 is only
    // 0.0499 from the point at 0.1001 and is skipped; 0.25 is then 0.1499 from that same point and
    // is recorded, although the head moved just 0.1 in that step.
    const Step steps[] = {
        {0.0f, 1, "still: nothing"},
        {0.1f, 1, "exactly the increment: nothing"},
        {0.1001f + 0.0f, 2, "just over the increment from the last point"},
        {0.15f, 2, "0.05 from the last point"},
        {0.25f, 3, "0.15 from the last point"},
    };
    for (const Step& s : steps) {
        t.MoveTo({s.x, 0, 0});
        EXPECT_EQ(t.line->points.size(), s.points) << s.why;
    }
    EXPECT_FLOAT_EQ(t.line->points.back().x, 0.25f);
    t.trail->emitting = false;
    // Far more than the increment, so only the emitting flag can keep this point out.
    t.MoveTo({5, 0, 0});
    EXPECT_EQ(t.line->points.size(), 3u) << "not emitting: nothing recorded";
}

TEST(LocalTrail, ALimitedTrailKeepsTheNewestTenPointsInOrder) {
    Trail t(true);
    // Each step of 1 is over the increment, so 25 moves and the starting point make 26 records.
    // The limit drops the oldest 16 and keeps x = 16 to 25.
    for (int i = 1; i <= 25; ++i)
        t.MoveTo({static_cast<float>(i), 0, 0});
    ASSERT_EQ(t.line->points.size(), 10u);
    // Index 0 holds the oldest point kept, x = 16, and index 9 the newest, x = 25.
    for (int i = 0; i < 10; ++i)
        EXPECT_FLOAT_EQ(t.line->points[i].x, static_cast<float>(16 + i));

    Trail unlimited(false);
    for (int i = 1; i <= 25; ++i)
        unlimited.MoveTo({static_cast<float>(i), 0, 0});
    EXPECT_EQ(unlimited.line->points.size(), 26u);
}

// ---------------------------------------------------------------------------------------------
// MouseTrailController
// ---------------------------------------------------------------------------------------------

class MouseTrail : public ::testing::Test {
  protected:
    MouseTrail() {
        engine.SetInputSource(&finger);
        engine.GetInput().screenSize = {1000, 500};
        GameObject::Create("Camera")->AddComponent<Camera>();
        GameObject* root = GameObject::Create("Trail");
        // Inactive until the references and colours are set, so the controller and the trail wake
        // fully wired.
        root->SetActive(false);
        head = GameObject::Create("Head", &root->GetTransform());
        GameObject* lineObject = GameObject::Create("Line", &root->GetTransform());
        line = lineObject->AddComponent<LineRenderer>();
        trail = lineObject->AddComponent<LocalTrail>();
        trail->objToFollow = &head->GetTransform();
        trail->limitTrailLength = true;
        controller = root->AddComponent<MouseTrailController>();
        controller->trailRendererLocal = trail;
        controller->objectToMove = &head->GetTransform();
        // The two ends differ in alpha, 1 and 0.5, so a test can tell that each end gets its own
        // colour back. The fade target is transparent at both ends.
        controller->swipeColor = Gradient::TwoColors({1, 1, 1, 1}, {1, 1, 1, 0.5f});
        controller->fadeColor = Gradient::TwoColors({1, 1, 1, 0}, {1, 1, 1, 0});
        root->SetActive(true);
        // Gets the first-frame setup of the trail out of the way before a test touches the screen.
        Frames(1);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.RunFrame(kFrame);
    }
    // Declared before the engine, which keeps a pointer to it, and so destroyed after it.
    FingerInput finger;
    Engine engine;
    GameObject* head = nullptr;
    LineRenderer* line = nullptr;
    LocalTrail* trail = nullptr;
    MouseTrailController* controller = nullptr;
};

TEST_F(MouseTrail, TheHeadFollowsTheFingerAtItsDepthAndTheLineFadesAfterTheRelease) {
    EXPECT_FALSE(trail->emitting);
    finger.Down({500, 250});
    Frames(1);
    EXPECT_TRUE(trail->emitting);
    // (500, 250) is the middle of the screen, so the head belongs on the camera's axis, one unit
    // away.
    EXPECT_NEAR(glm::distance(head->GetTransform().Position(), glm::vec3(0, 0, 1)), 0.0f, 1e-4f)
        << "under the finger, distFromCam in front of the camera";
    // Each step is longer than the increment, so a point is recorded per frame, twice as many as
    // the limit keeps. The finger ends at x = 1700, past the right edge of the screen, and the
    // head must follow it there too.
    for (int i = 1; i <= 20; ++i) {
        finger.Move({500.0f + 60.0f * i, 250});  // 0.14 world units a step at depth 1
        Frames(1);
    }
    EXPECT_EQ(line->points.size(), 10u) << "a swipe keeps the newest ten points";
    EXPECT_EQ(line->startColor.a, 1.0f);

    finger.Up({900, 250});
    Frames(1);
    EXPECT_FALSE(trail->emitting);
    Frames(6);  // 0.1 s of the 0.25 s fade
    EXPECT_GT(line->startColor.a, 0.0f);
    EXPECT_LT(line->startColor.a, 1.0f);
    // 19 frames since the release, about 0.32 s, so the 0.25 s fade has ended.
    Frames(12);
    EXPECT_NEAR(line->startColor.a, 0.0f, 1e-5f);
    EXPECT_NEAR(line->endColor.a, 0.0f, 1e-5f);
}

TEST_F(MouseTrail, PressingDuringTheFadeStopsItAndRestoresTheSwipeColoursAtOnce) {
    finger.Down({500, 250});
    Frames(1);
    finger.Move({700, 250});
    Frames(1);
    finger.Up({700, 250});
    Frames(5);
    // Makes sure the fade is really under way; otherwise the press below would have nothing to
    // stop.
    ASSERT_LT(line->startColor.a, 1.0f);
    finger.Down({100, 100});
    Frames(1);
    EXPECT_FALSE(controller->FadeTween().IsActive());
    EXPECT_EQ(line->startColor.a, 1.0f);
    EXPECT_EQ(line->endColor.a, 0.5f);
    // The cleared line may be empty or already hold the first point of the new swipe, so both
    // counts pass.
    EXPECT_LE(line->points.size(), 1u) << "a new press clears the previous line";
    // Longer than the whole fade: a tween that was still alive would have brought the alpha to 0
    // by now.
    Frames(20);
    EXPECT_EQ(line->startColor.a, 1.0f);
}

// ---------------------------------------------------------------------------------------------
// HandUI and CursorFollow
// ---------------------------------------------------------------------------------------------

class Cursor : public ::testing::Test {
  protected:
    Cursor() {
        engine.SetInputSource(&finger);
        engine.GetInput().screenSize = {1000, 500};
        // A canvas scaled from the portrait reference: 500 / 1920 pixels per canvas unit.
        GameObject* c = GameObject::Create("Canvas");
        c->AddComponent<Canvas>();
        handObject = GameObject::Create("Hand", &c->GetTransform());
        handObject->SetActive(false);
        handRect = handObject->AddComponent<RectTransform>();
        handObject->AddComponent<Image>();
        hand = handObject->AddComponent<HandUI>();
        hand->openedHand = "open";
        hand->closedHand = "closed";
        hand->offSet = {10, -20, 0};
        handObject->SetActive(true);
        GameObject* dot = GameObject::Create("Dot", &c->GetTransform());
        dotRect = dot->AddComponent<RectTransform>();
        // Anchored to the lower-left corner of the canvas, so the anchored position counts from
        // the same corner as the screen coordinates.
        dotRect->anchorMin = dotRect->anchorMax = {0, 0};
        dot->AddComponent<CursorFollow>()->rt = dotRect;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.RunFrame(kFrame);
    }
    std::string Sprite() const { return handObject->GetComponent<Image>()->sprite; }

    FingerInput finger;
    Engine engine;
    GameObject* handObject = nullptr;
    RectTransform* handRect = nullptr;
    HandUI* hand = nullptr;
    RectTransform* dotRect = nullptr;
};

TEST_F(Cursor, HandAndCursorSitUnderTheFingerWhateverTheCanvasScale) {
    // Only a move, with no press: both objects follow the pointer even when nothing is held down.
    finger.Move({300, 200});
    Frames(1);
    const glm::vec2 handAt = handRect->PivotScreenPoint();
    // The hand's offset is added in screen pixels, 300 + 10 and 200 - 20. Taken as canvas units,
    // it would shrink to about a quarter on this canvas.
    EXPECT_NEAR(handAt.x, 310.0f, 0.01f);
    EXPECT_NEAR(handAt.y, 180.0f, 0.01f);
    const glm::vec2 dotAt = dotRect->PivotScreenPoint();
    EXPECT_NEAR(dotAt.x, 300.0f, 0.01f);
    EXPECT_NEAR(dotAt.y, 200.0f, 0.01f);
    // 300 pixels at 500 / 1920 pixels per unit are 1152 canvas units. Pixels copied over
    // unconverted would give 300.
    EXPECT_GT(dotRect->anchoredPosition.x, 1000.0f) << "canvas units, not pixels";
}

TEST_F(Cursor, ATapShowsTheClosedHandFromThePressFrameToTheReleaseFrame) {
    Frames(1);
    EXPECT_EQ(Sprite(), "open");
    finger.Down({300, 200});
    Frames(1);
    EXPECT_EQ(Sprite(), "closed");
    // The closed hand must last for the whole hold, not only for the frame that sees the press.
    Frames(10);
    EXPECT_EQ(Sprite(), "closed");
    finger.Up({300, 200});
    Frames(1);
    EXPECT_EQ(Sprite(), "open");
}

}  // namespace
}  // namespace em
