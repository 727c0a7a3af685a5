#pragma once
// A sound ready to mix: mono float samples at the mixer's rate, and how it is played by
// default (its loudness and how much each play varies its pitch, so repeated coins do not
// sound like a machine gun).

#include <string>
#include <vector>

namespace em {

struct SoundClip {
    /// The name games play it by ("coin").
    std::string name;
    /// Samples per second.
    int sampleRate = 48000;
    /// Mono samples, -1..1.
    std::vector<float> samples;
    /// Gain of every play, 0..1, before the caller's volume and the master volume.
    float volume = 1.0f;
    /// Each play picks a pitch factor in [1 - pitchVariation, 1 + pitchVariation].
    float pitchVariation = 0.0f;

    /// Length in seconds.
    float Seconds() const {
        return sampleRate > 0 ? static_cast<float>(samples.size()) / sampleRate : 0.0f;
    }
    /// Largest absolute sample.
    float Peak() const;
};

}  // namespace em
