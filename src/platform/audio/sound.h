#pragma once
// The sound facade for game code: play a sound by name, optionally from a place in the world
// (panned by the side of the screen it is on), and the player's mute and volume.
//
//   Sound::Play("coin");
//   Sound::PlayAt("block_break", block.Position(), 0.8f);
//
// Every sound played writes {"event":"sound","name":...} to the run trace, window or headless,
// so tests and bots see the sounds of a run. Without an AudioSystem (unit tests) sounds are
// only traced.

#include <string_view>

#include <glm/vec3.hpp>

namespace em::Sound {

/// Plays the named sound at `volume` (0..1) in the middle. False for an unknown name.
bool Play(std::string_view name, float volume = 1.0f);
/// Plays it panned towards the side of the screen where `world` appears.
bool PlayAt(std::string_view name, const glm::vec3& world, float volume = 1.0f);
/// The pan of a world point, -0.8 (left edge) .. 0.8 (right edge): sounds never come from one
/// ear alone. 0 without a main camera or behind it.
float PanFor(const glm::vec3& world);

/// Mute switch and master volume (0..1), kept in the preference store.
void SetMuted(bool muted);
bool IsMuted();
void ToggleMute();
void SetMasterVolume(float volume);
float MasterVolume();

}  // namespace em::Sound
