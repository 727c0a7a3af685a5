#include "economy/money_demo.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "app/game_app.h"
#include "economy/economy_types.h"
#include "economy/money_manager.h"
#include "flow/flow_types.h"
#include "foundations/foundations_types.h"
#include "platform/content/content.h"
#include "platform/core/prefs.h"
#include "platform/engine/engine.h"
#include "platform/platform_types.h"
#include "platform/ui/text.h"

namespace em {
namespace {

namespace fs = std::filesystem;

// The shipped demo scene and data assets, in a content folder of their own (the shipped
// project does not list the demo among its scenes).
fs::path DemoContent(const fs::path& root) {
    const fs::path shipped = fs::path(EM_SOURCE_DIR) / "content";
    fs::create_directories(root / "scenes");
    // The shipped data assets link the shipped templates (tools, levels, meshes).
    fs::copy(shipped / "data", root / "data", fs::copy_options::recursive);
    fs::copy(shipped / "templates", root / "templates", fs::copy_options::recursive);
    fs::copy_file(shipped / "scenes/money_demo.json", root / "scenes/money_demo.json");
    std::ofstream(root / "project.json") << R"({"scenes": ["scenes/money_demo.json"]})";
    return root;
}

struct DemoRun {
    int money;
    std::string counter;
};

/// One launch of the demo: `seconds` of play at 60 frames a second, then the engine shuts down
/// (which writes the preference store to `saveDir`).
DemoRun PlayDemo(const fs::path& content, const fs::path& saveDir, double seconds) {
    LoadResult loaded = ContentDatabase::Load(content);
    EXPECT_TRUE(loaded.Ok()) << loaded.FormatErrors();
    if (!loaded.Ok()) return {};
    EngineOptions options;
    options.saveDir = saveDir;
    Engine engine(options);
    SceneManager scenes(*loaded.database);
    EXPECT_TRUE(scenes.LoadSceneNow("MoneyDemo"));
    const int frames = static_cast<int>(seconds * 60.0 + 0.5);
    for (int i = 0; i < frames; ++i)
        engine.RunFrame(1.0 / 60.0);
    const auto* money = AssetRegistry::Find<MoneyData>("Money");
    const auto* label = engine.ActiveScene().Find("Hud/Counter/Value")->GetComponent<Text>();
    return {money ? money->Value() : -1, label ? label->text : "?"};
}

TEST(MoneyDemo, EarnsSpendsAndKeepsTheBalanceAcrossLaunches) {
    app::RegisterGameTypes();  // the shipped data names types of every subsystem
    const fs::path root =
        fs::temp_directory_path() / ("em_money_demo_" + std::to_string(::getpid()));
    fs::remove_all(root);
    const fs::path content = DemoContent(root / "content");
    const fs::path save = root / "save";

    // Three ticks of 250, and the third one spends 400: 750 - 400.
    const DemoRun first = PlayDemo(content, save, 3.5);
    EXPECT_EQ(first.money, 350);
    EXPECT_EQ(first.counter, "350");

    // A fresh launch restores 350 and carries on: one more tick of 250.
    const DemoRun second = PlayDemo(content, save, 1.5);
    EXPECT_EQ(second.money, 600);
    EXPECT_EQ(second.counter, "600");
    fs::remove_all(root);
}

}  // namespace
}  // namespace em
