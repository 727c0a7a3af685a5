#pragma once
// SoundBank: every sound the game can play, by name. Built at start-up from the synthesized
// recipes; a WAV file content/sounds/<name>.wav replaces the recipe of that name (keeping its
// volume and pitch variation) or adds a new sound. Clips never move or change once the bank
// is built, so the mixer can read them from the audio thread.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/sound_clip.h"

namespace em {

class SoundBank {
  public:
    /// Synthesizes every recipe at `sampleRate`.
    explicit SoundBank(int sampleRate = 48000);

    /// Reads every .wav directly in `folder` (a missing folder is fine). Returns one message
    /// per broken file; those names keep their recipe. Call before any sound plays.
    std::vector<std::string> LoadOverrides(const std::filesystem::path& folder);

    /// The clip of that name, or nullptr.
    const SoundClip* Find(std::string_view name) const;
    /// Every name, in the order they were added (recipes first).
    std::vector<std::string_view> Names() const;
    /// Whether that name's clip came from a file.
    bool FromFile(std::string_view name) const;
    int SampleRate() const { return sampleRate_; }

  private:
    struct Entry {
        std::unique_ptr<SoundClip> clip;  // stable address for the mixer
        bool fromFile = false;
    };
    Entry* FindEntry(std::string_view name);
    const Entry* FindEntry(std::string_view name) const;

    int sampleRate_;
    std::vector<Entry> entries_;
};

}  // namespace em
