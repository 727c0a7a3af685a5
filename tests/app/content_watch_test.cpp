// --watch: a changed content file reloads the game from a copy of content/, keeping the save and
// the level number; broken content leaves the last good game running and says what is wrong.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/content_watch.h"
#include "app/game_session.h"
#include "common/file_text.h"
#include "common/shipped_run.h"
#include "economy/money_manager.h"
#include "flow/level_loader.h"
#include "platform/render/render_frame.h"

namespace em {
namespace {

namespace fs = std::filesystem;

// Rewrites a file with a later modification time (file systems with coarse clocks would
// otherwise see no change when two writes fall in one tick).
void Rewrite(const fs::path& p, const std::string& text) {
    const auto before = fs::last_write_time(p);
    std::ofstream(p, std::ios::trunc) << text;
    fs::last_write_time(p, before + std::chrono::seconds(2));
}

class ContentWatchTest : public testing::Test {
  protected:
    void SetUp() override {
        root_ = test::FreshFolder("em-content-watch");
        content_ = root_ / "content";
        fs::copy(fs::path(EM_SOURCE_DIR) / "content", content_, fs::copy_options::recursive);
        app::RunOptions o = test::ShippedRun("Game", root_ / "save");
        o.contentDir = content_;
        o.level = 2;
        std::string error;
        session_ = app::GameSession::Open(o, root_ / "save", &error);
        ASSERT_TRUE(session_) << error;
        Frames(30);
        watch_.emplace(*session_, content_);
    }
    void TearDown() override {
        watch_.reset();
        if (session_) session_->Close();
        session_.reset();
        fs::remove_all(root_);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            session_->Frame();
    }
    // Looks twice, as two polls a quarter second apart would: a change reloads once settled.
    bool Look() { return watch_->Check() || watch_->Check(); }
    bool Has(const std::string& name) {
        return session_->GetEngine().ActiveScene().Find(name) != nullptr;
    }

    fs::path root_, content_;
    std::unique_ptr<app::GameSession> session_;
    std::optional<app::ContentWatch> watch_;
};

TEST_F(ContentWatchTest, AChangedFileReloadsTheGameKeepingTheSaveAndTheLevel) {
    ASSERT_TRUE(MoneyManager::Instance());
    MoneyManager::Instance()->AddMoney(777);
    ASSERT_EQ(LevelLoader::Instance()->GetLevelNumber(), 2);
    EXPECT_FALSE(Look()) << "nothing changed";

    const fs::path scene = content_ / "scenes" / "game.json";
    std::string text = test::FileText(scene);
    const size_t objects = text.find("\"objects\": [");
    ASSERT_NE(objects, std::string::npos);
    text.insert(objects + 12, R"( { "name": "WatchProbe" },)");
    Rewrite(scene, text);
    EXPECT_FALSE(watch_->Check()) << "a change is taken once it has stood still for one look";
    EXPECT_TRUE(watch_->Check());
    EXPECT_TRUE(watch_->Errors().empty());
    Frames(30);

    EXPECT_TRUE(Has("WatchProbe"));
    ASSERT_TRUE(LevelLoader::Instance());
    EXPECT_EQ(LevelLoader::Instance()->GetLevelNumber(), 2);
    ASSERT_TRUE(MoneyManager::Instance());
    EXPECT_EQ(MoneyManager::StoredMoney(), 777);
    EXPECT_TRUE(MoneyManager::Instance()->HasMoney(777));
    EXPECT_FALSE(MoneyManager::Instance()->HasMoney(778));
    EXPECT_FALSE(Look()) << "reloaded once per change";
}

TEST_F(ContentWatchTest, BrokenContentKeepsTheGameRunningAndShowsWhereUntilFixed) {
    struct Case {
        const char* file;
        std::string (*breakIt)(std::string);
        const char* where;  // the JSON path the error names ("" for the whole file)
    };
    const Case cases[] = {
        {"data/Level1_Gates.json",
         [](std::string t) { return t.replace(t.find("true"), 4, "\"yes\""); }, "/isLooped"},
        {"templates/track/gate_pair.json", [](std::string t) { return t.substr(0, t.size() / 2); },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path file = content_ / c.file;
        const std::string good = test::FileText(file);
        GameObject* before = session_->GetEngine().ActiveScene().Find("Flow");
        ASSERT_TRUE(before);

        Rewrite(file, c.breakIt(good));
        EXPECT_FALSE(Look());
        ASSERT_FALSE(watch_->Errors().empty());
        const ContentError& e = watch_->Errors().front();
        EXPECT_EQ(e.file, c.file);
        EXPECT_EQ(e.jsonPath, c.where) << e.ToString();
        // The game runs on, untouched: the same objects, frames go on.
        Frames(10);
        EXPECT_EQ(session_->GetEngine().ActiveScene().Find("Flow"), before);
        RenderFrame frame;
        watch_->AppendErrors(frame, {540, 960});
        std::string shown(frame.textPool);
        EXPECT_NE(shown.find(c.file), std::string::npos) << shown;
        EXPECT_FALSE(Look()) << "the same broken files are not tried again";

        Rewrite(file, good);
        EXPECT_TRUE(Look());
        EXPECT_TRUE(watch_->Errors().empty());
        frame.Clear();
        watch_->AppendErrors(frame, {540, 960});
        EXPECT_TRUE(frame.ui.empty());
        Frames(10);
        EXPECT_EQ(LevelLoader::Instance()->GetLevelNumber(), 2);
    }
}

}  // namespace
}  // namespace em
