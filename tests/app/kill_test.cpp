// A run killed without warning (SIGKILL: a crash, a flat battery) in the middle of saving never
// leaves a broken preferences file: the next start reads the old state or a newer one.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/preference_store.h"

extern char** environ;

namespace em {
namespace {

namespace fs = std::filesystem;

const fs::path kProgram = fs::path(EM_BINARY_DIR) / "epoch-miner";

pid_t Start(const std::vector<std::string>& args) {
    std::vector<std::string> all{kProgram.string()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int result = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    return result == 0 ? pid : -1;
}

TEST(KilledRun, LeavesAPreferencesFileThatLoadsWithTheOldOrANewState) {
    const fs::path save = fs::temp_directory_path() / ("em-kill-" + std::to_string(::getpid()));
    fs::remove_all(save);
    fs::create_directories(save);
    const fs::path file = save / "preferences.json";
    std::ofstream(file) << "{\n  \"MoneyData_Value\": 1000\n}\n";

    // The money demo earns and stores money every second of game time; unpaced, that is a
    // save every few milliseconds. Seeded, so a failure can be repeated.
    std::mt19937 random(20261224);
    std::uniform_int_distribution<int> millis(30, 400);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const pid_t pid = Start({"--headless", "--scene", "MoneyDemo", "--save-dir", save.string(),
                                 "--frames", "5184000"});
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(millis(random)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status)) << "the run ended before it was killed";

        LogCapture capture;
        PreferenceStore store(file);
        EXPECT_EQ(capture.Count(LogLevel::Warning), 0u);
        EXPECT_TRUE(store.TryGetInt("MoneyData_Value").has_value());
        for (const auto& entry : fs::directory_iterator(save))
            EXPECT_EQ(entry.path().filename().string().find(".damaged-"), std::string::npos)
                << entry.path();
    }
    fs::remove_all(save);
}

}  // namespace
}  // namespace em
