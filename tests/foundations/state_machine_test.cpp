/*
 * Drives state machines built in memory and checks the order of events, exits and entries, which
 * requests are granted, how conditions compare, and how long a runner lives. A Graph holds the
 * states, the machine and one journal that the probes of its states write to, so a single list
 * shows the order across states, while TransitionLog records what the transition event carries.
 * The graph is wired before the runner is built, because building it initialises the states and
 * enters the starting one at once. Later tests put the manager component on top, which makes and
 * drops the runner as frames run.
 */
#include "foundations/state_machine.h"

#include <gtest/gtest.h>

#include "foundations/state_machine_manager.h"
#include "foundations/state_test_util.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/engine/engine.h"

namespace em {
namespace {

using test::Graph;
using test::Journal;
using test::MakeAsset;
using test::TransitionLog;
using test::UniqueKey;
using Mode = StateTransition::TransitionMode;

// ---------------------------------------------------------------------------------------------
// Entering and requesting states
// ---------------------------------------------------------------------------------------------

TEST(StateMachineRunner, TheInitialEntryRunsEnterBehavioursWithoutATransitionEvent) {
    Graph g;
    State* menu = g.Add("Menu");
    State* play = g.Add("Play");
    g.Link(menu, play, Mode::Manual);
    g.machine->_startingState = menu;
    TransitionLog log;
    // Registered before the runner exists, since its constructor makes the first entry. Registered
    // later, the empty log below would prove nothing.
    EventProvider<StateTransition>::RegisterEvent(g.TransitionKey(), log.Self());
    StateMachineRunner runner(*g.machine);
    // "current none" shows that enter behaviours run before the new state is recorded as current.
    EXPECT_EQ(g.journal, (Journal{"enter Menu (current none)"}));
    EXPECT_EQ(runner.CurrentState(), menu);
    EXPECT_TRUE(log.seen.empty());
    // The log is a local, so its handler has to leave the shared event before the test returns.
    EventProvider<StateTransition>::UnregisterEvent(g.TransitionKey(), log.Self());
}

TEST(StateMachineRunner, ARequestRaisesTheEventThenExitsThenEntersSeeingTheOldState) {
    Graph g;
    State* menu = g.Add("Menu");
    State* play = g.Add("Play");
    g.Link(menu, play, Mode::Manual);
    g.machine->_startingState = menu;
    StateMachineRunner runner(*g.machine);
    TransitionLog log;
    // Writes to the journal that the probes use, which places the event among the exits and
    // entries.
    auto noteEvent = [&](const StateTransition&) { g.journal.push_back("event"); };
    EventProvider<StateTransition>::RegisterEvent(g.TransitionKey(), log.Self());
    EventProvider<StateTransition>::RegisterEvent(g.TransitionKey(),
                                                  Handler<StateTransition>::Callable(noteEvent));
    // Drops the "enter Menu" entry left by building the runner, so that only the request is
    // compared.
    g.journal.clear();
    runner.StartTransition(play);
    // The current state stays Menu through both the exit and the entry and switches to Play only
    // afterwards. Enter behaviours can therefore still ask where the machine came from.
    EXPECT_EQ(g.journal,
              (Journal{"event", "exit Menu (current Menu)", "enter Play (current Menu)"}));
    EXPECT_EQ(runner.CurrentState(), play);
    EXPECT_EQ(log.seen, (std::vector<std::string>{"Menu->Play (Manual)"}));
    // Compares addresses: a copy would have the same two states and mode but would fail here.
    EXPECT_EQ(log.last, &g.machine->_stateTransitions[0]) << "the authored transition itself";
    EventProvider<StateTransition>::UnregisterEvent(g.TransitionKey(), log.Self());
    // The handler is recognised by the callable it was made from, so noteEvent has to be the same
    // named object in both calls.
    EventProvider<StateTransition>::UnregisterEvent(g.TransitionKey(),
                                                    Handler<StateTransition>::Callable(noteEvent));
}

TEST(StateMachineRunner, WhichRequestsAreAllowed) {
    // Menu -> Play (Manual, listed first), Menu -> Play (AutomaticAndManual), Menu -> Shop
    // (Automatic only), Play -> Play (Manual). Fail is the default state, reached by nothing.
    struct Case {
        const char* from;
        // Null here stands for a request with a null state.
        const char* to;
        const char* expectedState;
        const char* expectedEvent;  // "" when no transition is taken
        const char* error;          // "" when none
    };
    // A state may be re-entered only if a link to itself is listed, so Play -> Play passes and
    // Menu -> Menu does not. The default state needs no link at all: Menu -> Fail and even Fail ->
    // Fail are granted and reported as Manual. Shop is refused because its one link is Automatic.
    const Case cases[] = {
        {"Menu", "Play", "Play", "Menu->Play (Manual)", ""},
        {"Play", "Play", "Play", "Play->Play (Manual)", ""},
        {"Menu", "Menu", "Menu", "",
         "[ERROR] No manual transitions found for Menu -> Menu in state machine: "},
        {"Menu", "Shop", "Menu", "",
         "[ERROR] No manual transitions found for Menu -> Shop in state machine: "},
        {"Menu", "Fail", "Fail", "Menu->Fail (Manual)", ""},
        {"Fail", "Fail", "Fail", "Fail->Fail (Manual)", ""},
        {"Menu", nullptr, "Menu", "", "[ERROR] Can't transition to a null state."},
    };
    for (const Case& c : cases) {
        // Each case gets its own graph and runner, as a granted request would otherwise change the
        // state in which the next case starts.
        Graph g;
        State* menu = g.Add("Menu");
        State* play = g.Add("Play");
        State* shop = g.Add("Shop");
        State* fail = g.Add("Fail");
        // The order of these two links matters: both allow a manual Menu -> Play, and the check on
        // log.last expects the one at index 0.
        g.Link(menu, play, Mode::Manual);
        g.Link(menu, play, Mode::AutomaticAndManual);
        g.Link(menu, shop, Mode::Automatic);
        g.Link(play, play, Mode::Manual);
        g.machine->_defaultState = fail;
        // Turns a table name into a state of this graph. A null name gives null, which is how the
        // last case asks for a null state.
        auto find = [&](const char* n) -> State* {
            for (auto& s : g.states)
                if (n && s->Name() == n) return s.get();
            return nullptr;
        };
        g.machine->_startingState = find(c.from);
        StateMachineRunner runner(*g.machine);
        TransitionLog log;
        EventProvider<StateTransition>::RegisterEvent(g.TransitionKey(), log.Self());
        // Starts after the runner is built, so the records below belong to the request alone.
        LogCapture capture;
        runner.StartTransition(find(c.to));
        const std::string label = std::string(c.from) + " -> " + (c.to ? c.to : "null");
        EXPECT_EQ(runner.CurrentState()->Name(), c.expectedState) << label;
        // A refused request must raise no event, which reads as the empty text. Only the first
        // event is compared.
        EXPECT_EQ(log.seen.empty() ? "" : log.seen[0], c.expectedEvent) << label;
        if (*c.error) {
            EXPECT_TRUE(capture.Contains(LogLevel::Error, c.error)) << label;
            // The table holds just the fixed start of the message, because the machine's name is
            // not known there. The full sentence is put together here; the null request has a
            // different text and is skipped.
            if (c.to) {
                const std::string full =
                    std::string("[ERROR] No manual transitions found for ") + c.from + " -> " +
                    c.to + " in state machine: " + std::string(g.machine->Name()) + ".";
                // Guards the index below and also requires that a refusal logs a single record.
                ASSERT_EQ(capture.Records().size(), 1u);
                EXPECT_EQ(capture.Records()[0].message, full);
            }
        } else {
            EXPECT_EQ(capture.Count(LogLevel::Error), 0u) << label;
        }
        // The only pair with two matching links, so the only case where the choice between them
        // can be seen.
        if (std::string(c.from) == "Menu" && c.to && std::string(c.to) == "Play") {
            EXPECT_EQ(log.last, &g.machine->_stateTransitions[0]) << "the first listed wins";
        }
        EventProvider<StateTransition>::UnregisterEvent(g.TransitionKey(), log.Self());
    }
}

// ---------------------------------------------------------------------------------------------
// Automatic transitions and conditions
// ---------------------------------------------------------------------------------------------

std::shared_ptr<IntConditionData> IntCondition(IntScriptableData* data,
                                               ConditionData<>::Comparison comparison, int local) {
    // Compares with a fixed number, not with a second asset. For example, Greater with local 2
    // holds at 3 but not at 2. The caller keeps the data asset alive for as long as the condition
    // is in use.
    auto c = std::make_shared<IntConditionData>();
    c->m_Data = data;
    c->m_compareLocal = true;
    c->m_ComparedLocal = local;
    c->m_comparison = comparison;
    return c;
}

TEST(StateMachineRunner, AutomaticTransitionsFireOnePerCheckWhenAConditionHolds) {
    Graph g;
    State* a = g.Add("A");
    State* b = g.Add("B");
    State* c = g.Add("C");
    auto taps = MakeAsset<IntScriptableData>(UniqueKey("Taps"));
    // Listed ahead of A -> B, so if an empty list counted as fulfilled, the first check would
    // already land in C.
    g.Link(a, c, Mode::Automatic);  // no conditions: never fires by itself
    g.Link(a, b, Mode::AutomaticAndManual).transitionConditions = {
        IntCondition(taps.get(), ConditionData<>::Comparison::Greater, 2)};
    // No number is both below and above 0, so this pair could never fire if all conditions had to
    // hold. With 3 in the slot, the second one is enough.
    g.Link(b, c, Mode::Automatic).transitionConditions = {
        IntCondition(taps.get(), ConditionData<>::Comparison::Less, 0),
        IntCondition(taps.get(), ConditionData<>::Comparison::Greater, 0)};  // any one holds
    g.machine->_startingState = a;
    StateMachineRunner runner(*g.machine);
    // The asset is still empty and reads as 0, and 0 > 2 is false, so the machine stays in A.
    runner.CheckAutomaticTransition();
    EXPECT_EQ(runner.CurrentState(), a);
    taps->SetValue(3);
    runner.CheckAutomaticTransition();
    // 3 > 2 leads to B. B's own condition, 3 > 0, is true at the same moment but has to wait for
    // the next call.
    EXPECT_EQ(runner.CurrentState(), b) << "one transition per check, though B -> C holds too";
    runner.CheckAutomaticTransition();
    EXPECT_EQ(runner.CurrentState(), c);
}

TEST(ConditionData, ComparesTheWatchedValueWithItsReference) {
    using C = ConditionData<>::Comparison;
    auto watched = MakeAsset<IntScriptableData>(UniqueKey("Watched"));
    auto reference = MakeAsset<IntScriptableData>(UniqueKey("Reference"));
    watched->SetValue(5);
    reference->SetValue(7);
    struct Case {
        bool hasData, compareLocal, hasReference;
        int local;
        // The sign that Compare() has to return; the verdicts for all comparisons are worked out
        // from it.
        int compare;
    };
    // Watched is 5 and the reference 7. A local 5 gives 0, a local 9 gives -1, and the reference
    // gives -1. A missing side also gives -1, whichever side it is.
    const Case cases[] = {
        {false, false, false, 0, -1},                               // nothing watched: -1
        {false, true, true, 9, -1},   {true, false, false, 0, -1},  // nothing to compare with
        {true, true, false, 5, 0},                                  // the local value
        {true, true, true, 9, -1},                                  // local wins when asked for
        {true, false, true, 0, -1},                                 // 5 against the reference's 7
    };
    for (const Case& c : cases) {
        IntConditionData cond;
        cond.m_Data = c.hasData ? watched.get() : nullptr;
        cond.m_compareLocal = c.compareLocal;
        cond.m_ComparedLocal = c.local;
        cond.m_ComparedData = c.hasReference ? reference.get() : nullptr;
        EXPECT_EQ(cond.Compare(), c.compare);
        // Since a missing side compares as -1, Less and NotEqual hold there while Greater and
        // Equals do not. The last entry is a comparison outside the four listed and has to be
        // false whatever the sign.
        const std::pair<C, bool> verdicts[] = {{C::Greater, c.compare > 0},
                                               {C::Less, c.compare < 0},
                                               {C::Equals, c.compare == 0},
                                               {C::NotEqual, c.compare != 0},
                                               {static_cast<C>(9), false}};
        for (const auto& [comparison, holds] : verdicts) {
            cond.m_comparison = comparison;
            EXPECT_EQ(cond.Value(), holds) << static_cast<int>(comparison);
        }
    }

    // An empty asset reads as the default; bools order false before true; strings by bytes.
    auto flag = MakeAsset<BoolScriptableData>(UniqueKey("Flag"));
    BoolConditionData isOn;
    isOn.m_Data = flag.get();
    isOn.m_compareLocal = true;
    isOn.m_ComparedLocal = false;
    // The flag has not been written yet, so false meets false and gives 0. Once it is true, true
    // against false gives 1.
    EXPECT_EQ(isOn.Compare(), 0);
    flag->SetValue(true);
    EXPECT_EQ(isOn.Compare(), 1);
    auto word = MakeAsset<StringScriptableData>(UniqueKey("Word"));
    word->SetValue("apple");
    StringConditionData before;
    before.m_Data = word.get();
    before.m_compareLocal = true;
    before.m_ComparedLocal = "banana";
    EXPECT_EQ(before.Compare(), -1);
    auto speed = MakeAsset<FloatScriptableData>(UniqueKey("Speed"));
    // Every ordered comparison with NaN is false, so code that only tried < and > would call the
    // two equal. The low reference of -1e30 shows that NaN is placed below even very small
    // numbers.
    speed->SetValue(std::nanf(""));
    FloatConditionData nan;
    nan.m_Data = speed.get();
    nan.m_compareLocal = true;
    nan.m_ComparedLocal = -1e30f;
    EXPECT_EQ(nan.Compare(), -1) << "NaN orders before every number";
}

// ---------------------------------------------------------------------------------------------
// Set-up
// ---------------------------------------------------------------------------------------------

struct CountingCondition : IStateMachineTransitionCompare {
    bool Value() const override { return false; }
    void Initialize() override { ++initialized; }
    // Goes up with each Initialize() call, so a repeated set-up would show as 2 where the test
    // expects 1.
    int initialized = 0;
};

TEST(StateMachineRunner, InitialisesTheStatesOfTransitionsOnceAndTheirConditions) {
    Graph g;
    State* lonely = g.Add("Lonely");  // starting state, in no transition
    State* a = g.Add("A");
    State* b = g.Add("B");
    auto condition = std::make_shared<CountingCondition>();
    g.Link(a, b, Mode::Automatic).transitionConditions = {condition};
    // A and B now appear in two transitions each, which gives the set-up and States() duplicates
    // to deal with.
    g.Link(b, a, Mode::Manual);
    g.machine->_startingState = lonely;
    {
        StateMachineRunner runner(*g.machine);
        EXPECT_EQ(condition->initialized, 1);
        // The cast relies on Graph putting a StateProbe first among the behaviours of each state
        // it adds.
        auto probeOf = [](State* s) {
            return static_cast<test::StateProbe*>(s->stateBehaviours[0].get());
        };
        EXPECT_EQ(probeOf(a)->Runner(), &runner);
        EXPECT_EQ(probeOf(b)->Runner(), &runner);
        EXPECT_EQ(probeOf(lonely)->Runner(), nullptr) << "in no transition: not initialised";
        // Lonely is entered although it was never initialised, so its probe reports no runner.
        EXPECT_EQ(g.journal, (Journal{"enter Lonely (no runner)"}));
        // Only links that leave the current state count. B -> A is Manual but does not start at
        // Lonely.
        EXPECT_TRUE(runner.GetAvailableManualTransitions().empty());
    }
    // Read after the block has destroyed the runner; a pointer kept by the probe would dangle
    // here.
    EXPECT_EQ(static_cast<test::StateProbe*>(a->stateBehaviours[0].get())->Runner(), nullptr)
        << "a gone runner is forgotten";
    const std::vector<IStateBehaviour*> states = g.machine->States();
    // The ends of the transitions come first, in the order met and without repeats, and the
    // starting state follows. That is why Lonely is last although it was added first.
    EXPECT_EQ(states, (std::vector<IStateBehaviour*>{a, b, lonely}));
}

// A request made while a state is being entered runs at once, against the transitions of the
// state being left; the outer entry then completes and its state becomes current.
TEST(StateMachineRunner, ARequestFromInsideAnEnterNotificationRunsNested) {
    Graph g;
    State* a = g.Add("A");
    State* b = g.Add("B");
    State* c = g.Add("C");
    g.Link(a, b, Mode::Manual);
    g.Link(a, c, Mode::Manual);
    g.machine->_startingState = a;
    StateMachineRunner runner(*g.machine);
    // B has no link to C at all. The nested request is granted only because the current state is
    // still A while B is being entered.
    static_cast<test::StateProbe*>(b->stateBehaviours[0].get())->onEnter = [&] {
        runner.StartTransition(c);
    };
    g.journal.clear();
    runner.StartTransition(b);
    // The outer request gives the first two entries and the nested one the last two. A is
    // therefore left twice, and both entries see A as current.
    EXPECT_EQ(g.journal, (Journal{"exit A (current A)", "enter B (current A)", "exit A (current A)",
                                  "enter C (current A)"}));
    // The nested request sets C first; the outer one finishes later and overwrites it with B.
    EXPECT_EQ(runner.CurrentState(), b);
}

// ---------------------------------------------------------------------------------------------
// Behaviours
// ---------------------------------------------------------------------------------------------

TEST(StateBehaviours, BroadcastAndNest) {
    const std::string stateName = UniqueKey("Playing");
    auto playing = MakeAsset<State>(stateName);
    auto inner = MakeAsset<State>(UniqueKey("Inner"));
    auto fadeIn = MakeAsset<ScriptableEvent<>>(UniqueKey("FadeIn"));
    Journal journal;
    inner->stateBehaviours.push_back(std::make_shared<test::StateProbe>(journal));
    auto events = std::make_shared<EventStateBehaviour>();
    events->_name = "Fade";
    events->onEnter = fadeIn.get();
    auto nested = std::make_shared<NestedState>();
    nested->state = inner.get();
    // The trailing null has to be skipped when the state is entered and left.
    playing->stateBehaviours = {std::make_shared<BasicStateBehaviour>(), events, nested, nullptr};
    EXPECT_EQ(nested->Name(), "Nested" + std::string(inner->Name()));
    EXPECT_EQ(events->Name(), "Fade");

    test::Seen<std::string> entered, left;
    // The key is built from the state's name, "On" + name + "Enter", and the value sent with it is
    // that same name.
    EventProvider<std::string>::RegisterEvent("On" + stateName + "Enter", entered.Handler());
    EventProvider<std::string>::RegisterEvent("On" + stateName + "Exit", left.Handler());
    test::Count fades;
    fadeIn->OnInvoked().Subscribe(fades.Handler());

    // The state is driven directly, with no machine or runner behind it, which is why the inner
    // probe writes "(no runner)".
    playing->OnEnterState(nullptr);
    playing->OnExitState(nullptr);
    EXPECT_EQ(entered.values, (std::vector<std::string>{stateName}));
    EXPECT_EQ(left.values, (std::vector<std::string>{stateName}));
    EXPECT_EQ(fades.calls, 1) << "onExit is not set";
    EXPECT_EQ(journal, (Journal{"enter " + std::string(inner->Name()) + " (no runner)",
                                "exit " + std::string(inner->Name()) + " (no runner)"}))
        << "the nested state's behaviours run with the nested state as parent";

    // A state that nests itself is refused, not recursed into for ever.
    auto loop = std::make_shared<NestedState>();
    loop->state = playing.get();
    // Playing now leads back to itself through this entry. The counts above are checked before it
    // is added, since another entry could add to them.
    playing->stateBehaviours.push_back(loop);
    LogCapture log;
    playing->OnEnterState(nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "nests itself"));
}

// ---------------------------------------------------------------------------------------------
// The manager component
// ---------------------------------------------------------------------------------------------

TEST(StateMachineManager, MakesItsRunnerAtTheFirstFrameAndTakesItAlong) {
    Graph g;
    State* menu = g.Add("Menu");
    State* play = g.Add("Play");
    auto taps = MakeAsset<IntScriptableData>(UniqueKey("Taps"));
    g.Link(menu, play, Mode::Automatic).transitionConditions = {
        IntCondition(taps.get(), ConditionData<>::Comparison::Greater, 0)};
    g.Link(play, menu, Mode::Manual);
    g.machine->_startingState = menu;
    LogCapture log;
    {
        Engine engine;
        GameObject* go = GameObject::Create("Flow");
        auto* manager = go->AddComponent<StateMachineManager>();
        // Setting the description after AddComponent is early enough, because the manager does not
        // use it to build a runner until the first frame.
        manager->description = g.machine.get();
        // Menu -> Play is Automatic, so a live runner would refuse this request with an error. The
        // final count of 0 errors thus also proves that it never reached one.
        g.machine->StartTransition(play);  // no runner yet: ignored, silently
        EXPECT_EQ(manager->Runner(), nullptr);
        // The first frame builds the runner and enters Menu. The asset is empty and reads as 0,
        // and 0 > 0 is false, so the machine stays there.
        engine.RunFrame(1.0 / 60.0);
        ASSERT_NE(manager->Runner(), nullptr);
        EXPECT_EQ(g.machine->Runner(), manager->Runner());
        EXPECT_EQ(manager->Runner()->CurrentState(), menu);
        taps->SetValue(1);
        engine.RunFrame(1.0 / 60.0);
        EXPECT_EQ(manager->Runner()->CurrentState(), play) << "checked every frame";
        g.machine->StartTransition(menu);
        // Has to be checked before another frame runs: taps is still 1, so the next automatic
        // check would go to Play again.
        EXPECT_EQ(manager->Runner()->CurrentState(), menu);
        // The object is gone only after the next frame, and the manager pointer must not be used
        // from then on.
        Destroy(go);
        engine.RunFrame(1.0 / 60.0);
        EXPECT_EQ(g.machine->Runner(), nullptr) << "the description forgets a dead runner";
        g.machine->StartTransition(play);  // ignored again, and no dangling runner
    }
    // Checked outside the block so that errors logged while the engine shuts down are counted too.
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST(StateMachineManager, WithoutADescriptionOrAStartingStateThereIsNoRunner) {
    // No starting state is set, which is the condition that keeps the second manager from getting
    // a runner.
    auto machine = MakeAsset<StateMachineDescription>(UniqueKey("Broken"));
    LogCapture log;
    Engine engine;
    auto* inert = GameObject::Create("Inert")->AddComponent<StateMachineManager>();
    auto* broken = GameObject::Create("Broken")->AddComponent<StateMachineManager>();
    broken->description = machine.get();
    engine.RunFrame(1.0 / 60.0);
    // A second frame shows that the error is reported once and not on each frame.
    engine.RunFrame(1.0 / 60.0);
    EXPECT_EQ(inert->Runner(), nullptr);
    EXPECT_EQ(broken->Runner(), nullptr);
    // One error for two managers: the one without a description stays silent. The check also
    // guards the index below.
    ASSERT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_EQ(log.Records()[0].message,
              "The State Machine \"" + std::string(machine->Name()) + "\" needs a starting state.");
}

}  // namespace
}  // namespace em
