#pragma once
// AudioSystem: the game's sounds (a SoundBank), the Mixer that plays them, and the player's
// settings (master volume and mute, kept in the preference store). One exists per run, made
// by the game session and current while it lives; the Sound facade (sound.h) reaches it.
// Whether anything is heard depends on an output: a window run opens an audio device that
// pulls from the mixer; headless runs open none, and sounds are only traced.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/mixer.h"
#include "platform/audio/sound_bank.h"
#include "platform/core/current_instance.h"

namespace em {

class AudioSystem {
  public:
    /// Preference keys of the settings: the sound switch (1 on, 0 muted; the settings screen
    /// writes the same key) and the master volume.
    static constexpr const char* kSoundOnKey = "Settings_Sound";
    static constexpr const char* kVolumeKey = "Audio_MasterVolume";

    /// Synthesizes the sounds at `sampleRate` and becomes current.
    explicit AudioSystem(int sampleRate = 48000);
    /// Hands current back to the system that was current before it. An output device must be
    /// closed before this.
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    /// content/sounds/*.wav replacing recipes (see SoundBank); one message per broken file.
    std::vector<std::string> LoadOverrides(const std::filesystem::path& folder);
    /// Reads mute and master volume from the current engine's preference store.
    void LoadSettings();

    /// Says whether an output device pulls from the mixer; without one, Play queues nothing.
    void SetOutputOpen(bool open) { outputOpen_ = open; }
    bool OutputOpen() const { return outputOpen_; }

    /// Plays a sound by name at `volume` (0..1) and `pan` (-1..1), with a pitch varied by the
    /// clip's pitchVariation. False, with one warning per unknown name, when there is no such
    /// sound. Varying the pitch uses a generator of its own, so sounds never change the game's
    /// random numbers.
    bool Play(std::string_view name, float volume = 1.0f, float pan = 0.0f);

    /// Mute and master volume, applied at once and written to the preference store.
    void SetMuted(bool muted);
    /// The stored switch (a run muted by MuteThisRun may still have it off).
    bool Muted() const { return muted_; }
    /// Silences this run whatever the stored switch says (--mute); not stored.
    void MuteThisRun();
    void SetMasterVolume(float volume);
    float MasterVolume() const { return mixer_.MasterVolume(); }

    SoundBank& Bank() { return bank_; }
    Mixer& GetMixer() { return mixer_; }

    /// The newest system that still lives, or nullptr. Systems nest: when one goes, the one
    /// that was current before it is current again.
    static AudioSystem* Current();

  private:
    float NextPitch(float variation);

    SoundBank bank_;
    Mixer mixer_;
    bool outputOpen_ = false;
    bool muted_ = false;
    bool runMuted_ = false;
    uint32_t pitchState_ = 0x9E3779B9u;
    std::vector<std::string> warned_;
    CurrentInstance<AudioSystem> current_{*this};  // last: installed once the rest is built
};

}  // namespace em
