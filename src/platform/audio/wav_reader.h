#pragma once
// Reads WAV files (RIFF PCM 8, 16, 24 or 32 bit, or 32-bit float; mono or stereo) into a
// mono clip at the mixer's rate, for sounds that replace a synthesized recipe.

#include <filesystem>
#include <string>

#include "platform/audio/sound_clip.h"

namespace em {

/// Decodes `file` into out.samples (stereo mixed down, resampled to `sampleRate`) and sets
/// out.sampleRate; leaves the name, volume and pitch variation alone. False, with a message
/// naming the file and what is wrong in `error`, for a missing, truncated or unsupported file.
bool ReadWav(const std::filesystem::path& file, int sampleRate, SoundClip& out, std::string& error);

}  // namespace em
