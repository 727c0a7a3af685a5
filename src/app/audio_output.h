#pragma once
// The run's sound output. A device of the operating system is opened only for a window that
// someone watches with the sound on: headless and screenshot runs, --mute and a stored "Sound
// off" open none (so a machine without a sound card prints nothing either). Switching the sound
// on in the settings during a watched run opens it then.

#include <memory>

#include "platform/audio/audio_device.h"
#include "platform/audio/audio_system.h"

namespace em::app {

class AudioOutput {
  public:
    /// `watched`: a window run that is neither headless nor a screenshot.
    AudioOutput(AudioSystem& audio, bool watched) : audio_(audio), watched_(watched) {}
    /// Closes the device; its thread stops reading the mixer before this returns.
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    /// Once a frame: opens the device when it is wanted and not yet open. A device that cannot
    /// be opened is tried once and the run goes on silent.
    void Update();
    bool Open() const { return device_ != nullptr; }

  private:
    AudioSystem& audio_;
    bool watched_;
    bool tried_ = false;
    std::unique_ptr<AudioDevice> device_;
};

}  // namespace em::app
