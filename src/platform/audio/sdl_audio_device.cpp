// The SDL half of the audio output; built with the window library, the only code that sees SDL.
#include <SDL.h>

#include "platform/audio/audio_device.h"
#include "platform/audio/mixer.h"

namespace em {

namespace {

// 512 frames at 48 kHz is about 11 ms a buffer: short enough that a coin sounds with its
// picture, long enough that software mixing on a busy machine does not underrun.
constexpr int kBufferFrames = 512;

class SdlAudioDevice final : public AudioDevice {
  public:
    SdlAudioDevice(SDL_AudioDeviceID device, int rate, int frames)
        : device_(device), rate_(rate), frames_(frames) {}
    ~SdlAudioDevice() override {
        SDL_CloseAudioDevice(device_);  // waits for a running callback to return
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    int SampleRate() const override { return rate_; }
    int BufferFrames() const override { return frames_; }

  private:
    SDL_AudioDeviceID device_;
    int rate_;
    int frames_;
};

// Runs on SDL's audio thread: hands the buffer to the mixer, which neither locks nor allocates.
void Pull(void* user, Uint8* stream, int bytes) {
    auto* mixer = static_cast<Mixer*>(user);
    mixer->Mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
}

}  // namespace

std::unique_ptr<AudioDevice> OpenAudioDevice(Mixer& mixer, std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    SDL_AudioSpec want{};
    want.freq = mixer.SampleRate();
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = kBufferFrames;
    want.callback = Pull;
    want.userdata = &mixer;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts rate and format behind the callback if it must, so the
    // mixer always writes float stereo at its own rate.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        if (error) *error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    SDL_PauseAudioDevice(device, 0);
    return std::make_unique<SdlAudioDevice>(device, have.freq, have.samples);
}

}  // namespace em
