/*
 * Turns a sound name into a request to the mixer and keeps the player's mute and volume settings
 * in step with the preference store. Play finds the clip in the bank, varies its pitch and queues
 * it only while an output is open. Two mute flags, one stored and one for this run, are combined
 * whenever the mixer is told.
 */
#include "platform/audio/audio_system.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/core/runtime.h"

namespace em {

// The mixer takes its rate from the bank, so bank_ must stay declared before mixer_.
AudioSystem::AudioSystem(int sampleRate) : bank_(sampleRate), mixer_(bank_.SampleRate()) {}

AudioSystem::~AudioSystem() = default;

AudioSystem* AudioSystem::Current() {
    return CurrentInstance<AudioSystem>::Get();
}

std::vector<std::string> AudioSystem::LoadOverrides(const std::filesystem::path& folder) {
    return bank_.LoadOverrides(folder);
}

void AudioSystem::LoadSettings() {
    if (!Runtime::Exists()) return;
    muted_ = Prefs::GetInt(kSoundOnKey, 1) == 0;
    mixer_.SetMuted(muted_ || runMuted_);
    mixer_.SetMasterVolume(Prefs::GetFloat(kVolumeKey, 1.0f));
}

// Draws from a xorshift generator. With variation 0.1 and u = 0.75, the pitch is 1 + 0.1 * 0.5 =
// 1.05.
float AudioSystem::NextPitch(float variation) {
    if (!(variation > 0.0f)) return 1.0f;
    pitchState_ ^= pitchState_ << 13;
    pitchState_ ^= pitchState_ >> 17;
    pitchState_ ^= pitchState_ << 5;
    const float u = static_cast<float>(pitchState_) / 4294967296.0f;  // [0, 1)
    return 1.0f + variation * (2.0f * u - 1.0f);
}

bool AudioSystem::Play(std::string_view name, float volume, float pan) {
    const SoundClip* clip = bank_.Find(name);
    if (!clip) {
        if (std::find(warned_.begin(), warned_.end(), name) == warned_.end()) {
            warned_.emplace_back(name);
            std::string names;
            for (std::string_view n : bank_.Names())
                names += (names.empty() ? "" : ", ") + std::string(n);
            Log::Warning(fmt::format("no sound '{}' (sounds: {})", name, names));
        }
        return false;
    }
    // Drawn even without an output, so the pitch sequence does not depend on one.
    const float pitch = NextPitch(clip->pitchVariation);
    if (outputOpen_) mixer_.Play(*clip, std::clamp(volume, 0.0f, 1.0f), pitch, pan);
    return true;
}

void AudioSystem::MuteThisRun() {
    runMuted_ = true;
    mixer_.SetMuted(true);
}

void AudioSystem::SetMuted(bool muted) {
    muted_ = muted;
    mixer_.SetMuted(muted_ || runMuted_);
    if (Runtime::Exists()) Prefs::SetInt(kSoundOnKey, muted ? 0 : 1);
}

void AudioSystem::SetMasterVolume(float volume) {
    mixer_.SetMasterVolume(volume);
    // Stores the volume the mixer reports, not the argument.
    if (Runtime::Exists()) Prefs::SetFloat(kVolumeKey, mixer_.MasterVolume());
}

}  // namespace em
