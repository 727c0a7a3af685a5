/*
 * Runs a LevelLoader against a small in-memory catalogue and a player rig, and checks what a load
 * changes and in which order. A level number passes from the preference store through the bank to
 * a sub-level, whose template is instantiated under the loader; the new level's starting year then
 * reaches the player as units. The number exists in three places, the preference, the published
 * asset and the labels, and several tests pin down when these may differ. A replaced level lingers
 * until the frame ends, so counts of live levels skip dying objects or follow a frame.
 */
#include "flow/level_loader.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/core/time.h"
#include "platform/core/trace.h"
#include "platform/ui/text.h"
#include "player/player_rig.h"

namespace em {
namespace {

// A catalogue of one chapter with two sub-levels, each a level template (a Level at the root and
// a track below it) with a starting year of its own, and a loader with two labels.
class LevelLoaderTest : public ::testing::Test {
  public:
    void SetUp() override {
        levelID = test::MakeAsset<IntScriptableData>(test::UniqueKey("LevelID"));
        bank = test::MakeAsset<LevelsBank>(test::UniqueKey("Levels"));
        chapter = test::MakeAsset<ChapterData>(test::UniqueKey("Chapter"));
        // The two years tell the sub-levels apart later: a load of the first gives the player 250
        // units, a load of the second 20.
        for (const float year : {250.7f, 20.9f}) {
            years.push_back(test::MakeAsset<FloatScriptableData>(test::UniqueKey("Year")));
            years.back()->SetValue(year);
            subLevels.push_back(test::MakeAsset<LevelData>(test::UniqueKey("Sub")));
            subLevels.back()->levelPrefab = MakeLevelTemplate(years.back().get());
            chapter->subLevels.push_back(subLevels.back().get());
        }
        bank->chapters = {chapter.get()};
    }
    // Runs before the fixture's members are destroyed, so the scene is reset while the assets its
    // components point to still exist.
    void TearDown() override { rig.engine->ResetScene("Done"); }

    // Builds the template as live objects under the rig's holder. They are not children of the
    // loader, so LiveLevels does not count them.
    TemplateRef MakeLevelTemplate(FloatScriptableData* year) {
        const std::string name = "Level" + std::to_string(templates_++);
        GameObject* root = GameObject::Create(name, &rig.holder->GetTransform());
        GameObject* trackObject = GameObject::Create("Track", &root->GetTransform());
        auto* track = trackObject->AddComponent<SplineTrack>();
        track->points = {{0, 0, 0}, {0, 0, 40}};
        auto* level = root->AddComponent<Level>();
        level->levelSpline = track;
        level->startingYear = year;
        return TemplateRef(root, "levels/" + name + ".json");
    }
    /// A loader woken now, with two labels.
    LevelLoader* MakeLoader() {
        GameObject* hud = GameObject::Create("Hud");
        for (int i = 0; i < 2; ++i)
            labels.push_back(
                GameObject::Create("Label", &hud->GetTransform())->AddComponent<Text>());
        GameObject* o = GameObject::Create("Loader");
        // Inactive until the bank, the number asset and the labels are assigned, because waking
        // already reads and publishes the level number.
        o->SetActive(false);
        loader = o->AddComponent<LevelLoader>();
        loader->levelsBank = bank.get();
        loader->levelID = levelID.get();
        for (Text* t : labels)
            loader->_currentLevelTexts.push_back(t);
        o->SetActive(true);
        return loader;
    }
    std::vector<std::string> LabelTexts() const {
        std::vector<std::string> out;
        for (Text* t : labels)
            out.push_back(t->text);
        return out;
    }
    // Destroyed levels stay among the loader's children until the frame ends, so those already
    // marked as dying are left out.
    int LiveLevels() const {
        int n = 0;
        for (Transform* c : loader->GetTransform().Children())
            n += !c->GetGameObject().IsDestroying();
        return n;
    }

