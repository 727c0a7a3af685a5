/*
 * Drives the audio system from WAV overrides down to the mixer and checks the outcome through
 * captured trace lines, counted warnings, active voices after a mix and values in the preference
 * store. A constructed AudioSystem becomes the current one and hands that place back when
 * destroyed, so the scopes in these tests matter. The Sound:: calls take no system as an argument;
 * their effect is read from the mixer of the system the test has built. Tests that need files or
 * stored settings use a temporary folder of their own and delete it at the end.
 */
#include "platform/audio/audio_system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "common/temp_folder.h"
#include "platform/audio/sound.h"
#include "platform/audio/sound_player.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/core/trace.h"
#include "platform/engine/engine.h"
#include "platform/render/camera.h"
#include "wav_test_support.h"

namespace em {
namespace {

namespace fs = std::filesystem;

// Looks for the event and name keys side by side and in that order, so the count depends on how
// the trace writes its JSON. The closing quote is part of the pattern: "coin" does not match a
// sound called "coins". A line adds at most one to the result.
size_t CountSoundLines(const std::vector<std::string>& lines, const std::string& name) {
    size_t n = 0;
    for (const std::string& l : lines)
        n += l.find("\"event\":\"sound\",\"name\":\"" + name + "\"") != std::string::npos;
    return n;
}

TEST(AudioSystem, AWavInContentReplacesTheRecipeOfItsName) {
    const fs::path dir = test::TempPath("em-sounds-override");
    fs::create_directories(dir);
    // 480 frames at 48000 Hz are 10 ms, and the count expected below is again 480, so the clip
    // must arrive without resampling.
    test::WriteWav(dir / "coin.wav", 1, 1, 16, 48000, std::vector<float>(480, 0.25f));
    test::WriteWav(dir / "horn.wav", 1, 1, 16, 48000, std::vector<float>(96, 0.5f));
    // The temporary stream closes at the end of the statement, so the bytes are on disk before
    // LoadOverrides reads the folder.
    std::ofstream(dir / "gem.wav") << "broken";

    AudioSystem audio;
    // Both values are copied before the overrides load, because afterwards the bank no longer
    // holds the recipe's coin to compare with.
    const float coinVolume = audio.Bank().Find("coin")->volume;
    const size_t gemSamples = audio.Bank().Find("gem")->samples.size();
    const std::vector<std::string> errors = audio.LoadOverrides(dir);
    // Exactly one error for three files: a broken file is reported and does not stop the other two
    // from loading. This has to be an ASSERT because errors[0] is read next.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("gem.wav"), std::string::npos) << errors[0];
    const SoundClip* coin = audio.Bank().Find("coin");
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->samples.size(), 480u);
    EXPECT_EQ(coin->volume, coinVolume) << "the recipe's loudness is kept";
    EXPECT_TRUE(audio.Bank().FromFile("coin"));
    EXPECT_NE(audio.Bank().Find("horn"), nullptr) << "a new name adds a sound";
    EXPECT_EQ(audio.Bank().Find("gem")->samples.size(), gemSamples) << "broken: recipe kept";
    fs::remove_all(dir);
}

TEST(AudioSystem, AnInnerSystemHandsCurrentBackToTheOuterOneWhenItGoes) {
    // Also a precondition: a system left current by an earlier test would make the last check of
    // this test fail.
    EXPECT_EQ(AudioSystem::Current(), nullptr);
    {
        AudioSystem outer;
        {
            AudioSystem inner;
            EXPECT_EQ(AudioSystem::Current(), &inner);
        }
        EXPECT_EQ(AudioSystem::Current(), &outer) << "the outer system is current again";
    }
    EXPECT_EQ(AudioSystem::Current(), nullptr);
}

TEST(AudioSystem, EverySoundPlayedIsTracedAndHeadlessQueuesNothing) {
    // Declared before the audio system, so it is destroyed after it.
    Engine engine;
    AudioSystem audio;
    ASSERT_EQ(AudioSystem::Current(), &audio);
    GameObject* camera = GameObject::Create("Main Camera");
    camera->SetTag("MainCamera");
    camera->AddComponent<Camera>();
    camera->GetTransform().SetPosition({0, 0, -10});
    // Runs before the capture starts, so nothing this frame traces can enter the lines counted
    // below.
    engine.RunFrame(1.0 / 60.0);

    LogCapture log;
    Trace::BeginCapture();
    EXPECT_TRUE(Sound::Play("coin"));
    EXPECT_TRUE(Sound::PlayAt("block_break", {3, 0, 0}));
    // Played twice on purpose: both calls return false, but the log must hold a single warning for
    // the name.
    EXPECT_FALSE(Sound::Play("kazoo"));
    EXPECT_FALSE(Sound::Play("kazoo"));
    const std::vector<std::string> lines = Trace::EndCapture();
    EXPECT_EQ(CountSoundLines(lines, "coin"), 1u);
    EXPECT_EQ(CountSoundLines(lines, "block_break"), 1u);
    EXPECT_EQ(CountSoundLines(lines, "kazoo"), 0u) << "an unknown sound is not played";
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u) << "and told once";

