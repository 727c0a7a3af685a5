// Which runs open the audio device. SDL's "disk" driver stands in for a sound card: opening the
// device creates its file, so a run that never opens one leaves no file behind.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "common/shipped_layout.h"
#include "common/temp_folder.h"

namespace em {
namespace {

namespace fs = std::filesystem;

enum class Stored { Default, SoundOff };

struct AudioCase {
    const char* name;
    const char* arguments;  // after the save folder and the run's length
    Stored stored;
    bool switchSoundOn;  // the script opens the settings and switches the sound on
    bool opens;
};

void PrintTo(const AudioCase& c, std::ostream* os) {
    *os << c.name;
}

class AudioDeviceOpens : public ::testing::TestWithParam<AudioCase> {};

TEST_P(AudioDeviceOpens, OnlyForAWatchedWindowWithTheSoundOn) {
    const AudioCase& c = GetParam();
    const fs::path dir = test::FreshFolder("em_audio_output");
    const fs::path save = dir / "save";
    fs::create_directories(save);
    if (c.stored == Stored::SoundOff)
        std::ofstream(save / "preferences.json") << R"({ "Settings_Sound": 0 })";
    std::string script;
    if (c.switchSoundOn) {
        test::ShippedLayout layout({270, 480}, dir / "layout");
        const auto settings = layout.Middle("MenuCanvas/SettingsButton");
        const auto sound =
            layout.Middle("Settings/SettingsCanvas/Sound", "Settings/SettingsCanvas");
        ASSERT_TRUE(settings && sound);
        auto tap = [](double t, glm::vec2 at) {
            return nlohmann::json::array(
                {{{"t", t}, {"down", {at.x, at.y}}}, {{"t", t + 0.05}, {"up", {at.x, at.y}}}});
        };
        nlohmann::json events = tap(1.0, *settings);
        for (const auto& e : tap(1.3, *sound))
            events.push_back(e);
        std::ofstream(dir / "taps.json") << nlohmann::json{{"events", events}}.dump();
        // Recorded, so the window steps the game 1/60 s a frame: a slow frame on a busy machine
        // cannot put both halves of a tap in one frame. A small, plain picture keeps the frames
        // quick on software GL.
        script = " --size 270x480 --msaa 0 --no-shadows --input " + (dir / "taps.json").string() +
                 " --record " + (dir / "again.json").string();
    }

    const fs::path device = dir / "device.raw";
    const std::string command =
        "cd " + dir.string() +
        " && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + device.string() +
        " " + EM_BINARY_DIR + "/epoch-miner --save-dir " + save.string() + " --seconds 1.6 " +
        c.arguments + script + " >" + (dir / "out.txt").string() + " 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    EXPECT_EQ(fs::exists(device), c.opens) << command;
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AudioDeviceOpens,
    ::testing::Values(
        AudioCase{"a_watched_window", "", Stored::Default, false, true},
        AudioCase{"headless", "--headless", Stored::Default, false, false},
        AudioCase{"a_screenshot", "--screenshot shot.png --frames 3", Stored::Default, false,
                  false},
        AudioCase{"a_muted_window", "--mute", Stored::Default, false, false},
        AudioCase{"a_window_with_the_sound_off", "", Stored::SoundOff, false, false},
        AudioCase{"sound_switched_on_in_the_settings", "", Stored::SoundOff, true, true},
        AudioCase{"muted_run_with_the_sound_switched_on", "--mute", Stored::SoundOff, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace em
