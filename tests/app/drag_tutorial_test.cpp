// The first level's steering lesson in the shipped scene, played headless: the hand drags by
// itself over the road while nobody drags, the player's first drag fades it away for good
// (stored, so a replay does not teach again), and later levels never show it.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/drag_tutorial.h"
#include "common/game_driver.h"
#include "common/save_folder.h"
#include "common/trace_events.h"
#include "platform/core/trace.h"
#include "platform/ui/canvas_group.h"

namespace em {
namespace {

namespace fs = std::filesystem;
using test::Events;

constexpr const char* kHint = "/TutorialCanvas/DragHint";
constexpr const char* kHand = "/TutorialCanvas/DragHint/Hand";

fs::path SaveWith(const std::string& name, const std::string& preferences) {
    const fs::path save = test::FreshFolder(name);
    std::ofstream(save / "preferences.json") << preferences;
    return save;
}

nlohmann::json StoredPreferences(const fs::path& save) {
    std::ifstream in(save / "preferences.json");
    return nlohmann::json::parse(in, nullptr, false);
}

// Starts the run from the menu with a tap: a press and a release on the same spot, no drag.
void TapToStart(test::GameDriver& game) {
    game.Press(0.5f, 0.6f);
    game.Frames(1);
    game.Release(0.5f, 0.6f);
    game.Frames(1);
}

float HandX(test::GameDriver& game) {
    return game.Find(kHand)->GetComponent<RectTransform>()->anchoredPosition.x;
}

std::vector<std::string> Whats(const std::vector<std::string>& trace) {
    std::vector<std::string> out;
    for (const nlohmann::json& j : Events(trace, "drag_tutorial"))
        out.push_back(j["what"]);
    return out;
}

// The lesson's trace of a run of the shipped game over `save` that `play` plays from the menu.
std::vector<std::string> LessonOf(const fs::path& save,
                                  const std::function<void(test::GameDriver&)>& play) {
    Trace::BeginCapture();
    test::GameDriver game(save);
    if (game.Ok() && game.Ready())
        play(game);
    else
        ADD_FAILURE() << "the game did not start";
    return Whats(Trace::EndCapture());
}

// Runs `frames` frames, the lesson never showing.
void NeverShown(test::GameDriver& game, int frames) {
    for (int i = 0; i < frames; ++i) {
        game.Frames(1);
        ASSERT_FALSE(game.Visible(kHint)) << "frame " << i;
    }
}

// Starts the run with a tap and plays on for a second and a half without the lesson showing.
void StartWithoutALesson(test::GameDriver& game) {
    TapToStart(game);
    ASSERT_EQ(game.State(), "InGame");
    NeverShown(game, 90);
}

TEST(DragTutorial, TheHandDragsUntilTheFirstDragThenGoesForGood) {
    const fs::path save = test::SaveAt("em_drag_lesson", 0, 0);
    const std::vector<std::string> lesson = LessonOf(save, [](test::GameDriver& game) {
        EXPECT_FALSE(game.Visible(kHint)) << "the menu has its own prompt";
        TapToStart(game);
        ASSERT_EQ(game.State(), "InGame");
        game.Frames(12);
        EXPECT_FALSE(game.Visible(kHint)) << "the menu fades out first";
        ASSERT_TRUE(game.FramesUntil([&] { return game.Visible(kHint); }, 30));
        EXPECT_NEAR(HandX(game), 0.0f, 1.0f) << "the lesson starts with the hand at rest";
        game.Frames(25);  // the fade in
        EXPECT_GT(game.Find(kHint)->GetComponent<CanvasGroup>()->alpha, 0.95f);
        // Nobody touches the screen: the hand sweeps to both sides of its place and back.
        float lowest = 1e9f, highest = -1e9f;
        for (int i = 0; i < 120; ++i) {
            game.Frames(1);
            lowest = std::min(lowest, HandX(game));
            highest = std::max(highest, HandX(game));
        }
        EXPECT_LT(lowest, -150.0f);
        EXPECT_GT(highest, 150.0f);
        EXPECT_TRUE(game.Visible(kHint)) << "still teaching";

        // Holding the finger still is not yet a drag; moving it sideways is.
        game.Press(0.5f);
        game.Frames(10);
        EXPECT_TRUE(game.Visible(kHint));
        game.MoveTo(0.58f);
        game.Frames(1);
        EXPECT_TRUE(game.Gone(kHint)) << "faded away within a third of a second";
        game.Release(0.58f);

        // It does not come back in the run, whatever the finger does next.
        for (int round = 0; round < 3; ++round) {
            game.Press(0.5f);
            game.Frames(20);
            game.MoveTo(0.3f);
            game.Frames(20);
            game.Release(0.3f);
            game.Frames(20);
            EXPECT_FALSE(game.Visible(kHint));
        }
    });
    EXPECT_EQ(lesson, (std::vector<std::string>{"shown", "taught"}));
    const nlohmann::json stored = StoredPreferences(save);
    ASSERT_TRUE(stored.is_object());
    EXPECT_EQ(stored.value(DragTutorial::kDraggedKey, 0), 1) << stored.dump();
    EXPECT_EQ(stored.value("CurrentLevelID", -1), 0) << "the rest of the save is as it was";
    fs::remove_all(save);
}

// Runs in which the hand has nothing to teach, or stops teaching: what the lesson did and the
// flag it left (none: nothing learnt).
TEST(DragTutorial, RunsThatTeachNothingOrStopTeaching) {
    const std::string levelOne = "{\"CurrentLevelID\": 0, \"MoneyData_Value\": 0}\n";
    struct Case {
        const char* what;
        std::string preferences;
        std::function<void(test::GameDriver&)> play;
        std::vector<std::string> lesson;
        std::optional<int> flag;
    };
    const Case cases[] = {
        // A player who starts the run with a press and drags on at once has nothing to learn:
        // the lesson waits for the menu to fade and never shows.
        {"a drag straight from the menu's press",
         levelOne,
         [](test::GameDriver& game) {
             game.Press(0.5f, 0.6f);
             game.Frames(3);
             ASSERT_EQ(game.State(), "InGame");
             game.MoveTo(0.6f, 0.6f);
             NeverShown(game, 60);
         },
         {"taught"},
         1},
        // The lesson steps aside while steering means nothing (here a loss, as no one steers)
        // and does not stay over the end screen.
        {"a run that stops without a drag",
         levelOne,
         [](test::GameDriver& game) {
             TapToStart(game);
             ASSERT_TRUE(game.FramesUntil([&] { return game.State() != "InGame"; }, 60 * 60))
                 << "a run with no drag reaches a mining gate or the end";
             EXPECT_TRUE(game.Gone(kHint));
         },
         {"shown", "paused"},
         std::nullopt},
        // Later levels never show it, nor does level 1 to a player who has dragged.
        {"level 2", "{\"CurrentLevelID\": 1}\n", StartWithoutALesson, {}, std::nullopt},
        {"level 1 again, after a drag",
         "{\"CurrentLevelID\": 0, \"Tutorial_Dragged\": 1}\n",
         StartWithoutALesson,
         {},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path save = SaveWith("em_drag_lesson_runs", c.preferences);
        EXPECT_EQ(LessonOf(save, c.play), c.lesson);
        const nlohmann::json stored = StoredPreferences(save);
        ASSERT_TRUE(stored.is_object());
        if (c.flag) {
            EXPECT_EQ(stored.value(DragTutorial::kDraggedKey, 0), *c.flag) << stored.dump();
        } else {
            EXPECT_FALSE(stored.contains(DragTutorial::kDraggedKey)) << stored.dump();
        }
        fs::remove_all(save);
    }
}

// An old save, or one whose lesson flag was damaged, teaches again and says why; the first
// drag then stores a good flag.
TEST(DragTutorial, ADamagedFlagTeachesAgain) {
    const fs::path save =
        SaveWith("em_drag_lesson_bad", "{\"CurrentLevelID\": 0, \"Tutorial_Dragged\": \"yes\"}\n");
    {
        test::GameDriver game(save);
        ASSERT_TRUE(game.Ok());
        ASSERT_TRUE(game.Ready());
        TapToStart(game);
        game.Frames(45);
        EXPECT_TRUE(game.Visible(kHint));
        game.Press(0.5f);
        game.Frames(2);
        game.MoveTo(0.4f);
        game.Frames(2);
        EXPECT_TRUE(game.Gone(kHint));
    }
    EXPECT_EQ(StoredPreferences(save).value(DragTutorial::kDraggedKey, 0), 1);
    fs::remove_all(save);
}

}  // namespace
}  // namespace em
