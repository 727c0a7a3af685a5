/*
 * Builds one entry per recipe, then lets WAV files replace or extend them, and answers lookups by
 * a linear search over names. Each clip sits in its own heap allocation, so the pointers Find
 * returns survive growth of the entry list. LoadOverrides rewrites existing clips in place, which
 * is why it has to run before the mixer reads any.
 */
#include "platform/audio/sound_bank.h"

#include <algorithm>

#include "platform/audio/sound_recipes.h"
#include "platform/audio/wav_reader.h"

namespace em {

SoundBank::SoundBank(int sampleRate) : sampleRate_(sampleRate > 0 ? sampleRate : 48000) {
    for (std::string_view name : SoundRecipeNames()) {
        auto clip = std::make_unique<SoundClip>();
        SynthesizeSound(name, sampleRate_, *clip);
        entries_.push_back({std::move(clip), false});
    }
}

std::vector<std::string> SoundBank::LoadOverrides(const std::filesystem::path& folder) {
    std::vector<std::string> errors;
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) return errors;
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
        if (e.is_regular_file() && e.path().extension() == ".wav") files.push_back(e.path());
    // Directory order is unspecified; sorting keeps added sounds and error messages in the same
    // order on each run.
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path& file : files) {
        const std::string name = file.stem().string();
        Entry* existing = FindEntry(name);
        SoundClip clip;
        clip.name = name;
        // A new name keeps the SoundClip defaults instead: volume 1 and no pitch variation.
        if (existing) {
            clip.volume = existing->clip->volume;
            clip.pitchVariation = existing->clip->pitchVariation;
        }
        std::string error;
        // Reading into a local clip means a failed file leaves the existing entry untouched.
        if (!ReadWav(file, sampleRate_, clip, error)) {
            errors.push_back(std::move(error));
            continue;
        }
        if (existing) {
            *existing->clip = std::move(clip);
            existing->fromFile = true;
        } else {
            entries_.push_back({std::make_unique<SoundClip>(std::move(clip)), true});
        }
    }
    return errors;
}

SoundBank::Entry* SoundBank::FindEntry(std::string_view name) {
    for (Entry& e : entries_)
        if (e.clip->name == name) return &e;
    return nullptr;
}

const SoundBank::Entry* SoundBank::FindEntry(std::string_view name) const {
    return const_cast<SoundBank*>(this)->FindEntry(name);
}

const SoundClip* SoundBank::Find(std::string_view name) const {
    const Entry* e = FindEntry(name);
    return e ? e->clip.get() : nullptr;
}

// The views point into the clips' own name strings, so they must not outlive the bank or be held
// across LoadOverrides.
std::vector<std::string_view> SoundBank::Names() const {
    std::vector<std::string_view> names;
    for (const Entry& e : entries_)
        names.push_back(e.clip->name);
    return names;
}

bool SoundBank::FromFile(std::string_view name) const {
    const Entry* e = FindEntry(name);
    return e && e->fromFile;
}

}  // namespace em
