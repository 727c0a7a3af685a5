#pragma once
// The mixer: a fixed set of voices summed into interleaved stereo float frames.
//
// Two threads meet here. The game thread asks for sounds (Play) and sets the master volume and
// mute; the audio thread (the device's callback, or a test) calls Mix. They share only a
// single-producer / single-consumer ring of play requests and a few atomics: neither side ever
// waits for the other, and Mix never allocates, so a busy frame cannot make the sound crackle.
// The clips played must stay alive and unchanged while the mixer may still read them (the
// sound bank keeps them for the mixer's whole life).

#include <array>
#include <atomic>
#include <cstdint>

namespace em {

struct SoundClip;

class Mixer {
  public:
    /// Voices that can sound at once; a new sound past that replaces the one nearest its end.
    static constexpr int kVoices = 24;
    /// Play requests that can wait between two Mix calls; more in one go are dropped.
    static constexpr int kQueue = 64;
    /// Output level that mixing stays linear up to; above it peaks are rounded off smoothly
    /// towards kCeiling, so the sum of loud voices never reaches full scale.
    static constexpr float kKnee = 0.8f;
    /// The loudest sample the mixer writes (just under full scale, -0.09 dB).
    static constexpr float kCeiling = 0.99f;

    /// Frames per second of the output; clips are played at their own rate against it.
    explicit Mixer(int sampleRate = 48000);
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // ---- Game thread ----------------------------------------------------------------------
    /// Queues `clip` at `gain` (0..1, times the clip's own volume), `pitch` (1 = as recorded;
    /// 2 = an octave up and half as long) and `pan` (-1 left .. 1 right). False when the
    /// queue is full or the arguments make no sound.
    bool Play(const SoundClip& clip, float gain, float pitch = 1.0f, float pan = 0.0f);
    /// Master volume 0..1; changes glide over one Mix call, so they never click.
    void SetMasterVolume(float volume);
    float MasterVolume() const { return master_.load(std::memory_order_relaxed); }
    /// Silences the output (voices go on, unheard) or brings it back.
    void SetMuted(bool muted) { muted_.store(muted, std::memory_order_relaxed); }
    bool Muted() const { return muted_.load(std::memory_order_relaxed); }
    /// Voices sounding after the last Mix.
    int ActiveVoices() const { return active_.load(std::memory_order_relaxed); }
    int SampleRate() const { return sampleRate_; }

    // ---- Audio thread ---------------------------------------------------------------------
    /// Writes `frames` stereo frames (2 * frames floats, left then right) into `out`,
    /// replacing what is there. Never allocates, never blocks.
    void Mix(float* out, int frames);

  private:
    struct Request {
        const SoundClip* clip = nullptr;
        float gain = 0.0f;
        float pitch = 1.0f;
        float pan = 0.0f;
    };
    struct Voice {
        const SoundClip* clip = nullptr;
        double position = 0.0;  // in clip samples
        double step = 1.0;      // clip samples per output frame
        float left = 0.0f;      // gains per channel, pan and volume included
        float right = 0.0f;
    };
    void Start(const Request& request);

    int sampleRate_;
    std::array<Request, kQueue> queue_{};
    std::atomic<uint32_t> head_{0};  // written by Play
    std::atomic<uint32_t> tail_{0};  // written by Mix
    std::atomic<float> master_{1.0f};
    std::atomic<bool> muted_{false};
    std::atomic<int> active_{0};
    // Audio thread only.
    std::array<Voice, kVoices> voices_{};
    float appliedGain_ = 1.0f;  // master gain reached at the end of the last Mix
};

/// The mixer's soft limit: x itself up to Mixer::kKnee, then a smooth curve towards
/// Mixer::kCeiling.
float SoftLimit(float x);

}  // namespace em
