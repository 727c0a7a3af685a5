#pragma once

namespace em {

/// Registers the audio components for content (SoundPlayer).
void RegisterAudioTypes();

}  // namespace em
