#pragma once
// The audio output: a device of the operating system that pulls sound from a Mixer on its own
// thread. Only window runs open one (headless runs, tests and bots never do).

#include <memory>
#include <string>

namespace em {

class Mixer;

class AudioDevice {
  public:
    /// Stops the device's thread; the mixer is not read after this returns.
    virtual ~AudioDevice() = default;
    /// Frames per second the device plays (the mixer's rate: SDL converts if the hardware
    /// differs).
    virtual int SampleRate() const = 0;
    /// Frames the device asks for at a time (its latency is about twice this).
    virtual int BufferFrames() const = 0;
};

/// Opens the default output through SDL and starts pulling from `mixer` (not owned; must
/// outlive the device). nullptr, with the reason in `error`, when there is no audio output
/// (a machine without sound, SDL_AUDIODRIVER=dummy); the game then runs silent.
std::unique_ptr<AudioDevice> OpenAudioDevice(Mixer& mixer, std::string* error);

}  // namespace em
