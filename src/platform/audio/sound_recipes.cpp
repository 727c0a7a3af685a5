#include "platform/audio/sound_recipes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace em {

float SoundClip::Peak() const {
    float peak = 0.0f;
    for (float s : samples)
        peak = std::max(peak, std::abs(s));
    return peak;
}

namespace {

constexpr float kTau = 2.0f * std::numbers::pi_v<float>;

// -------------------------------------------------------------------------------------------
// Building blocks
// -------------------------------------------------------------------------------------------

// A small deterministic noise source (xorshift32), so every start makes the same sounds.
class Noise {
  public:
    explicit Noise(uint32_t seed) : state_(seed ? seed : 1u) {}
    float Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<float>(state_) / 2147483648.0f - 1.0f;
    }

  private:
    uint32_t state_;
};

// Writes into a buffer of a fixed length; each layer adds to what is there.
class Canvas {
  public:
    Canvas(int rate, float seconds)
        : rate_(rate), samples_(static_cast<size_t>(std::max(1.0f, seconds * rate))) {}

    float Rate() const { return static_cast<float>(rate_); }
    size_t Size() const { return samples_.size(); }

    // A tone from `start` for `length` seconds whose frequency glides from f0 to f1
    // (exponentially, as pitch is heard), with an attack and an exponential decay.
    // `harmonics` adds the 2nd and 3rd partials for a brighter, bell-like colour.
    void Tone(float start, float length, float f0, float f1, float gain, float attack, float decay,
              float harmonics = 0.0f, bool square = false) {
        const size_t first = static_cast<size_t>(start * rate_);
        const size_t count = static_cast<size_t>(length * rate_);
        double phase = 0.0;
        for (size_t i = 0; i < count && first + i < samples_.size(); ++i) {
            const float t = static_cast<float>(i) / rate_;
            const float u = length > 0.0f ? t / length : 1.0f;
            const float f = f0 * std::pow(f1 / f0, u);
            phase += f / rate_;
            const float p = static_cast<float>(phase - std::floor(phase));
            float wave = square ? (p < 0.5f ? 1.0f : -1.0f) * 0.6f : std::sin(kTau * p);
            if (harmonics > 0.0f)
                wave += harmonics *
                        (0.5f * std::sin(2.0f * kTau * p) + 0.25f * std::sin(3.0f * kTau * p));
            samples_[first + i] += gain * Envelope(t, length, attack, decay) * wave;
        }
    }

    // Noise through a one-pole low-pass: `brightness` 0..1 from dull rumble to hiss; the
    // cutoff may fall over the length (brightness to brightnessEnd).
    void Hiss(float start, float length, float gain, float attack, float decay, float brightness,
              float brightnessEnd, uint32_t seed) {
        Noise noise(seed);
        const size_t first = static_cast<size_t>(start * rate_);
        const size_t count = static_cast<size_t>(length * rate_);
        float low = 0.0f;
        for (size_t i = 0; i < count && first + i < samples_.size(); ++i) {
            const float t = static_cast<float>(i) / rate_;
            const float u = length > 0.0f ? t / length : 1.0f;
            const float b = brightness + (brightnessEnd - brightness) * u;
            low += b * b * (noise.Next() - low);
            samples_[first + i] += gain * Envelope(t, length, attack, decay) * low * 1.8f;
        }
    }

    // Scales the whole sound so its loudest sample is `peak`.
    SoundClip Finish(std::string_view name, float peak, float volume, float pitchVariation) {
        SoundClip clip;
        clip.name = std::string(name);
        clip.sampleRate = rate_;
        // A 3 ms fade at both ends keeps the mixer from clicking on the first and last sample;
        // it comes before the scaling so a sharp attack still reaches the asked peak.
        const size_t n = samples_.size();
        const size_t fade = std::min(n / 2, static_cast<size_t>(0.003f * rate_));
        for (size_t i = 0; i < fade; ++i) {
            const float g = static_cast<float>(i) / fade;
            samples_[i] *= g;
            samples_[n - 1 - i] *= g;
        }
        float loudest = 0.0f;
        for (float s : samples_)
            loudest = std::max(loudest, std::abs(s));
        const float scale = loudest > 0.0f ? peak / loudest : 0.0f;
        for (float& s : samples_)
            s *= scale;
        clip.samples = std::move(samples_);
        clip.volume = volume;
        clip.pitchVariation = pitchVariation;
        return clip;
    }

