#include "platform/audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/audio/sound_clip.h"

namespace em {

float SoftLimit(float x) {
    const float a = std::abs(x);
    if (a <= Mixer::kKnee) return x;
    // Above the knee the excess is squeezed by tanh into the room left below the ceiling: the
    // slope is 1 at the knee (no kink to hear) and the curve never passes the ceiling, however
    // many voices add up.
    constexpr float room = Mixer::kCeiling - Mixer::kKnee;
    const float limited = Mixer::kKnee + room * std::tanh((a - Mixer::kKnee) / room);
    return std::copysign(limited, x);
}

Mixer::Mixer(int sampleRate) : sampleRate_(sampleRate > 0 ? sampleRate : 48000) {}

bool Mixer::Play(const SoundClip& clip, float gain, float pitch, float pan) {
    if (clip.samples.empty() || clip.sampleRate <= 0 || !(gain > 0.0f) || !(pitch > 0.0f))
        return false;
    const uint32_t head = head_.load(std::memory_order_relaxed);
    const uint32_t tail = tail_.load(std::memory_order_acquire);
    if (head - tail >= kQueue) return false;
    Request& r = queue_[head % kQueue];
    r.clip = &clip;
    r.gain = std::min(gain, 1.0f);
    r.pitch = std::clamp(pitch, 0.125f, 8.0f);
    r.pan = std::isfinite(pan) ? std::clamp(pan, -1.0f, 1.0f) : 0.0f;
    head_.store(head + 1, std::memory_order_release);
    return true;
}

void Mixer::SetMasterVolume(float volume) {
    master_.store(std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f,
                  std::memory_order_relaxed);
}

void Mixer::Start(const Request& r) {
    // A free voice, or else the one closest to its end (the least missed when cut).
    Voice* chosen = nullptr;
    double leastLeft = 0.0;
    for (Voice& v : voices_) {
        if (!v.clip) {
            chosen = &v;
            break;
        }
        const double left = (v.clip->samples.size() - v.position) / v.step;
        if (!chosen || left < leastLeft) {
            chosen = &v;
            leastLeft = left;
        }
    }
    const SoundClip& clip = *r.clip;
    // Constant-power pan: the sound is as loud in the middle as at either side.
    const float angle = (r.pan + 1.0f) * 0.25f * std::numbers::pi_v<float>;
    const float gain = r.gain * std::clamp(clip.volume, 0.0f, 1.0f);
    chosen->clip = &clip;
    chosen->position = 0.0;
    chosen->step = r.pitch * static_cast<double>(clip.sampleRate) / sampleRate_;
    chosen->left = gain * std::cos(angle) * std::numbers::sqrt2_v<float>;
    chosen->right = gain * std::sin(angle) * std::numbers::sqrt2_v<float>;
}

void Mixer::Mix(float* out, int frames) {
    if (!out || frames <= 0) return;
    // Take the waiting requests.
    const uint32_t head = head_.load(std::memory_order_acquire);
    uint32_t tail = tail_.load(std::memory_order_relaxed);
    for (; tail != head; ++tail)
        Start(queue_[tail % kQueue]);
    tail_.store(tail, std::memory_order_release);

    std::fill(out, out + 2 * static_cast<size_t>(frames), 0.0f);
    int active = 0;
    for (Voice& v : voices_) {
        if (!v.clip) continue;
        const std::vector<float>& s = v.clip->samples;
        const double last = static_cast<double>(s.size() - 1);
        for (int f = 0; f < frames; ++f) {
            if (v.position > last) {
                v.clip = nullptr;
                break;
            }
            // Linear interpolation between neighbours: pitch changes without stepping.
            const size_t i = static_cast<size_t>(v.position);
            const float frac = static_cast<float>(v.position - static_cast<double>(i));
            const float next = i + 1 < s.size() ? s[i + 1] : 0.0f;
            const float x = s[i] + (next - s[i]) * frac;
            out[2 * f] += x * v.left;
            out[2 * f + 1] += x * v.right;
            v.position += v.step;
        }
        if (v.clip && v.position > last) v.clip = nullptr;
        if (v.clip) ++active;
    }
    active_.store(active, std::memory_order_relaxed);

    // Master gain, gliding from the last block's to the wanted one across this block.
    const float target =
        muted_.load(std::memory_order_relaxed) ? 0.0f : master_.load(std::memory_order_relaxed);
    const float from = appliedGain_;
    const float stepGain = (target - from) / static_cast<float>(frames);
    for (int f = 0; f < frames; ++f) {
        const float g = from + stepGain * static_cast<float>(f + 1);
        out[2 * f] = SoftLimit(out[2 * f] * g);
        out[2 * f + 1] = SoftLimit(out[2 * f + 1] * g);
    }
    appliedGain_ = target;
}

}  // namespace em
