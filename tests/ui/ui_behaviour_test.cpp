/*
 * Checks a panel base that opens and closes through a fade, an animator or both, and a tween that
 * slides a rect from point A to point B. Each helper configures its component on an inactive
 * object and then activates it, since waking sets the starting state: the panel's canvas and
 * alpha, or the mover's snap to A. After that the tests call Open, Close or SetEnabled and advance
 * the engine in 1/60 s frames, reading the result in between. Panel fades run on real time, while
 * the mover follows game time.
 */
#include "ui/ui_behaviour.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/anim/animator.h"
#include "platform/anim/animator_controller.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/engine/engine.h"
#include "platform/ui/ui.h"
#include "ui/ui_move_tween.h"

namespace em {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// A panel controller: Hidden -> Opened on "Open", Opened -> Closed on "Close".
std::unique_ptr<AnimatorController> PanelController() {
    // Hidden is first in the list and no default state is set by name; the replay test relies on
    // it being the state an animator starts in.
    auto c = std::make_unique<AnimatorController>();
    AnimatorParameter open, close;
    open.name = "Open";
    open.kind = AnimatorParameterKind::Trigger;
    close.name = "Close";
    close.kind = AnimatorParameterKind::Trigger;
    c->parameters = {open, close};
    AnimatorState hidden, opened, closed;
    hidden.name = "Hidden";
    opened.name = "Opened";
    closed.name = "Closed";
    c->states = {hidden, opened, closed};
    AnimatorTransition toOpen, toClosed;
    // Open is accepted from any state, so a panel can be opened again from Closed. Close is
    // accepted only from Opened.
    toOpen.from = kAnyState;
    toOpen.to = "Opened";
    toOpen.conditions = {{"Open", AnimatorConditionMode::If, 0.0f}};
    toClosed.from = "Opened";
    toClosed.to = "Closed";
    toClosed.conditions = {{"Close", AnimatorConditionMode::If, 0.0f}};
    c->transitions = {toOpen, toClosed};
    // Linked once parameters, states and transitions are all in place. This has to be an EXPECT,
    // because a fatal ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(c->Link().empty());
    return c;
}

struct Panel {
    // Handed to the animator with get(), so it stays owned here and is declared before the engine
    // in order to outlive the scene.
    std::unique_ptr<AnimatorController> controller = PanelController();
    Engine engine;
    GameObject* object = nullptr;
    Canvas* canvas = nullptr;
    CanvasGroup* group = nullptr;
    Animator* animator = nullptr;
    UIBehaviourBase* panel = nullptr;

