#pragma once
// SoundPlayer: plays a named sound when something calls it, for content wiring: a button's
// onClick, a gate's callback list, an animation event, or its own enabling.
//
//   { "type": "SoundPlayer", "sound": "coin", "volume": 0.8, "positional": true }
//   ... "onClick": [ { "target": { "ref": "Button" }, "call": "Play" } ]

#include <string>

#include "platform/core/component.h"

namespace em {

template <class T>
class TypeBuilder;

class SoundPlayer : public Component {
  public:
    static void Reflect(TypeBuilder<SoundPlayer>& t);

    /// The sound's name ("coin", "ui_tap", or a WAV's name under content/sounds).
    std::string sound;
    /// 0..1.
    float volume = 1.0f;
    /// Pans by where this object is on screen instead of playing in the middle.
    bool positional = false;
    /// Plays each time the component is enabled.
    bool playOnEnable = false;

    /// Plays `sound`.
    void Play();
    /// Plays another sound by name (for callback lists that pass one).
    void PlaySound(std::string name);
    /// The player's mute switch (a settings button).
    void ToggleMute();
    void SetMuted(bool muted);

    void OnEnable() override;
};

}  // namespace em
