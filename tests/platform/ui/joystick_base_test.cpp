/*
 * Drives an on-screen stick with simulated fingers and checks the direction it reports together
 * with where its knob is drawn. A finger change takes effect when the next frame runs, so the
 * tests move the finger, run a frame and then read the stick. The direction is the finger's offset
 * from the ring centre divided by the ring's radius, while the knob position stays in canvas
 * units.
 */
#include "platform/ui/joystick_base.h"

#include <gtest/gtest.h>

#include "ui_test_support.h"

namespace em {
namespace {

using test::At;
using test::Layout;
using test::MakeCanvas;
using test::MakeImage;
using test::MakeRect;

// A touch area (0..400 square) holding a 200-unit ring centred at (200, 200) and a knob in it.
class JoystickTest : public ::testing::Test {
  protected:
    JoystickTest() {
        engine.SetInputSource(&finger);
        engine.GetInput().screenSize = {1000, 500};
        GameObject::Create("EventSystem")->AddComponent<EventSystem>();
        canvas = MakeCanvas("Canvas");
        Image* area = MakeImage("Stick", canvas->GetTransform(), At({0, 0}, {400, 400}));
        // The area is fully transparent but still has to catch presses: the one at (390, 200)
        // lands on it well outside the ring, which ends at x = 300.
        area->color.a = 0.0f;
        RectTransform* ring = MakeRect("Ring", area->GetTransform(),
                                       {{0, 0}, {0, 0}, {.5f, .5f}, {200, 200}, {200, 200}});
        // Anchored to the middle of the ring, so an anchored position of zero is the rest position
        // and any other value is the offset from the centre.
        Image* knob = MakeImage("Knob", ring->GetTransform(),
                                Layout{{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {50, 50}});
        stick = area->GetGameObject().AddComponent<JoystickBase>();
        stick->background = ring;
        stick->handle = knob->GetGameObject().GetComponent<RectTransform>();
    }
    void Frame() { engine.RunFrame(test::kFrame); }
    glm::vec2 Knob() const { return stick->handle->anchoredPosition; }

    Engine engine;
    test::FingerInput finger;
    Canvas* canvas = nullptr;
    JoystickBase* stick = nullptr;
};

// The tolerance also covers rounded table values: 70.71 stands for 70.7107.
void ExpectVec(glm::vec2 got, glm::vec2 want) {
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
}

struct StickCase {
    const char* what;
    glm::vec2 press;
    glm::vec2 direction;
    glm::vec2 knob;  // anchored position of the knob, ring units
    // A fraction of the radius. With 0.2, an offset of 15 units (0.15) reads as zero, and one of
    // 30 reads as 0.3, not rescaled to start from the zone's edge.
    float deadZone = 0.0f;
    AxisOptions axes = AxisOptions::Both;
    // Snapped axes become whole numbers, and a diagonal is (1, 1), not cut to length one.
    bool snap = false;
    // Scales the knob's travel only: at 0.5, a finger 50 units out still reports 0.5 but moves the
    // knob 25.
    float handleRange = 1.0f;
};

void PrintTo(const StickCase& c, std::ostream* os) {
    *os << c.what;
}

class StickDirections : public JoystickTest, public ::testing::WithParamInterface<StickCase> {};

// The settings go in before the press, so the first frame already applies them. After the release
// the comparisons are exact, since the stick must return to zero itself and not merely near it.
TEST_P(StickDirections, FromTheFingerAndBackToZeroOnRelease) {
    const StickCase& c = GetParam();
    stick->deadZone = c.deadZone;
    stick->axisOptions = c.axes;
    stick->snapX = stick->snapY = c.snap;
    stick->handleRange = c.handleRange;
    finger.Down(c.press);
    Frame();
    EXPECT_TRUE(stick->IsHeld());
    ExpectVec(stick->Direction(), c.direction);
    EXPECT_FLOAT_EQ(stick->Horizontal(), stick->Direction().x);
    ExpectVec(Knob(), c.knob);
    finger.Up(c.press);
    Frame();
    EXPECT_FALSE(stick->IsHeld());
    EXPECT_EQ(stick->Direction(), glm::vec2(0, 0));
    EXPECT_EQ(Knob(), glm::vec2(0, 0));
}

constexpr float kDiagonal = 0.70710678f;

INSTANTIATE_TEST_SUITE_P(
    Cases, StickDirections,
    ::testing::Values(
        StickCase{"centre", {200, 200}, {0, 0}, {0, 0}},
        StickCase{"half right", {250, 200}, {.5f, 0}, {50, 0}},
        StickCase{"mostly down", {200, 130}, {0, -.7f}, {0, -70}},
        StickCase{"past the ring is cut to one", {390, 200}, {1, 0}, {100, 0}},
        StickCase{"diagonal past the ring", {300, 300}, {kDiagonal, kDiagonal}, {70.71f, 70.71f}},
        StickCase{"inside the dead zone", {215, 200}, {0, 0}, {0, 0}, .2f},
        StickCase{"outside the dead zone", {230, 200}, {.3f, 0}, {30, 0}, .2f},
        StickCase{"horizontal only", {250, 260}, {.5f, 0}, {50, 0}, 0, AxisOptions::Horizontal},
        StickCase{"vertical only", {250, 260}, {0, .6f}, {0, 60}, 0, AxisOptions::Vertical},
        // Snapping reports eight directions; the knob still shows the true offset.
        StickCase{
            "snapped near the x axis", {260, 215}, {1, 0}, {60, 15}, 0, AxisOptions::Both, true},
        StickCase{"snapped diagonal", {260, 250}, {1, 1}, {60, 50}, 0, AxisOptions::Both, true},
        StickCase{
            "snapped near the y axis", {210, 290}, {0, 1}, {10, 90}, 0, AxisOptions::Both, true},
        StickCase{
            "snapped single axis", {203, 290}, {1, 0}, {3, 0}, 0, AxisOptions::Horizontal, true},
        StickCase{"short handle range",
                  {250, 200},
                  {.5f, 0},
                  {25, 0},
                  0,
                  AxisOptions::Both,
                  false,
                  .5f}));

TEST_F(JoystickTest, FollowsTheFirstMovementAndOnlyTheFingerHoldingIt) {
    finger.Down({200, 200});
    Frame();
    finger.Move({203, 200});  // far below the drag threshold of taps
    Frame();
    ExpectVec(stick->Direction(), {0.03f, 0});
    // A second finger on the stick neither takes it over nor lets it go.
    finger.Down({200, 290}, 1);
    // The first finger is now at (3, -50) from the centre. Had the second one taken over, the
    // direction would be (0, 0.9).
    finger.Move({203, 150});
    Frame();
    finger.Up({200, 290}, 1);
    Frame();
    EXPECT_TRUE(stick->IsHeld());
    ExpectVec(stick->Direction(), {0.03f, -0.5f});
    // Dragging off the area keeps steering until the finger lifts.
    finger.Move({900, 200});
    Frame();
    // 700 units to the right would be 7 radii, cut to length one.
    ExpectVec(stick->Direction(), {1, 0});
    finger.Up({900, 200});
    Frame();
    EXPECT_EQ(stick->Direction(), glm::vec2(0, 0));
}

TEST_F(JoystickTest, LetsGoWhenSwitchedOffAndMeasuresInScreenPixels) {
    finger.Down({250, 200});
    Frame();
    stick->SetEnabled(false);
    // No frame runs in between: disabling must itself release the stick and centre the knob.
    EXPECT_FALSE(stick->IsHeld());
    EXPECT_EQ(stick->Direction(), glm::vec2(0, 0));
    EXPECT_EQ(Knob(), glm::vec2(0, 0));
    // Lifted while the stick is disabled, so the next press is a new one.
    finger.Up({250, 200});
    Frame();
    stick->SetEnabled(true);

    // At half a pixel per unit the ring is 100 px across, centred at (100, 100) on screen.
    canvas->scaleFactor = 0.5f;
    finger.Down({125, 100});
    Frame();
    // 25 px from the centre over a radius of 50 px.
    ExpectVec(stick->Direction(), {0.5f, 0});
    // The knob moves in canvas units, so 25 px on screen are 50 here.
    ExpectVec(Knob(), {50, 0});
}

}  // namespace
}  // namespace em