    Panel(bool useFade, bool useAnim, bool enabledOnAwake = false) {
        object = GameObject::Create("Panel");
        object->SetActive(false);
        canvas = object->AddComponent<Canvas>();
        group = object->AddComponent<CanvasGroup>();
        animator = object->AddComponent<Animator>();
        animator->controller = controller.get();
        panel = object->AddComponent<UIBehaviourBase>();
        panel->useFade = useFade;
        panel->useAnim = useAnim;
        panel->anim = animator;
        panel->enabledOnAwake = enabledOnAwake;
        object->SetActive(true);
    }
    void Seconds(double s) {
        // Adding 0.5 rounds to the nearest whole frame: 0.1 s is 6 frames even if the division
        // comes out slightly below 6, where plain truncation would give 5.
        for (int i = 0; i < static_cast<int>(s / kFrame + 0.5); ++i)
            engine.RunFrame(kFrame);
    }
    std::string State() const { return std::string(animator->CurrentStateName()); }
};

// The state table: fade, clip (animation), both or neither, each opened and closed. Panels
// start open (canvas on, alpha 1, open animation played) before the close cases.
TEST(UIBehaviourBase, OpenAndCloseWithFadeAnimationBothOrNeither) {
    // Times count from the action under test. At 0.1 s a 0.2 s fade is half-way, so alpha is
    // checked as a range that leaves the curve open; at 0.3 s it has ended and is checked exactly.
    struct Case {
        bool fade, anim;
        bool open;                    // the action tested: Open or Close
        bool canvasAt01, canvasAt03;  // canvas switch 0.1 s and 0.3 s after the action
        float alphaAt01Min, alphaAt01Max, alphaAt03;
        const char* stateAfter;  // animator state after the action ("" = not used)
        bool animatorEnabled;    // an unused animator is left alone
    };
    const Case cases[] = {
        // open: the canvas comes on at once; the fade rises to 1 over 0.2 s
        {true, false, true, true, true, 0.2f, 0.99f, 1.0f, "", true},
        {false, true, true, true, true, 1.0f, 1.0f, 1.0f, "Opened", true},
        {true, true, true, true, true, 0.2f, 0.99f, 1.0f, "Opened", true},
        {false, false, true, true, true, 1.0f, 1.0f, 1.0f, "", true},
        // close: the fade falls to 0 and only then turns the canvas off
        {true, false, false, true, false, 0.01f, 0.8f, 0.0f, "", true},
        {false, true, false, true, true, 1.0f, 1.0f, 1.0f, "Closed", true},
        {true, true, false, true, false, 0.01f, 0.8f, 0.0f, "Closed", true},
        {false, false, false, true, true, 1.0f, 1.0f, 1.0f, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "fade " << c.fade << " anim " << c.anim << (c.open ? " open" : " close"));
        Panel p(c.fade, c.anim);
        EXPECT_FALSE(p.canvas->Enabled()) << "hidden after waking";
        // A fading panel wakes transparent so that its first Open can rise from 0. Without a fade
        // alpha stays at 1 and only the canvas switch hides the panel.
        EXPECT_EQ(p.group->alpha, c.fade ? 0.0f : 1.0f);
        EXPECT_EQ(p.animator->Enabled(), !c.anim)
            << "an animated panel starts with its animator off";
        if (!c.open) {
            p.panel->Open();
            p.Seconds(0.5);
            ASSERT_EQ(p.group->alpha, 1.0f);
            if (!c.fade && !c.anim) p.canvas->SetEnabled(true);
        }
        if (c.open)
            p.panel->Open();
        else
            p.panel->Close();
        p.Seconds(0.1);
        EXPECT_EQ(p.canvas->Enabled(), c.canvasAt01);
        EXPECT_GE(p.group->alpha, c.alphaAt01Min);
        EXPECT_LE(p.group->alpha, c.alphaAt01Max);
        p.Seconds(0.2);
        // The end of the fade is what turns the canvas off. The close rows without a fade
        // therefore expect it to be still on, at alpha 1.
        EXPECT_EQ(p.canvas->Enabled(), c.canvasAt03);
        EXPECT_FLOAT_EQ(p.group->alpha, c.alphaAt03);
        if (c.anim) {
            EXPECT_EQ(p.State(), c.stateAfter);
        }
        EXPECT_EQ(p.animator->Enabled(), c.animatorEnabled);
    }
}

// The canvas switch and the alpha are separate: enabledOnAwake changes the first and leaves the
// fade's starting alpha of 0 alone.
TEST(UIBehaviourBase, AFadingPanelOnAtWakeIsOnButTransparentUntilOpened) {
    Panel p(true, false, /*enabledOnAwake=*/true);
    EXPECT_TRUE(p.canvas->Enabled());
    EXPECT_EQ(p.group->alpha, 0.0f);
}

TEST(UIBehaviourBase, OpenReplaysTheOpenAnimationFromTheDefaultState) {
    Panel p(false, true);
    p.panel->Open();
    p.Seconds(0.1);
    p.panel->Close();
    p.Seconds(0.1);
    ASSERT_EQ(p.State(), "Closed");
    p.panel->Open();
    // Read before another frame runs, so it sees the reset made inside Open itself. The trigger
    // takes the animator on to Opened in the frames that follow.
    EXPECT_EQ(p.State(), "Hidden") << "rebound to the default state";
    p.Seconds(0.1);
    EXPECT_EQ(p.State(), "Opened");
}

// The danger is the step at the end of a close fade that turns the canvas off. If Open left that
// fade running, it would hide the panel about 0.1 s after it was reopened.
TEST(UIBehaviourBase, ACloseFadeDoesNotSwitchOffAPanelReopenedBeforeItEnds) {
    Panel p(true, false);
    p.panel->Open();
    p.Seconds(0.5);
    p.panel->Close();
    p.Seconds(0.1);  // half-way down
    p.panel->Open();
    // Long enough for the old close fade to have ended as well as the new one.
    p.Seconds(0.5);
    EXPECT_TRUE(p.canvas->Enabled()) << "the close fade was stopped by Open";
    EXPECT_FLOAT_EQ(p.group->alpha, 1.0f);

    p.panel->Close();
    p.Seconds(0.05);
    // The first close is only 3 frames old here. The restarted one must still reach 0 and turn the
    // canvas off.
    p.panel->Close();  // a second close restarts the fall from where it is
    p.Seconds(0.3);
    EXPECT_FALSE(p.canvas->Enabled());
    EXPECT_EQ(p.group->alpha, 0.0f);
}

// The pause panel opens with game time stopped, and the big moments slow it: a fade on game time
// would hold the panel half-shown. A closing panel lets touches through to what it uncovers.
TEST(UIBehaviourBase, FadesRunOnRealTimeAndAClosingPanelLetsTouchesThrough) {
    Panel p(true, false);
    // With the scale at 0 game time does not move at all, so a fade can finish only if it runs on
    // real time.
    Time::SetTimeScale(0.0f);
    p.panel->Open();
    EXPECT_TRUE(p.group->blocksRaycasts);
    p.Seconds(0.3);
    EXPECT_FLOAT_EQ(p.group->alpha, 1.0f) << "opened while time stands still";
    p.panel->Close();
    // Checked without running a frame, so Close itself must change the flag and not the end of the
    // fade. Open sets it again in the same way.
    EXPECT_FALSE(p.group->blocksRaycasts) << "no touches from the first frame of the close";
    p.Seconds(0.3);
    EXPECT_FALSE(p.canvas->Enabled());
    Time::SetTimeScale(1.0f);
    p.panel->Open();
    EXPECT_TRUE(p.group->blocksRaycasts) << "a reopened panel takes touches again";
}

// ---------------------------------------------------------------------------------------------
// UI_MoveTween
// ---------------------------------------------------------------------------------------------

struct Mover {
    Engine engine;
    RectTransform* rect = nullptr;
    UI_MoveTween* mover = nullptr;
    // Seconds run so far, counted in unscaled frames. It lets XAt take times measured from the
    // start of the test.
    double time = 0.0;
    // The setup function changes settings before activation, because enabling is what starts the
    // tween with them.
    explicit Mover(void (*setup)(UI_MoveTween&) = nullptr) {
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        GameObject* o = GameObject::Create("Hint", &canvas->GetTransform());
        o->SetActive(false);
        rect = o->AddComponent<RectTransform>();
        // A place that is neither A nor B, so the snap to A on enabling can be seen. The test
        // expects exactly (0, 0) afterwards, so the points are not added to this position.
        rect->anchoredPosition = {-50, -50};
        mover = o->AddComponent<UI_MoveTween>();
        mover->pointA_offset = {0, 0};
        mover->pointB_offset = {100, 0};
        if (setup) setup(*mover);
        o->SetActive(true);
    }
    // Runs only the frames still missing up to t, so samples have to be asked for in rising order;
    // an earlier time just returns the current position.
    float XAt(double t) {
        while (time < t - 1e-9) {
            engine.RunFrame(kFrame);
            time += kFrame;
        }
        return rect->anchoredPosition.x;
    }
};

// One round is 1 s of rest and 1 s of movement, so 1.5 s is half-way at x = 50. The rest belongs
// to every round: at 2.5 s the mover is waiting at A again, and 3.5 s matches 1.5 s.
TEST(UI_MoveTween, WithDefaultsRestsAtAOneSecondMovesLinearlyToBAndStartsOver) {
    Mover m;
    EXPECT_EQ(m.rect->anchoredPosition, glm::vec2(0, 0)) << "snapped to A when enabled";
    struct Sample {
        double t;
        float x;
    };
    const Sample samples[] = {{0.5, 0}, {0.95, 0}, {1.5, 50}, {1.75, 75},
                              {2.5, 0}, {3.5, 50}, {3.75, 75}};  // a second loop, same shape
    // A frame moves the rect by 100 / 60, about 1.7 units, so the tolerance of 2 allows for one
    // frame.
    for (const Sample& s : samples)
        EXPECT_NEAR(m.XAt(s.t), s.x, 2.0f) << "at " << s.t << " s";
    EXPECT_NEAR(m.mover->TargetPos().x, 75.0f, 2.0f);
}

TEST(UI_MoveTween, WithoutLoopingStaysAtB) {
    Mover m([](UI_MoveTween& t) { t.isLooped = false; });
    // At 2.1 s a looping mover would already be back at A, so this sample tells the two modes
    // apart.
    EXPECT_NEAR(m.XAt(2.1), 100.0f, 1e-3f);
    EXPECT_NEAR(m.XAt(4.0), 100.0f, 1e-3f);
}

TEST(UI_MoveTween, SpeedBasedReadsDurationAsUnitsPerSecond) {
    Mover m([](UI_MoveTween& t) {
        t.speedBased = true;
        t.duration = 200;  // 100 units at 200 per second: half a second
        t.delay = 0;
    });
    // Taken as seconds, a duration of 200 would leave the rect almost at A here. Read as a speed,
    // half of the 100 units are done.
    EXPECT_NEAR(m.XAt(0.25), 50.0f, 4.0f);
}

// Disabled at 1.5 s with x about 50, enabled again at 2.5 s. The new rest lasts until 3.5 s, so
// 3.4 s is still at A and 4.0 s is half-way again.
TEST(UI_MoveTween, DisablingStopsWhereItIsAndEnablingStartsOverAtAWithTheFullDelay) {
    Mover m;
    const float half = m.XAt(1.5);
    m.mover->SetEnabled(false);
    EXPECT_FALSE(m.mover->CurrentTween().IsActive());
    EXPECT_NEAR(m.XAt(2.5), half, 1e-4f) << "stopped, not completed";
    m.mover->SetEnabled(true);
    EXPECT_EQ(m.rect->anchoredPosition.x, 0.0f);
    EXPECT_NEAR(m.XAt(3.4), 0.0f, 1e-4f) << "the whole delay again";
    EXPECT_NEAR(m.XAt(4.0), 50.0f, 2.0f);
}

// At half speed 1.9 s of frames are only 0.95 s of game time, still within the rest, and 3.0 s are
// 1.5 s of game time, the middle of the move.
TEST(UI_MoveTween, GameTimeScalesIt) {
    Mover m;
    Time::SetTimeScale(0.5f);
    EXPECT_NEAR(m.XAt(1.9), 0.0f, 1e-4f) << "the second of rest takes two";
    EXPECT_NEAR(m.XAt(3.0), 50.0f, 2.0f);
}

}  // namespace
}  // namespace em
