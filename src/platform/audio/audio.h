#pragma once
// Sound: synthesized effects, a small mixer and the output device.
//
// ---- Playing (sound.h) ----------------------------------------------------------------------
// Sound::Play(name, volume), Sound::PlayAt(name, world, volume), Sound::PanFor(world)
// Sound::SetMuted / IsMuted / ToggleMute, SetMasterVolume / MasterVolume (preference store)
// SoundPlayer (sound_player.h)  component: plays `sound` on a callback, on enable
//
// ---- The system (audio_system.h) ------------------------------------------------------------
// AudioSystem     one per run: the bank, the mixer, the settings; Current()
// SoundBank       every sound by name: recipes, replaced by content/sounds/<name>.wav
// Mixer           voices -> stereo float frames; lock-free requests, no allocation in Mix
// SoundClip       mono samples with a default volume and pitch variation
//
// ---- Making sounds --------------------------------------------------------------------------
// SynthesizeSound(name, rate, clip), SoundRecipeNames()   (sound_recipes.h)
// ReadWav(file, rate, clip, error)                        (wav_reader.h)
//
// ---- Output (audio_device.h) ----------------------------------------------------------------
// OpenAudioDevice(mixer, error)   SDL output pulling from the mixer (window runs only)
//
// RegisterAudioTypes() (audio_types.h) registers SoundPlayer for content.

#include "platform/audio/audio_device.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/audio_types.h"
#include "platform/audio/mixer.h"
#include "platform/audio/sound.h"
#include "platform/audio/sound_bank.h"
#include "platform/audio/sound_clip.h"
#include "platform/audio/sound_player.h"
#include "platform/audio/sound_recipes.h"
#include "platform/audio/wav_reader.h"