    // No device: nothing waits in the mixer.
    std::vector<float> buffer(2 * 256);
    // Voices are counted only after a Mix, because a play request waits in the mixer's queue until
    // Mix takes it. The buffer holds 2 * 256 floats for 256 stereo frames.
    audio.GetMixer().Mix(buffer.data(), 256);
    EXPECT_EQ(audio.GetMixer().ActiveVoices(), 0);
    // Marks the output as open without a real device; the same Play that left no voice before now
    // leads to one.
    audio.SetOutputOpen(true);
    Sound::Play("coin");
    audio.GetMixer().Mix(buffer.data(), 256);
    EXPECT_EQ(audio.GetMixer().ActiveVoices(), 1);

    // Panning follows the side of the screen (the camera looks along +z: +x is to the right).
    EXPECT_GT(Sound::PanFor({3, 0, 0}), 0.1f);
    // The left side mirrors the right: the sign of the pan gives the side, negative for left.
    EXPECT_LT(Sound::PanFor({-3, 0, 0}), -0.1f);
    EXPECT_NEAR(Sound::PanFor({0, 0, 5}), 0.0f, 1e-4f);
    // The camera stands at z = -10 and looks along +z, so z = -20 lies 10 units behind it. The pan
    // is then exactly 0, although x = 3 gave more than 0.1 in front.
    EXPECT_EQ(Sound::PanFor({3, 0, -20}), 0.0f) << "behind the camera";
    EXPECT_LE(Sound::PanFor({500, 0, 0}), 0.8f);
}

TEST(AudioSystem, MuteAndVolumeAreKeptInThePreferenceStore) {
    const fs::path dir = test::TempPath("em-audio-prefs");
    // Clears what an interrupted earlier run may have left, since a stored mute would break the
    // first check.
    fs::remove_all(dir);
    {
        Engine engine({.seed = 1, .saveDir = dir});
        AudioSystem audio;
        audio.LoadSettings();
        EXPECT_FALSE(Sound::IsMuted());
        Sound::ToggleMute();
        Sound::SetMasterVolume(0.4f);
        EXPECT_TRUE(audio.GetMixer().Muted());
        engine.RunFrame(1.0 / 60.0);
    }
    {
        // The first engine and audio system are gone by now, so the muted state and the 0.4 volume
        // can only come from the folder both engines share.
        Engine engine({.seed = 1, .saveDir = dir});
        AudioSystem audio;
        audio.LoadSettings();
        EXPECT_TRUE(Sound::IsMuted());
        EXPECT_FLOAT_EQ(Sound::MasterVolume(), 0.4f);
        // A settings button wired to a SoundPlayer.
        auto* player = GameObject::Create("Settings")->AddComponent<SoundPlayer>();
        player->ToggleMute();
        EXPECT_FALSE(Sound::IsMuted());
        EXPECT_EQ(Prefs::GetInt(AudioSystem::kSoundOnKey), 1);
        // --mute silences the run and leaves the stored switch alone.
        audio.MuteThisRun();
        // Two states are kept apart here: the user's switch, which IsMuted reports and the store
        // holds, and the mute for this run, which keeps the mixer silent whatever the switch says.
        Sound::SetMuted(false);
        EXPECT_TRUE(audio.GetMixer().Muted());
        EXPECT_FALSE(Sound::IsMuted());
        EXPECT_EQ(Prefs::GetInt(AudioSystem::kSoundOnKey), 1);
    }
    fs::remove_all(dir);
}

TEST(SoundPlayer, PlaysItsSoundWhenCalledAndOnEnable) {
    Engine engine;
    // This test builds no AudioSystem: the trace lines are written without one.
    Trace::BeginCapture();
    GameObject* button = GameObject::Create("Button");
    auto* player = button->AddComponent<SoundPlayer>();
    player->sound = "ui_tap";
    player->Play();
    // Plays the named sound instead of the component's own one; ui_tap is still counted once.
    player->PlaySound("win");
    GameObject* gate = GameObject::Create("Gate");
    // Switched off before the component is added, so that sound and playOnEnable are set by the
    // time SetActive(true) enables it.
    gate->SetActive(false);
    auto* chime = gate->AddComponent<SoundPlayer>();
    chime->sound = "gate_good";
    chime->playOnEnable = true;
    gate->SetActive(true);
    engine.RunFrame(1.0 / 60.0);
    const std::vector<std::string> lines = Trace::EndCapture();
    EXPECT_EQ(CountSoundLines(lines, "ui_tap"), 1u);
    EXPECT_EQ(CountSoundLines(lines, "win"), 1u);
    EXPECT_EQ(CountSoundLines(lines, "gate_good"), 1u);
}

}  // namespace
}  // namespace em
