#include "app/audio_output.h"

#include <string>

#include "platform/core/log.h"

namespace em::app {

AudioOutput::~AudioOutput() {
    audio_.SetOutputOpen(false);
    device_.reset();
}

void AudioOutput::Update() {
    // The mixer is muted by --mute and by the stored switch alike.
    if (device_ || tried_ || !watched_ || audio_.GetMixer().Muted()) return;
    tried_ = true;
    std::string error;
    device_ = OpenAudioDevice(audio_.GetMixer(), &error);
    if (device_) {
        audio_.SetOutputOpen(true);
    } else {
        Log::Info("no sound: " + error);
    }
}

}  // namespace em::app
