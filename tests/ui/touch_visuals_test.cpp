/*
 * Drives the visuals that follow a finger: a trail line, a swipe controller that shows and fades
 * it, and a hand picture and cursor on a canvas. A scripted finger feeds the engine's input, and
 * each RunFrame passes it on, so a Down, Move or Up is seen only in the next frame. LocalTrail
 * samples the head's position once a frame, while MouseTrailController moves that head, switches
 * emitting and fades the line's colours. The hand is also tested without a finger, playing a timed
 * drag of its own.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/time.h"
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
    // Declared first so that the engine exists when the initialiser of head creates its object.
    Engine engine;
    GameObject* head = GameObject::Create("Head");
    GameObject* lineObject = nullptr;
    LineRenderer* line = nullptr;
    LocalTrail* trail = nullptr;
    // Emitting is switched on only after the first frame, so the tests start from exactly one
    // recorded point, the head's starting place.
    explicit Trail(bool limit) {
        lineObject = GameObject::Create("Line");
        line = lineObject->AddComponent<LineRenderer>();
        trail = lineObject->AddComponent<LocalTrail>();
        trail->objToFollow = &head->GetTransform();
        trail->limitTrailLength = limit;
        engine.RunFrame(kFrame);  // first frame: Reset records the head where it is
        trail->emitting = true;
    }
    // One move is one frame, so each call gives the trail a single chance to add a point.
    void MoveTo(glm::vec3 p) {
        head->GetTransform().SetLocalPosition(p);
        engine.RunFrame(kFrame);
    }
};

// Distance is taken from the last recorded point, not from the last frame's position. Going from
// 0.15 to 0.25 is a step of only 0.1, but the last point lies at 0.1001, so 0.25 is recorded. This
// lets slow movement add up until it draws.
TEST(LocalTrail, RecordsOnlyMovesOfMoreThanTheIncrement) {
    Trail t(false);
    ASSERT_EQ(t.line->points.size(), 1u) << "reset records the starting point";
    EXPECT_FALSE(t.line->useWorldSpace) << "drawn in its local space";
    struct Step {
        float x;
        size_t points;
        const char* why;
    };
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
    // A jump far beyond the increment, so only the emitting flag can be what holds the point back.
    t.MoveTo({5, 0, 0});
    EXPECT_EQ(t.line->points.size(), 3u) << "not emitting: nothing recorded";
}

// The starting point and 25 moves make 26 points. With the limit the oldest are dropped from the
// front, leaving x = 16 to 25; without it all 26 stay.
TEST(LocalTrail, ALimitedTrailKeepsTheNewestTenPointsInOrder) {
    Trail t(true);
    for (int i = 1; i <= 25; ++i)
        t.MoveTo({static_cast<float>(i), 0, 0});
    ASSERT_EQ(t.line->points.size(), 10u);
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
    // The root stays inactive until the controller has its trail, head and colours, and one frame
    // is run so that each test begins with everything started. The screen is 1000 by 500, which
    // puts (500, 250) on the camera's axis.
    MouseTrail() {
        engine.SetInputSource(&finger);
        engine.GetInput().screenSize = {1000, 500};
        GameObject::Create("Camera")->AddComponent<Camera>();
        GameObject* root = GameObject::Create("Trail");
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
        // The two gradients differ only in alpha, so the progress of a fade can be read from
        // startColor.a. The swipe ends at 0.5, which tells the line's end from its start when the
        // colours are restored.
        controller->swipeColor = Gradient::TwoColors({1, 1, 1, 1}, {1, 1, 1, 0.5f});
        controller->fadeColor = Gradient::TwoColors({1, 1, 1, 0}, {1, 1, 1, 0});
        root->SetActive(true);
        Frames(1);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.RunFrame(kFrame);
    }
    // Declared before the engine, which is given its address, so it is destroyed after the engine.
    FingerInput finger;
    Engine engine;
    GameObject* head = nullptr;
    LineRenderer* line = nullptr;
    LocalTrail* trail = nullptr;
    MouseTrailController* controller = nullptr;
};

// Follows one whole swipe: press, drag, release, fade. The head has to sit under the finger on the
// very frame of the press, before any movement.
TEST_F(MouseTrail, TheHeadFollowsTheFingerAtItsDepthAndTheLineFadesAfterTheRelease) {
    EXPECT_FALSE(trail->emitting);
    finger.Down({500, 250});
    Frames(1);
    EXPECT_TRUE(trail->emitting);
    EXPECT_NEAR(glm::distance(head->GetTransform().Position(), glm::vec3(0, 0, 1)), 0.0f, 1e-4f)
        << "under the finger, distFromCam in front of the camera";
    // A step of 0.14 is more than the trail's 0.1 increment, so each one adds a point and 20 of
    // them overrun the limit of ten.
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
    // With the 6 frames before, this makes 0.3 s, past the 0.25 s fade, so both ends must have
    // reached the fade colour.
    Frames(12);
    EXPECT_NEAR(line->startColor.a, 0.0f, 1e-5f);
    EXPECT_NEAR(line->endColor.a, 0.0f, 1e-5f);
}

// Interrupts the fade a few frames after the release. The new press must stop the tween as well as
// set the colours, or the fade would go on writing over them.
TEST_F(MouseTrail, PressingDuringTheFadeStopsItAndRestoresTheSwipeColoursAtOnce) {
    finger.Down({500, 250});
    Frames(1);
    finger.Move({700, 250});
    Frames(1);
    finger.Up({700, 250});
    Frames(5);
    ASSERT_LT(line->startColor.a, 1.0f);
    finger.Down({100, 100});
    Frames(1);
    EXPECT_FALSE(controller->FadeTween().IsActive());
    EXPECT_EQ(line->startColor.a, 1.0f);
    EXPECT_EQ(line->endColor.a, 0.5f);
    // Allows none or one, since the press frame may already have recorded the new line's first
    // point.
    EXPECT_LE(line->points.size(), 1u) << "a new press clears the previous line";
    // 20 frames are 0.33 s, longer than a whole fade, so a tween still running would have lowered
    // the alpha by now.
    Frames(20);
    EXPECT_EQ(line->startColor.a, 1.0f);
}

// ---------------------------------------------------------------------------------------------
// HandUI and CursorFollow
// ---------------------------------------------------------------------------------------------

class Cursor : public ::testing::Test {
  protected:
    // Both followers share one canvas whose scale is not 1, so mixing up pixels and canvas units
    // shows at once.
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
        // Anchored to the corner at (0, 0), so anchoredPosition is measured from there and can be
        // compared with the finger's position in canvas units.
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

// The hand lands at the finger plus its offset, 300 + 10 and 200 - 20 in screen pixels. The dot
// has no offset, so it sits exactly on the finger.
TEST_F(Cursor, HandAndCursorSitUnderTheFingerWhateverTheCanvasScale) {
    finger.Move({300, 200});
    Frames(1);
    const glm::vec2 handAt = handRect->PivotScreenPoint();
    EXPECT_NEAR(handAt.x, 310.0f, 0.01f);
    EXPECT_NEAR(handAt.y, 180.0f, 0.01f);
    const glm::vec2 dotAt = dotRect->PivotScreenPoint();
    EXPECT_NEAR(dotAt.x, 300.0f, 0.01f);
    EXPECT_NEAR(dotAt.y, 200.0f, 0.01f);
    // 300 pixels divided by 500 / 1920 are 1152 canvas units. Had pixels been written directly,
    // this would be 300.
    EXPECT_GT(dotRect->anchoredPosition.x, 1000.0f) << "canvas units, not pixels";
}

// The picture must change in the same frame that sees the press or the release, and stay closed
// for as long as the finger is held.
TEST_F(Cursor, ATapShowsTheClosedHandFromThePressFrameToTheReleaseFrame) {
    Frames(1);
    EXPECT_EQ(Sprite(), "open");
    finger.Down({300, 200});
    Frames(1);
    EXPECT_EQ(Sprite(), "closed");
    Frames(10);
    EXPECT_EQ(Sprite(), "closed");
    finger.Up({300, 200});
    Frames(1);
    EXPECT_EQ(Sprite(), "open");
}

// ---------------------------------------------------------------------------------------------
// HandUI scripted: the drag it plays by itself
// ---------------------------------------------------------------------------------------------

TEST(ScriptedHand, RestsThenDragsRightLeftAndBackEasedFromRestToRest) {
    // No frame is run here: offset and press are asked for as functions of the seconds passed in,
    // so any moment can be checked in any order. A round lasts 0.5 + 1.5 = 2 s.
    Engine engine;
    HandUI& hand = *GameObject::Create("Hand")->AddComponent<HandUI>();
    hand.dragWidth = 100.0f;
    hand.restSeconds = 0.5f;
    hand.dragSeconds = 1.5f;
    struct Point {
        double seconds;
        float offset;
        bool pressed;
        const char* where;
    };
    // Through the drag at phase v the hand is at width * sin(2 pi (1 - cos(pi v)) / 2): at the
    // right end at v = 1/3, back in the middle at 1/2, at the left end at 2/3.
    const Point points[] = {
        {0.0, 0.0f, false, "at rest, open"},
        {0.49, 0.0f, false, "still at rest"},
        {0.5, 0.0f, true, "pressed: the drag starts from the middle"},
        {0.5 + 0.5, 100.0f, true, "a third through: the right end"},
        {0.5 + 0.75, 0.0f, true, "half way: back over the middle"},
        {0.5 + 1.0, -100.0f, true, "two thirds through: the left end"},
        {2.0 + 0.5 + 0.5, 100.0f, true, "the next round plays the same"},
        {-1.0, 0.0f, false, "before the clock starts: at rest"},
    };
    for (const Point& p : points) {
        SCOPED_TRACE(p.where);
        EXPECT_NEAR(hand.ScriptedOffset(p.seconds), p.offset, 0.01f);
        EXPECT_EQ(hand.ScriptedPressed(p.seconds), p.pressed);
    }
    // Eased: a twentieth of the drag in, the hand has barely left the middle.
    EXPECT_LT(hand.ScriptedOffset(0.5 + 0.075), 0.1f * hand.dragWidth);
}

// Here the hand runs inside real frames, with a Text in place of an Image, so the picture names
// appear as the text. Its movement is added to the place it was given, (40, 300).
TEST(ScriptedHand, MovesOnRealTimeFromItsPlaceAndShowsItsPicturesOnAText) {
    FingerInput finger;
    Engine engine;
    engine.SetInputSource(&finger);
    engine.GetInput().screenSize = {1000, 500};
    GameObject* c = GameObject::Create("Canvas");
    c->AddComponent<Canvas>();
    GameObject* o = GameObject::Create("Hand", &c->GetTransform());
    o->SetActive(false);
    RectTransform* rect = o->AddComponent<RectTransform>();
    rect->anchoredPosition = {40.0f, 300.0f};
    Text* text = o->AddComponent<Text>();
    HandUI* hand = o->AddComponent<HandUI>();
    hand->scripted = true;
    hand->openedHand = "open";
    hand->closedHand = "closed";
    hand->dragWidth = 100.0f;
    hand->restSeconds = 0.25f;
    hand->dragSeconds = 1.5f;
    o->SetActive(true);
    Time::SetTimeScale(0.0f);  // a pause or a freeze frame: the lesson goes on
    // Start beyond any possible position, so the first frame replaces both. Over a whole round
    // they collect the two ends of the drag.
    float lowest = 1e9f, highest = -1e9f;
    bool closedSeen = false;
    for (int i = 0; i < 105; ++i) {        // 1.75 s: one whole round
        finger.Move({100.0f + i, 50.0f});  // a finger moving about is not followed
        engine.RunFrame(kFrame);
        lowest = std::min(lowest, rect->anchoredPosition.x);
        highest = std::max(highest, rect->anchoredPosition.x);
        // The drag is sideways only. A hand that followed the finger would leave this height for
        // the finger's.
        EXPECT_EQ(rect->anchoredPosition.y, 300.0f);
        EXPECT_EQ(text->text, hand->Closed() ? "closed" : "open");
        if (hand->Closed()) {
            closedSeen = true;
            EXPECT_NEAR(o->GetTransform().LocalScale().x, hand->pressedScale, 1e-5f);
        }
    }
    Time::SetTimeScale(1.0f);
    EXPECT_TRUE(closedSeen);
    EXPECT_NEAR(highest, 40.0f + 100.0f, 1.0f) << "its place plus the drag's width";
    EXPECT_NEAR(lowest, 40.0f - 100.0f, 1.0f);
    // Switched off and on again, it starts its lesson over: open, at its place.
    o->SetActive(false);
    o->SetActive(true);
    // One frame after waking lies well inside the 0.25 s rest, so the hand must be open, unscaled
    // and at its authored x, whatever the earlier round did.
    engine.RunFrame(kFrame);
    EXPECT_NEAR(rect->anchoredPosition.x, 40.0f, 0.01f);
    EXPECT_EQ(text->text, "open");
    EXPECT_NEAR(o->GetTransform().LocalScale().x, 1.0f, 1e-5f);
}

}  // namespace
}  // namespace em
