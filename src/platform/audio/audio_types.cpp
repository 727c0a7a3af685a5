/*
 * Ties the type name "SoundPlayer" used in content to its component class.
 */
#include "platform/audio/audio_types.h"

#include "platform/audio/sound_player.h"
#include "platform/content/reflection.h"

namespace em {

void RegisterAudioTypes() {
    RegisterComponent<SoundPlayer>("SoundPlayer");
}

}  // namespace em
