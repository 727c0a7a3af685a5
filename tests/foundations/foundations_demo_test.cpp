#include "foundations/foundations_demo.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "foundations/blackboard.h"
#include "foundations/content_fixture.h"
#include "foundations/data_accessor.h"
#include "platform/core/trace.h"
#include "platform/engine/engine.h"
#include "platform/render/renderers.h"

namespace em {
namespace {

// The "note" lines of a trace as "Object: note".
std::vector<std::string> Notes(const std::vector<std::string>& trace) {
    std::vector<std::string> notes;
    for (const std::string& line : trace) {
        const Json j = Json::parse(line);
        if (j.value("event", "") == "foundations")
            notes.push_back(j["object"].get<std::string>() + ": " + j["note"].get<std::string>());
    }
    return notes;
}

test::ContentFolder* DemoFolder(test::ContentFolder& folder) {
    folder.CopyFromSource("content/templates", "templates");
    folder.CopyFromSource("content/scenes", "scenes");
    // Every template loads at start, and the game's templates link the game's data assets.
    folder.CopyFromSource("content/data", "data");
    folder.Write("project.json", R"({"scenes": ["scenes/foundations_demo.json"]})");
    return &folder;
}

// The shipped demo scene with its assets: the state graph moves on a data value (the score
// passing 2) and on a callback (a timer asking for Won), and the listeners see it all.
TEST(FoundationsDemo, TheStateGraphFollowsADataValueAndACallback) {
    test::ContentFolder folder;
    LoadResult content = DemoFolder(folder)->Load();
    ASSERT_TRUE(content.Ok()) << content.FormatErrors();
    std::vector<std::string> trace;
    {
        Engine engine;
        SceneManager scenes(*content.database);
        InitialiseDataBank();
        Trace::BeginCapture();
        ASSERT_TRUE(scenes.LoadSceneNow("FoundationsDemo"));
        for (int frame = 0; frame < 4 * 60; ++frame)
            engine.RunFrame(1.0 / 60.0);
        trace = Trace::EndCapture();

        auto* score = engine.ActiveScene().Find("ScoreLabel")->GetComponent<TextLabel>();
        auto* state = engine.ActiveScene().Find("StateLabel")->GetComponent<TextLabel>();
        EXPECT_EQ(score->text, "Score 6");
        EXPECT_EQ(state->text, "DemoWon");
        EXPECT_FALSE(engine.ActiveScene().Find("MenuLamp")->ActiveSelf());
        EXPECT_FALSE(engine.ActiveScene().Find("PlayingLamp")->ActiveSelf());
        EXPECT_TRUE(engine.ActiveScene().Find("WonLamp")->ActiveSelf());
    }
    std::vector<std::string> notes = Notes(trace);
    // Score 6 and the request for Won come due in the same frame, in either order.
    std::erase(notes, "ScoreLabel: Score 6");
    EXPECT_EQ(notes, (std::vector<std::string>{
                         "ScoreLabel: Score 0",
                         "Entered: DemoMenu",
                         "ScoreLabel: Score 1",
                         "ScoreLabel: Score 2",
                         "ScoreLabel: Score 3",
                         "Left: DemoMenu",
                         "Entered: DemoPlaying",
                         "Started: the run started",
                         "ScoreLabel: Score 4",
                         "ScoreLabel: Score 5",
                         "TransitionWatch: Playing to Won, on request",
                         "Left: DemoPlaying",
                         "Entered: DemoWon",
                     }));
}

// Data assets may go before the scene that uses them (a program that drops its content first):
// the manager, the listeners and the links then leave without touching the dead assets.
TEST(FoundationsDemo, TheSceneCanOutliveItsContent) {
    test::ContentFolder folder;
    std::optional<LoadResult> content(DemoFolder(folder)->Load());
    ASSERT_TRUE(content->Ok()) << content->FormatErrors();
    Engine engine;
    {
        SceneManager scenes(*content->database);
        ASSERT_TRUE(scenes.LoadSceneNow("FoundationsDemo"));
        for (int frame = 0; frame < 2 * 60; ++frame)
            engine.RunFrame(1.0 / 60.0);
    }
    content.reset();  // the assets die here; the scene's objects die with the engine
    IntDataAccessor("DemoScore").SetValue(100);  // no mirror left behind to call
}

}  // namespace
}  // namespace em