    // The members are public because Probe and the case functions reach them through a
    // LevelLoaderTest, which protected access would not allow from a derived test class. The rig
    // is declared first and so is destroyed last.
    test::PlayerRig rig;
    std::unique_ptr<IntScriptableData> levelID;
    std::unique_ptr<LevelsBank> bank;
    std::unique_ptr<ChapterData> chapter;
    std::vector<std::unique_ptr<FloatScriptableData>> years;
    std::vector<std::unique_ptr<LevelData>> subLevels;
    std::vector<Text*> labels;
    LevelLoader* loader = nullptr;
    int templates_ = 0;
};

TEST_F(LevelLoaderTest, WakingRestoresAndPublishesTheLevelNumberAndLoadsNothing) {
    Prefs::SetInt("CurrentLevelID", 4);
    // A value that differs from 60, so the check below proves that waking sets the frame rate.
    Time::SetTargetFrameRate(-1);
    MakeLoader();
    EXPECT_EQ(Time::TargetFrameRate(), 60);
    EXPECT_EQ(levelID->Value(), 4);
    // Labels count from one: stored number 4 reads "Level 5".
    EXPECT_EQ(LabelTexts(), (std::vector<std::string>{"Level 5", "Level 5"}));
    EXPECT_EQ(LiveLevels(), 0);
    EXPECT_EQ(loader->GetLevelNumber(), 4);
}

// What each step of a load has done by the time the player starts, and what comes after.
TEST_F(LevelLoaderTest, LoadLevelReplacesTheLevelThenStartsThePlayerThenTellsAnalytics) {
    Prefs::SetInt("CurrentLevelID", 2);  // level 2 maps to the first sub-level again
    MakeLoader();
    loader->SetLevel();
    Level* first = loader->CurrentLevel();
    ASSERT_NE(first, nullptr);
    // Number 3 maps to the second sub-level, so the load under test has to swap one level for a
    // different one.
    loader->NextLevel();
    ASSERT_EQ(levelID->Value(), 3);

    test::Journal journal;
    // Listens to the player's units, which change when the player starts, and writes a snapshot of
    // the load at that moment into the trace. Its line and the analytics line can then be compared
    // in order.
    struct Probe {
        LevelLoaderTest* test;
        Level* first;
        void On(const int& units) {
            Trace::Write("player init",
                         nlohmann::ordered_json{
                             {"units", units},
                             {"old level active", first->GetGameObject().ActiveInHierarchy()},
                             {"label", test->labels[0]->text},
                             {"state", static_cast<int>(test->subLevels[1]->CurrentState())},
                             {"instance", test->subLevels[1]->LevelInstance() != nullptr}});
        }
    } probe{this, first};
    const auto handler = Handler<int>::Method<&Probe::On>(probe);
    rig.units->OnValueChange().Subscribe(handler);
    Trace::BeginCapture();
    loader->SetLevel();
    const std::vector<std::string> lines = Trace::EndCapture();
    // The probe is a local object, so its handler must be gone before the test returns.
    rig.units->OnValueChange().Unsubscribe(handler);

    std::vector<std::string> events;
    // Keeps the two kinds of line that matter and cuts off what precedes the event name, leaving
    // text that can be compared exactly.
    for (const std::string& line : lines)
        if (line.find("\"player init\"") != std::string::npos ||
            line.find("level_started") != std::string::npos)
            events.push_back(line.substr(line.find("\"event\"")));
    // Exactly two: a second change of units during the load would add another probe line.
    ASSERT_EQ(events.size(), 2u) << ::testing::PrintToString(lines);
    // By the time the player starts, the old level is switched off, the label refreshed, the
    // sub-level's state written and the new instance registered.
    EXPECT_EQ(events[0],
              "\"event\":\"player init\",\"units\":20,\"old level active\":false,"
              "\"label\":\"Level 4\",\"state\":1,\"instance\":true}");
    EXPECT_NE(events[1].find("\"levelId\":3"), std::string::npos) << events[1];
    // Marked for destruction but still a valid object until the next frame, so first may be read
    // here.
    EXPECT_TRUE(first->GetGameObject().IsDestroying());
    rig.Frame();
    EXPECT_EQ(LiveLevels(), 1);
    EXPECT_EQ(rig.follower->track.Get(), loader->CurrentLevel()->levelSpline.Get());
}

// The level announces itself and the player starts itself: a player switched off or gone must
// not be started (a gone one would be called through a dead listener), and a load that starts
// nobody says so.
TEST_F(LevelLoaderTest, OnlyAnEnabledPlayerIsStartedAndALoadWithoutOneSaysSo) {
    MakeLoader();
    const struct {
        const char* name;
        void (*prepare)(test::PlayerRig&);
        bool started;
    } cases[] = {
        {"switched off", [](test::PlayerRig& r) { r.root->SetActive(false); }, false},
        {"switched on again", [](test::PlayerRig& r) { r.root->SetActive(true); }, true},
        {"destroyed",
         [](test::PlayerRig& r) {
             Destroy(r.root);
             // Destruction takes effect at the end of a frame, so one is run before the load.
             r.Frame();
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare(rig);
        // A value no sub-level gives, so an unchanged -1 proves the player was not started. The
        // level number stays 0 throughout, hence 250 when it was.
        rig.units->SetValue(-1);
        LogCapture log;
        loader->SetLevel();
        EXPECT_EQ(rig.units->Value(), c.started ? 250 : -1);
        EXPECT_EQ(log.Contains(LogLevel::Error, "no Player"), !c.started);
        EXPECT_NE(loader->CurrentLevel(), nullptr) << "the level loads all the same";
    }
}

TEST_F(LevelLoaderTest, StartingYearsAreTruncatedTowardZero) {
    // Truncation differs from rounding down below zero: -7.9 gives -7, not -8. NaN becomes 0 and
    // 3e9, beyond the int range, stops at INT_MAX; a plain cast of either would be undefined
    // behaviour.
    const struct {
        float year;
        int units;
    } cases[] = {{20.9f, 20}, {-0.5f, 0},      {250.7f, 250},   {-7.9f, -7},
                 {NAN, 0},    {3e9f, INT_MAX}, {-3e9f, INT_MIN}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.year);
        EXPECT_EQ(Level::StartingUnits(c.year), c.units);
    }
    MakeLoader();
    loader->SetLevel();
    EXPECT_EQ(rig.units->Value(), 250);
    EXPECT_EQ(rig.ShownClone(), 1) << "threshold 100, without the level-up";
}

TEST_F(LevelLoaderTest, NextLevelLeavesTheLabelsAndPreviousLevelRefreshesThem) {
    MakeLoader();
    loader->NextLevel();
    EXPECT_EQ(levelID->Value(), 1);
    EXPECT_EQ(Prefs::GetInt("CurrentLevelID", -9), 1);
    EXPECT_EQ(LabelTexts()[0], "Level 1") << "unchanged until the next load";
    EXPECT_EQ(LiveLevels(), 0) << "loads nothing";
    loader->PreviousLevel();
    // Steps 1 to 0 to -1. The loader does not stop at 0, and the label shows -1 + 1 = 0.
    loader->PreviousLevel();
    EXPECT_EQ(levelID->Value(), -1);
    EXPECT_EQ(LabelTexts()[1], "Level 0");
    loader->SetLevel();
    EXPECT_EQ(bank->GetCurrentSubLevel(), subLevels[0].get()) << "-1 maps to the first";
}

TEST_F(LevelLoaderTest, StoredLevelsAtTheIntLimitsPlayAndMoveOnInsideTheLimits) {
    // The second round's loader is also given the first round's labels, since the list only grows,
    // so label 0 still follows the newest loader.
    for (const int stored : {INT_MAX, INT_MIN}) {
        SCOPED_TRACE(stored);
        Prefs::SetInt("CurrentLevelID", stored);
        LogCapture log;
        MakeLoader();
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "CurrentLevelID"));
        // The replacement number, not the stored one, has to feed the label and the next step;
        // INT_MAX + 1 would overflow.
        const int placed = levelID->Value();
        EXPECT_GE(placed, 0);
        EXPECT_LE(placed, LevelsBank::kMaxLevelID);
        loader->SetLevel();
        EXPECT_EQ(LabelTexts()[0], "Level " + std::to_string(placed + 1));
        // From a number near the limit the next level has to wrap back inside the range, and the
        // stored and published numbers must agree afterwards.
        loader->NextLevel();
        EXPECT_GE(levelID->Value(), 0);
        EXPECT_LE(levelID->Value(), LevelsBank::kMaxLevelID);
        EXPECT_EQ(Prefs::GetInt("CurrentLevelID", -9), levelID->Value());
    }
}

// The forced number picks the sub-level and goes into the preference store, while the published
// asset, the label and the analytics event keep number 0.
TEST_F(LevelLoaderTest, AForcedLevelIsLoadedAndStoredWhileThePublishedNumberStays) {
    MakeLoader();
    loader->forceLoadLevel = true;
    loader->forcedLevelID = 1;
    Trace::BeginCapture();
    loader->SetLevel();
    const std::vector<std::string> lines = Trace::EndCapture();
    EXPECT_EQ(Prefs::GetInt("CurrentLevelID", -9), 1);
    EXPECT_EQ(levelID->Value(), 0);
    EXPECT_EQ(LabelTexts()[0], "Level 1");
    EXPECT_EQ(rig.units->Value(), 20) << "the second sub-level's year";
    bool reported = false;
    for (const std::string& l : lines)
        reported = reported || l.find("\"levelId\":0") != std::string::npos;
    EXPECT_TRUE(reported);
}

TEST_F(LevelLoaderTest, ThreeLoadsLeaveOneLevelAndOneSetOfClones) {
    MakeLoader();
    for (int i = 0; i < 3; ++i) {
        loader->SetLevel();
        loader->NextLevel();
        // The replaced level still exists at this point, and so do the templates under the holder;
        // the lookup must return neither.
        EXPECT_EQ(rig.engine->ActiveScene().FindFirstObjectOfType<Level>(), loader->CurrentLevel())
            << "a lookup in the same frame finds the new level, not the dying one";
    }
    rig.Frame();
    EXPECT_EQ(LiveLevels(), 1);
    // One set is four clones. A start that kept the previous clones would push both counts past
    // four.
    EXPECT_EQ(rig.CloneCount(), 4);
    EXPECT_EQ(rig.player->objectPrefabList.size(), 4u);
}

TEST_F(LevelLoaderTest, AnUnloadableSubLevelIsNamedAndTheLoadedLevelStays) {
    GameObject* bare = GameObject::Create("NotALevel", &rig.holder->GetTransform());
    auto empty = test::MakeAsset<ChapterData>(test::UniqueKey("Empty"));
    const struct {
        const char* name;
        // Plain function pointers, so the lambdas cannot capture and receive the fixture, the bare
        // object and the empty chapter as arguments.
        void (*breakIt)(LevelLoaderTest&, GameObject*, ChapterData*);
        const char* named;
    } cases[] = {
        {"no template",
         [](LevelLoaderTest& t, GameObject*, ChapterData*) {
             t.subLevels[0]->levelPrefab = TemplateRef();
         },
         "no level template"},
        {"a template without a Level",
         [](LevelLoaderTest& t, GameObject* b, ChapterData*) {
             t.subLevels[0]->levelPrefab = TemplateRef(b, "levels/bare.json");
         },
         "levels/bare.json"},
        {"no sub-level",
         [](LevelLoaderTest& t, GameObject*, ChapterData* e) {
             t.bank->chapters = {e};
             t.bank->Init();  // nothing left to loop over either
         },
         "yields no sub-level"},
    };
    MakeLoader();
    // Loads the second sub-level first, because the cases break the first one and the loaded level
    // has to survive the failed attempt.
    loader->LoadLevel(1);
    Level* loaded = loader->CurrentLevel();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The template and the chapter list are put back after each case, followed by Init so that
        // the bank's lookups match the list again.
        const TemplateRef keep = subLevels[0]->levelPrefab;
        c.breakIt(*this, bare, empty.get());
        LogCapture log;
        Trace::BeginCapture();
        loader->LoadLevel(0);
        const std::vector<std::string> lines = Trace::EndCapture();
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.named));
        EXPECT_EQ(loader->CurrentLevel(), loaded);
        EXPECT_TRUE(loaded->GetGameObject().ActiveInHierarchy());
        // A failed load must not be reported as a started level.
        for (const std::string& l : lines)
            EXPECT_EQ(l.find("level_started"), std::string::npos);
        subLevels[0]->levelPrefab = keep;
        bank->chapters = {chapter.get()};
        bank->Init();
    }
    rig.Frame();
    EXPECT_EQ(LiveLevels(), 1);
}

TEST_F(LevelLoaderTest, WithoutACatalogueEveryOperationLogsAndDoesNothing) {
    GameObject* o = GameObject::Create("Loader");
    // The capture starts before AddComponent because the object is active and wakes at once. That
    // first error and one from each of the three calls make the four expected below.
    LogCapture log;
    auto* bare = o->AddComponent<LevelLoader>();
    bare->SetLevel();
    bare->NextLevel();
    bare->PreviousLevel();
    EXPECT_GE(log.Count(LogLevel::Error), 4u);
    EXPECT_EQ(bare->CurrentLevel(), nullptr);
}

}  // namespace
}  // namespace em