  private:
    // Linear attack over `attack` seconds, then an exponential fall that reaches about 1/1000
    // (-60 dB) after `decay` seconds, cut to 0 at the end of the length.
    static float Envelope(float t, float length, float attack, float decay) {
        if (t >= length) return 0.0f;
        const float rise = attack > 0.0f ? std::min(1.0f, t / attack) : 1.0f;
        const float after = std::max(0.0f, t - attack);
        const float fall = decay > 0.0f ? std::exp(-6.9f * after / decay) : 1.0f;
        return rise * fall;
    }

    int rate_;
    std::vector<float> samples_;
};

// -------------------------------------------------------------------------------------------
// Recipes
// -------------------------------------------------------------------------------------------

// Two bright pings a fifth apart: a small coin landing in the counter.
SoundClip Coin(int rate) {
    Canvas c(rate, 0.28f);
    c.Tone(0.0f, 0.10f, 1568.0f, 1568.0f, 0.6f, 0.002f, 0.09f, 0.6f);
    c.Tone(0.05f, 0.23f, 2349.0f, 2349.0f, 0.7f, 0.002f, 0.22f, 0.5f);
    return c.Finish("coin", 0.8f, 0.55f, 0.06f);
}

// A rising glassy arpeggio with a shimmer of hiss: picking up a gem.
SoundClip Gem(int rate) {
    Canvas c(rate, 0.45f);
    const float notes[] = {1318.5f, 1661.2f, 1975.5f, 2637.0f};
    for (int i = 0; i < 4; ++i)
        c.Tone(0.045f * i, 0.3f, notes[i], notes[i] * 1.01f, 0.5f, 0.003f, 0.25f, 0.8f);
    c.Hiss(0.0f, 0.25f, 0.08f, 0.01f, 0.2f, 0.9f, 0.9f, 7);
    return c.Finish("gem", 0.8f, 0.6f, 0.05f);
}

// A major triad struck together and ringing: a gate that adds units.
SoundClip GateGood(int rate) {
    Canvas c(rate, 0.7f);
    for (float f : {784.0f, 987.8f, 1174.7f})
        c.Tone(0.0f, 0.7f, f, f, 0.5f, 0.005f, 0.6f, 0.4f);
    c.Tone(0.08f, 0.6f, 1568.0f, 1568.0f, 0.3f, 0.005f, 0.45f, 0.2f);
    return c.Finish("gate_good", 0.8f, 0.7f, 0.02f);
}

// A low square buzz falling in pitch: a gate that takes units away.
SoundClip GateBad(int rate) {
    Canvas c(rate, 0.45f);
    c.Tone(0.0f, 0.45f, 196.0f, 130.8f, 0.6f, 0.005f, 0.5f, 0.0f, true);
    c.Tone(0.0f, 0.45f, 207.7f, 138.6f, 0.4f, 0.005f, 0.5f, 0.0f, true);  // beats: a growl
    return c.Finish("gate_bad", 0.75f, 0.6f, 0.03f);
}

// A pitch-dropping sine kick under a short burst of dull noise: the tool hitting rock.
SoundClip MineHit(int rate) {
    Canvas c(rate, 0.25f);
    c.Tone(0.0f, 0.22f, 160.0f, 55.0f, 1.0f, 0.001f, 0.16f);
    c.Hiss(0.0f, 0.08f, 0.6f, 0.001f, 0.06f, 0.45f, 0.15f, 11);
    return c.Finish("mine_hit", 0.9f, 0.8f, 0.1f);
}

// A crack of bright noise over a thud and a few falling grains: a block breaking apart.
SoundClip BlockBreak(int rate) {
    Canvas c(rate, 0.6f);
    c.Hiss(0.0f, 0.35f, 0.9f, 0.001f, 0.3f, 0.8f, 0.3f, 23);
    c.Tone(0.0f, 0.25f, 120.0f, 50.0f, 0.7f, 0.001f, 0.2f);
    for (int i = 0; i < 4; ++i)
        c.Hiss(0.12f + 0.07f * i, 0.06f, 0.3f, 0.001f, 0.05f, 0.7f, 0.6f, 31u + i);
    return c.Finish("block_break", 0.85f, 0.75f, 0.08f);
}

