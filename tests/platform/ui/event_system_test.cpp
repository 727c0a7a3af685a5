#include "platform/ui/event_system.h"

#include <gtest/gtest.h>

#include "ui_test_support.h"

namespace em {
namespace {

using test::At;
using test::ClickProbe;
using test::DragProbe;
using test::HoverProbe;
using test::Journal;
using test::MakeCanvas;
using test::MakeImage;
using test::PressProbe;

// One frame of finger events: 'd'own, 'm'ove, 'u'p, each at a point.
struct Ev {
    char kind;
    glm::vec2 p;
    int finger = 0;
};
using Frames = std::vector<std::vector<Ev>>;

// Engine, finger, event system and a canvas at one unit per pixel on a 1000x500 screen.
class EventTest : public ::testing::Test {
  protected:
    EventTest() {
        engine.SetInputSource(&finger);
        engine.GetInput().screenSize = {1000, 500};
        events = GameObject::Create("EventSystem")->AddComponent<EventSystem>();
        canvas = MakeCanvas("Canvas");
    }
    void Play(const Frames& frames) {
        for (const auto& f : frames) {
            for (const Ev& e : f) {
                if (e.kind == 'd') finger.Down(e.p, e.finger);
                if (e.kind == 'm') finger.Move(e.p, e.finger);
                if (e.kind == 'u') finger.Up(e.p, e.finger);
            }
            engine.RunFrame(test::kFrame);
        }
    }
    template <class Probe>
    Probe* Element(const std::string& name, Transform& parent, glm::vec2 corner, glm::vec2 size) {
        return MakeImage(name, parent, At(corner, size))
            ->GetGameObject()
            .template AddComponent<Probe>(journal);
    }

