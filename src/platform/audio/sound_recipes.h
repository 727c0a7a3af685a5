#pragma once
// The game's sounds, made by code at start-up: short recipes of oscillators, noise and
// envelopes. No sound files are needed; a WAV under content/sounds can replace any of them by
// name (sound_bank.h).

#include <span>
#include <string_view>

#include "platform/audio/sound_clip.h"

namespace em {

/// The recipe names: coin, gem, gate_good, gate_bad, mine_hit, block_break, level_up,
/// explosion, win, fail, ui_tap.
std::span<const std::string_view> SoundRecipeNames();

/// Builds the named sound at `sampleRate` into `out` (name, samples, default volume and pitch
/// variation). False, leaving `out` alone, for an unknown name. The same name and rate always
/// give the same samples (the noise is seeded).
bool SynthesizeSound(std::string_view name, int sampleRate, SoundClip& out);

}  // namespace em
