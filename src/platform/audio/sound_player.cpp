/*
 * A thin component over the Sound functions: enabling or a content callback leads to Play, then
 * PlaySound, which picks centred or panned output. Play results are dropped, so an unknown name
 * raises no error here.
 */
#include "platform/audio/sound_player.h"

#include "platform/audio/sound.h"
#include "platform/content/reflection.h"
#include "platform/core/game_object.h"

namespace em {

// Content refers to these fields and operations by string, so renaming one breaks the data using
// it.
void SoundPlayer::Reflect(TypeBuilder<SoundPlayer>& t) {
    t.Field("sound", &SoundPlayer::sound)
        .Field("volume", &SoundPlayer::volume)
        .Field("positional", &SoundPlayer::positional)
        .Field("playOnEnable", &SoundPlayer::playOnEnable)
        .Operation("Play", &SoundPlayer::Play)
        .Operation("PlaySound", &SoundPlayer::PlaySound)
        .Operation("ToggleMute", &SoundPlayer::ToggleMute)
        .Operation("SetMuted", &SoundPlayer::SetMuted);
}

void SoundPlayer::Play() {
    PlaySound(sound);
}

void SoundPlayer::PlaySound(std::string name) {
    if (positional) {
        Sound::PlayAt(name, GetTransform().Position(), volume);
    } else {
        Sound::Play(name, volume);
    }
}

void SoundPlayer::ToggleMute() {
    Sound::ToggleMute();
}

// Acts on the shared audio system, so it mutes every sound, not just this component's.
void SoundPlayer::SetMuted(bool muted) {
    Sound::SetMuted(muted);
}

void SoundPlayer::OnEnable() {
    if (playOnEnable) Play();
}

}  // namespace em