// A rising sweep with a bright tail: the runner's tool evolves.
SoundClip LevelUp(int rate) {
    Canvas c(rate, 0.9f);
    c.Tone(0.0f, 0.55f, 330.0f, 1320.0f, 0.6f, 0.02f, 0.8f, 0.5f);
    c.Tone(0.05f, 0.5f, 495.0f, 1980.0f, 0.35f, 0.02f, 0.8f, 0.3f);
    c.Tone(0.5f, 0.4f, 1760.0f, 1760.0f, 0.4f, 0.005f, 0.35f, 0.6f);
    c.Hiss(0.0f, 0.6f, 0.06f, 0.3f, 0.4f, 0.5f, 0.95f, 41);
    return c.Finish("level_up", 0.8f, 0.7f, 0.0f);
}

// A long rumble of falling noise over a deep drop: too few units, the blocks blow up.
SoundClip Explosion(int rate) {
    Canvas c(rate, 1.2f);
    c.Hiss(0.0f, 1.2f, 1.0f, 0.003f, 1.0f, 0.7f, 0.08f, 53);
    c.Tone(0.0f, 0.8f, 90.0f, 30.0f, 0.8f, 0.002f, 0.7f);
    return c.Finish("explosion", 0.9f, 0.85f, 0.06f);
}

// Four rising notes of a major chord and a held top note: the level is won.
SoundClip Win(int rate) {
    Canvas c(rate, 1.3f);
    const float notes[] = {523.3f, 659.3f, 784.0f, 1046.5f};
    for (int i = 0; i < 4; ++i) {
        const float len = i == 3 ? 0.9f : 0.25f;
        c.Tone(0.13f * i, len, notes[i], notes[i], 0.5f, 0.005f, len * 0.9f, 0.5f);
    }
    c.Tone(0.39f, 0.9f, 1318.5f, 1318.5f, 0.25f, 0.01f, 0.8f, 0.3f);
    return c.Finish("win", 0.8f, 0.75f, 0.0f);
}

// Three notes stepping down to a low held one: the level is lost.
SoundClip Fail(int rate) {
    Canvas c(rate, 1.2f);
    const float notes[] = {392.0f, 370.0f, 349.2f, 261.6f};
    for (int i = 0; i < 4; ++i) {
        const float len = i == 3 ? 0.75f : 0.22f;
        c.Tone(0.18f * i, len, notes[i], i == 3 ? notes[i] * 0.97f : notes[i], 0.5f, 0.01f, len,
               0.3f, i == 3);
    }
    return c.Finish("fail", 0.75f, 0.7f, 0.0f);
}

// A very short soft click with a tiny pitch: a button press.
SoundClip UiTap(int rate) {
    Canvas c(rate, 0.06f);
    c.Tone(0.0f, 0.05f, 1200.0f, 800.0f, 0.8f, 0.001f, 0.03f);
    c.Hiss(0.0f, 0.01f, 0.3f, 0.0005f, 0.008f, 0.9f, 0.9f, 61);
    return c.Finish("ui_tap", 0.7f, 0.5f, 0.05f);
}

struct Recipe {
    std::string_view name;
    SoundClip (*make)(int rate);
};

constexpr std::array<Recipe, 11> kRecipes = {{
    {"coin", Coin},
    {"gem", Gem},
    {"gate_good", GateGood},
    {"gate_bad", GateBad},
    {"mine_hit", MineHit},
    {"block_break", BlockBreak},
    {"level_up", LevelUp},
    {"explosion", Explosion},
    {"win", Win},
    {"fail", Fail},
    {"ui_tap", UiTap},
}};

constexpr std::array<std::string_view, kRecipes.size()> kNames = [] {
    std::array<std::string_view, kRecipes.size()> names{};
    for (size_t i = 0; i < kRecipes.size(); ++i)
        names[i] = kRecipes[i].name;
    return names;
}();

}  // namespace

std::span<const std::string_view> SoundRecipeNames() {
    return kNames;
}

bool SynthesizeSound(std::string_view name, int sampleRate, SoundClip& out) {
    if (sampleRate <= 0) return false;
    for (const Recipe& r : kRecipes) {
        if (r.name == name) {
            out = r.make(sampleRate);
            return true;
        }
    }
    return false;
}

}  // namespace em
