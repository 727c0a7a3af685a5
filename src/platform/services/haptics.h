#pragma once
// Haptics: short vibrations on game events (a gate passed, a block mined, a level won). Every
// call writes a "haptic" record into the run trace, so headless runs and tests see what a
// player would have felt, and then hands the kind to the device hook, which the window layer
// may set (SDL rumble); by default there is none and nothing vibrates.
//
// Process-wide, main thread only, like the trace.

#include <cstdint>
#include <functional>
#include <string_view>

namespace em {

/// The strengths the game asks for, lightest first; Success is the pattern of a level won.
enum class HapticKind : uint8_t { Light, Medium, Heavy, Success };

/// "light", "medium", "heavy", "success": the spelling in the trace.
std::string_view ToString(HapticKind kind);

namespace Haptics {
/// A light tap (a coin picked up).
void Light();
/// A medium tap (a gate passed).
void Medium();
/// A heavy thud (a hit, a block broken).
void Heavy();
/// The level-complete pattern.
void Success();
/// Traces and plays `kind`; the four calls above forward here.
void Play(HapticKind kind);

/// The player's switch (on by default): while off, pulses are still traced (with "off": true)
/// but never reach the device.
void SetEnabled(bool enabled);
/// Whether pulses reach the device.
bool Enabled();

/// Called with every kind played, after its trace record. Empty (the default) plays nothing;
/// setting replaces the previous hook. The hook must not call back into Haptics.
void SetDeviceHook(std::function<void(HapticKind)> hook);
}  // namespace Haptics

}  // namespace em