    Journal journal;  // before the engine: probes write to it while the engine shuts down
    Engine engine;
    test::FingerInput finger;
    EventSystem* events = nullptr;
    Canvas* canvas = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Clicks
// ---------------------------------------------------------------------------------------------

struct ClickCase {
    const char* what;
    Frames frames;
    Journal journal;
};

void PrintTo(const ClickCase& c, std::ostream* os) {
    *os << c.what;
}

class Clicks : public EventTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(Clicks, NeedDownAndUpOnTheSameElement) {
    Element<ClickProbe>("A", canvas->GetTransform(), {0, 0}, {100, 100});
    Element<ClickProbe>("B", canvas->GetTransform(), {200, 0}, {100, 100});
    Play(GetParam().frames);
    EXPECT_EQ(journal, GetParam().journal);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Clicks,
    ::testing::Values(
        ClickCase{"down and up on A", {{{'d', {50, 50}}}, {{'u', {50, 50}}}}, {"A:click"}},
        ClickCase{
            "down on A, up on B", {{{'d', {50, 50}}}, {{'m', {250, 50}}}, {{'u', {250, 50}}}}, {}},
        ClickCase{"down on A, over B and back, up on A",
                  {{{'d', {50, 50}}}, {{'m', {250, 50}}}, {{'m', {60, 50}}}, {{'u', {60, 50}}}},
                  {"A:click"}},
        ClickCase{"down on nothing, up on A",
                  {{{'d', {150, 50}}}, {{'m', {50, 50}}}, {{'u', {50, 50}}}},
                  {}},
        ClickCase{"a tap inside one frame", {{{'d', {50, 50}}, {'u', {50, 50}}}}, {"A:click"}},
        ClickCase{"a release and the next press in one frame",
                  {{{'d', {50, 50}}}, {{'u', {50, 50}}, {'d', {50, 50}}}, {{'u', {50, 50}}}},
                  {"A:click", "A:click"}},
        ClickCase{
            "an extra finger clicks on its own",
            {{{'d', {50, 50}}, {'d', {250, 50}, 1}}, {{'u', {250, 50}, 1}}, {{'u', {50, 50}}}},
            {"B:click", "A:click"}}));

TEST_F(EventTest, PressGoesToTheFirstHandlerUpTheParentsAndUpFollowsThePress) {
    auto* panel = Element<PressProbe>("Panel", canvas->GetTransform(), {0, 0}, {400, 400});
    Image* button = MakeImage("Button", panel->GetTransform(), At({0, 0}, {200, 100}));
    button->GetGameObject().AddComponent<PressProbe>(journal);
    button->GetGameObject().AddComponent<ClickProbe>(journal);
    MakeImage("Icon", button->GetTransform(), At({10, 10}, {20, 20}));

    Play({{{'d', {15, 15}}}, {{'u', {15, 15}}}});  // on the icon: handled by the button
    EXPECT_EQ(journal, (Journal{"Button:down", "Button:up", "Button:click"}));
    journal.clear();
    Play({{{'d', {15, 15}}}, {{'m', {300, 300}}}, {{'u', {300, 300}}}});  // released on the panel
    EXPECT_EQ(journal, (Journal{"Button:down", "Button:up"}));
    journal.clear();
    Play({{{'d', {300, 300}}}, {{'u', {300, 300}}}});
    EXPECT_EQ(journal, (Journal{"Panel:down", "Panel:up"}));
}

TEST_F(EventTest, ObjectsSwitchedOffOrDestroyedMidPressReceiveNothingMore) {
    auto* a = Element<PressProbe>("A", canvas->GetTransform(), {0, 0}, {100, 100});
    a->GetGameObject().AddComponent<ClickProbe>(journal);
    Play({{{'d', {50, 50}}}});
    a->GetGameObject().SetActive(false);
    Play({{{'u', {50, 50}}}});
    EXPECT_EQ(journal, (Journal{"A:down"}));

    a->GetGameObject().SetActive(true);
    journal.clear();
    Play({{{'d', {50, 50}}}});
    Destroy(&a->GetGameObject());
    Play({{}, {{'u', {50, 50}}}});
    EXPECT_EQ(journal, (Journal{"A:down"}));
    EXPECT_FALSE(events->IsPointerOverUi());
}

// ---------------------------------------------------------------------------------------------
// Buttons
// ---------------------------------------------------------------------------------------------

TEST_F(EventTest, ButtonClicksOnlyWhileInteractable) {
    Image* image = MakeImage("Button", canvas->GetTransform(), At({0, 0}, {100, 100}));
    auto* button = image->GetGameObject().AddComponent<Button>();
    auto* group = canvas->GetGameObject().AddComponent<CanvasGroup>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    const Frames tap = {{{'d', {50, 50}}}, {{'u', {50, 50}}}};

    Play(tap);
    EXPECT_EQ(clicks, 1);
    button->interactable = false;
    Play(tap);
    EXPECT_EQ(clicks, 1);
    button->interactable = true;
    group->interactable = false;
    EXPECT_FALSE(button->IsInteractable());
    Play(tap);
    EXPECT_EQ(clicks, 1);
    group->SetEnabled(false);  // a disabled group has no say
    Play(tap);
    EXPECT_EQ(clicks, 2);
}

// ---------------------------------------------------------------------------------------------
// Enter and exit
// ---------------------------------------------------------------------------------------------

TEST_F(EventTest, EnterAndExitFollowTheFingerThroughTheTree) {
    auto* panel = Element<HoverProbe>("P", canvas->GetTransform(), {0, 0}, {400, 200});
    Element<HoverProbe>("A", panel->GetTransform(), {0, 0}, {100, 100});
    Element<HoverProbe>("B", panel->GetTransform(), {200, 0}, {100, 100});

    Play({{}});  // the finger has not shown itself yet: nothing is entered at (0, 0)
    EXPECT_TRUE(journal.empty());
    Play({{{'m', {50, 50}}}});
    EXPECT_EQ(journal, (Journal{"A:enter", "P:enter"}));
    journal.clear();
    Play({{{'m', {60, 50}}}});  // moving inside A changes nothing
    Play({{{'m', {250, 50}}}});
    EXPECT_EQ(journal, (Journal{"A:exit", "B:enter"}));
    journal.clear();
    Play({{{'m', {350, 150}}}});  // the panel alone
    EXPECT_EQ(journal, (Journal{"B:exit"}));
    journal.clear();
    Play({{{'m', {900, 450}}}});
    EXPECT_EQ(journal, (Journal{"P:exit"}));
    journal.clear();

    // An extra touch is only there while down: enter on the press, exit on the release.
    Play({{{'d', {50, 50}, 1}}, {{'u', {50, 50}, 1}}});
    EXPECT_EQ(journal, (Journal{"A:enter", "P:enter", "A:exit", "P:exit"}));
    journal.clear();

    // The pointer is hit-tested every frame, so a still finger notices the UI changing under
    // it. An inactive object receives nothing, not even its exit.
    Play({{{'m', {50, 50}}}});
    journal.clear();
    GameObject& a = panel->GetTransform().Find("A")->GetGameObject();
    a.SetActive(false);
    Play({{}});
    EXPECT_TRUE(journal.empty());
    a.SetActive(true);
    Play({{}});
    EXPECT_EQ(journal, (Journal{"A:enter"}));
}

// ---------------------------------------------------------------------------------------------
// Drags
// ---------------------------------------------------------------------------------------------

TEST_F(EventTest, DragBeginsPastTheThresholdAndEndsOnRelease) {
    auto* d = Element<DragProbe>("D", canvas->GetTransform(), {0, 0}, {200, 200});
    ASSERT_EQ(events->dragThreshold, 10.0f);
    Play({{{'d', {50, 50}}}, {{'m', {55, 50}}}, {{'m', {59, 50}}}});  // within 10 px: a tap
    EXPECT_TRUE(journal.empty());
    Play({{{'m', {58, 58}}}});  // 8 x 8: 11.3 px from the press
    EXPECT_EQ(journal, (Journal{"D:begin", "D:drag"}));
    Play({{}});  // a frame without movement sends nothing
    Play({{{'m', {70, 58}}}});
    EXPECT_EQ(d->lastDelta, glm::vec2(12, 0));
    // Dragging off the element still drags it; the move of the release frame comes first.
    Play({{{'m', {500, 400}}, {'u', {510, 400}}}});
    EXPECT_EQ(journal, (Journal{"D:begin", "D:drag", "D:drag", "D:drag", "D:end"}));
}

TEST_F(EventTest, ADragTakenAboveThePressedElementCancelsItsClick) {
    auto* scroll = Element<DragProbe>("Scroll", canvas->GetTransform(), {0, 0}, {400, 400});
    auto* item = Element<ClickProbe>("Item", scroll->GetTransform(), {0, 0}, {100, 100});
    item->GetGameObject().AddComponent<PressProbe>(journal);

    Play({{{'d', {50, 50}}}, {{'m', {54, 50}}}, {{'u', {54, 50}}}});  // a wobble is still a tap
    EXPECT_EQ(journal, (Journal{"Item:down", "Item:up", "Item:click"}));
    journal.clear();
    Play({{{'d', {50, 50}}}, {{'m', {50, 70}}}, {{'u', {50, 70}}}});
    EXPECT_EQ(journal,
              (Journal{"Item:down", "Scroll:begin", "Item:up", "Scroll:drag", "Scroll:end"}));
}

// ---------------------------------------------------------------------------------------------
// The event system itself
// ---------------------------------------------------------------------------------------------

TEST_F(EventTest, SwitchingItOffLetsGoOfEverything) {
    auto* d = Element<DragProbe>("D", canvas->GetTransform(), {0, 0}, {200, 200});
    d->GetGameObject().AddComponent<PressProbe>(journal);
    d->GetGameObject().AddComponent<HoverProbe>(journal);
    Play({{{'d', {50, 50}}}, {{'m', {80, 50}}}});
    EXPECT_TRUE(events->IsPointerOverUi());
    journal.clear();
    events->SetEnabled(false);
    EXPECT_EQ(journal, (Journal{"D:end", "D:up", "D:exit"}));
    EXPECT_EQ(EventSystem::Current(), nullptr);
    journal.clear();
    Play({{{'u', {80, 50}}}});
    EXPECT_TRUE(journal.empty());
}

// Calls Process from a hook that runs before the event system's own, as a frame phase would.
class EarlyProcessor : public Component {
  public:
    void OnFrame() override { EventSystem::Current()->Process(Input::State()); }
};

TEST_F(EventTest, OneFrameIsProcessedOnceAndASecondSystemStaysIdle) {
    // A press processed twice in a frame would be reported twice.
    Element<PressProbe>("A", canvas->GetTransform(), {0, 0}, {100, 100});
    // Hooks run in the order components started running: restarting the event system puts
    // the early processor ahead of it, and the second system after both.
    GameObject::Create("Early")->AddComponent<EarlyProcessor>();
    events->SetEnabled(false);
    events->SetEnabled(true);
    GameObject::Create("Second")->AddComponent<EventSystem>();
    ASSERT_EQ(EventSystem::Current(), events);
    Play({{{'d', {50, 50}}}, {{'u', {50, 50}}}, {{'d', {50, 50}}, {'u', {50, 50}}}});
    EXPECT_EQ(journal, (Journal{"A:down", "A:up", "A:down", "A:up"}));
}

}  // namespace
}  // namespace em
