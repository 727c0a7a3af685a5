/*
 * Loads a small two-state machine and a scene of listeners from a written content folder, then
 * checks when those listeners join and leave the state events. Both tests load the content, build
 * the scene under an engine, run one frame so that the manager makes its runner, and then move the
 * machine by hand through the description. Handler counts on the event keys show who is
 * subscribed, and the Probe label's text shows which wired call ran last.
 */
#include "foundations/state_listeners.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundations/blackboard.h"
#include "foundations/content_fixture.h"
#include "foundations/state_machine_manager.h"
#include "foundations/state_test_util.h"
#include "platform/engine/engine.h"
#include "platform/render/renderers.h"

namespace em {
namespace {

// A machine SlMenu -> SlPlay -> SlMenu (both Manual) and a scene of listeners wired to notes.
void WriteGraph(const test::ContentFolder& folder) {
    const char* state =
        R"({"type": "State", "stateBehaviours": [{"type": "BasicStateBehaviour"}]})";
    // The file name without its extension becomes the asset's name, and the event keys are built
    // from it: SlPlay gives OnSlPlayEnter and OnSlPlayExit. Renaming a file means changing the
    // keys in the tests too.
    folder.Write("data/SlMenu.json", state);
    folder.Write("data/SlPlay.json", state);
    // With both transitions Manual, no frame moves the machine by itself, so every move after the
    // first entry comes from a StartTransition call in a test.
    folder.Write("data/SlFlow.json", R"({"type": "StateMachineDescription",
        "_startingState": {"asset": "SlMenu"},
        "_stateTransitions": [
          {"startState": {"asset": "SlMenu"}, "endState": {"asset": "SlPlay"}, "transitionMode": "Manual"},
          {"startState": {"asset": "SlPlay"}, "endState": {"asset": "SlMenu"}, "transitionMode": "Manual"}]})");
    folder.Write("project.json", R"({"scenes": ["scenes/listeners.json"]})");
    // Calls without an "arg" pass on the state name that the event carries, while Early's call
    // writes the fixed text "early". EnterOnly leaves out its exit list on purpose, as the
    // subscription counts depend on that.
    folder.Write("scenes/listeners.json", R"({"name": "Listeners", "objects": [
      {"name": "Flow", "components": [{"type": "StateMachineManager", "description": {"asset": "SlFlow"}}]},
      {"name": "EnterOnly", "components": [
        {"type": "StateEventListener", "state": {"asset": "SlPlay"},
         "onEnterState": [{"target": {"ref": "/Probe"}, "call": "SetText"}]}]},
      {"name": "Both", "components": [
        {"type": "MultiStateEventListener", "states": [{"asset": "SlMenu"}, {"asset": "SlPlay"}],
         "onEnterState": [{"target": {"ref": "/Probe"}, "call": "SetText"}],
         "onExitState": [{"target": {"ref": "/Probe"}, "call": "SetText"}]}]},
      {"name": "Early", "components": [
        {"type": "StateTransitionListener", "stateMachine": {"asset": "SlFlow"},
         "startState": {"asset": "SlMenu"}, "endState": {"asset": "SlPlay"},
         "onTransition": [{"target": {"ref": "/Probe"}, "call": "SetText", "arg": "early"}]}]},
      {"name": "Probe", "components": [{"type": "TextLabel"}]}
    ]})");
}

// Declared in the tests before the engine and the scene manager, so it is destroyed after them and
// the assets outlive the components that point at them.
struct Loaded {
    explicit Loaded(const test::ContentFolder& folder) : content(folder.Load()) {}
    LoadResult content;
};

// Counts the handlers of one key across all components, so the expected numbers are exact only if
// no earlier test left a handler behind.
size_t Handlers(const std::string& key) {
    return EventProvider<std::string>::Sink(key).HandlerCount();
}

TEST(StateEventListener, SubscribesOnlyTheListsThatHaveWiredCalls) {
    test::ContentFolder folder;
    WriteGraph(folder);
    Loaded loaded(folder);
    ASSERT_TRUE(loaded.content.Ok()) << loaded.content.FormatErrors();
    Engine engine;
    SceneManager scenes(*loaded.content.database);
    ASSERT_TRUE(scenes.LoadSceneNow("Listeners"));
    auto* enterOnly = engine.ActiveScene().Find("EnterOnly")->GetComponent<StateEventListener>();
    std::vector<std::string> exits;
    // Added from code, not wired in the content. It has to stay deaf, because the component
    // decides about subscribing by its wired calls.
    enterOnly->onExitState.AddListener([&](std::string s) { exits.push_back(s); });

    EXPECT_EQ(Handlers("OnSlPlayEnter"), 2u) << "EnterOnly and Both";
    EXPECT_EQ(Handlers("OnSlPlayExit"), 1u) << "EnterOnly's exit list has no wired call";
    // Only Both lists SlMenu among its states.
    EXPECT_EQ(Handlers("OnSlMenuEnter"), 1u);

    // The manager makes its runner in this frame, and the runner enters SlMenu. Requests made on
    // the description before that would be ignored.
    engine.RunFrame(1.0 / 60.0);
    auto* flow =
        dynamic_cast<StateMachineDescription*>(loaded.content.database->FindAsset("SlFlow"));
    auto* play = dynamic_cast<State*>(loaded.content.database->FindAsset("SlPlay"));
    auto* menu = dynamic_cast<State*>(loaded.content.database->FindAsset("SlMenu"));
    flow->StartTransition(play);
    // Going back leaves SlPlay, the very exit that the run-time listener would have heard had its
    // list been subscribed.
    flow->StartTransition(menu);
    EXPECT_TRUE(exits.empty()) << "a run-time listener alone does not subscribe the list";
    auto* probe = engine.ActiveScene().Find("Probe")->GetComponent<TextLabel>();
    // On the way back Both writes twice: "SlPlay" on leaving, then "SlMenu" on entering. The later
    // one stays.
    EXPECT_EQ(probe->text, "SlMenu");

    engine.ActiveScene().Find("Both")->SetActive(false);
    EXPECT_EQ(Handlers("OnSlMenuEnter"), 0u);
    EXPECT_EQ(Handlers("OnSlPlayExit"), 0u);
    engine.ActiveScene().Find("EnterOnly")->SetActive(false);
    // Two handlers were counted at first; Both left above and EnterOnly leaves here.
    EXPECT_EQ(Handlers("OnSlPlayEnter"), 0u);
}

TEST(StateTransitionListener, NeedsARunnerWhenEnabledAndMatchesBothEnds) {
    test::ContentFolder folder;
    WriteGraph(folder);
    Loaded loaded(folder);
    ASSERT_TRUE(loaded.content.Ok()) << loaded.content.FormatErrors();
    const ContentDatabase& db = *loaded.content.database;
    auto* flow = dynamic_cast<StateMachineDescription*>(db.FindAsset("SlFlow"));
    auto* play = dynamic_cast<State*>(db.FindAsset("SlPlay"));
    auto* menu = dynamic_cast<State*>(db.FindAsset("SlMenu"));
    const std::string key = "OnSlFlowTransition";
    {
        // The inner block makes the engine and its scene end before the loaded content does.
        Engine engine;
        SceneManager scenes(db);
        ASSERT_TRUE(scenes.LoadSceneNow("Listeners"));
        GameObject* early = engine.ActiveScene().Find("Early");
        auto* listener = early->GetComponent<StateTransitionListener>();
        int heard = 0;
        // This callback receives the whole transition, so it can look at both ends. It counts only
        // once the component itself is subscribed.
        listener->onTransition.AddTransitionListener([&](const StateTransition& t) {
            EXPECT_EQ(t.startState, menu);
            ++heard;
        });
        engine.RunFrame(1.0 / 60.0);
        // The runner exists by now, but Early was enabled while the scene loaded, before the first
        // frame made it.
        flow->StartTransition(play);
        EXPECT_EQ(heard, 0) << "enabled before the runner existed: not subscribed";
        // Back to SlMenu, since the listener waits for a move that starts there.
        flow->StartTransition(menu);

        early->SetActive(false);
        // Switching off and on repeats the enable step, this time with a runner in place, and that
        // is what subscribes the listener.
        early->SetActive(true);
        EXPECT_EQ(EventProvider<StateTransition>::Sink(key).HandlerCount(), 1u);
        flow->StartTransition(play);  // Menu -> Play: both ends match
        flow->StartTransition(menu);  // Play -> Menu: not this listener's
        EXPECT_EQ(heard, 1);
        EXPECT_EQ(engine.ActiveScene().Find("Probe")->GetComponent<TextLabel>()->text, "SlMenu");

        // The manager goes first; leaving afterwards still unsubscribes.
        Destroy(engine.ActiveScene().Find("Flow"));
        // Destroy is carried out by the frame, not by the call. The runner goes with its manager,
        // so the unsubscribing below has to manage without one.
        engine.RunFrame(1.0 / 60.0);
        EXPECT_EQ(flow->Runner(), nullptr);
        early->SetActive(false);
        EXPECT_EQ(EventProvider<StateTransition>::Sink(key).HandlerCount(), 0u);
    }
}

}  // namespace
}  // namespace em
