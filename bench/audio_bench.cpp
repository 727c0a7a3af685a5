// The mixer's cost on the audio thread and its heap use, and the start-up cost of making the
// game's sounds. Prints its figures; no pass or fail.
//
//   build/release/bench/audio_bench
//
// Allocations are counted by replacing the global operator new in this program only.

#include <chrono>
#include <cstdio>
#include <vector>

#include "platform/audio/mixer.h"
#include "platform/audio/sound_bank.h"
#include "platform/audio/sound_recipes.h"

#include "measure/counting_new.h"

namespace {

constexpr int kRate = 48000;
constexpr int kBlock = 512;  // what the SDL device asks for at a time
constexpr int kBlocks = 4000;

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

}  // namespace

int main() {
    using Clock = std::chrono::steady_clock;

    const auto s0 = Clock::now();
    em::SoundBank bank(kRate);
    const auto s1 = Clock::now();
    size_t samples = 0;
    for (std::string_view name : bank.Names())
        samples += bank.Find(name)->samples.size();
    std::printf("synthesizing %zu sounds (%.2f s of audio): %.1f ms\n", bank.Names().size(),
                static_cast<double>(samples) / kRate, 1e3 * Seconds(s0, s1));

    // Every voice busy: a new sound every other block, each of the bank's sounds in turn, so
    // voices are stolen all the time (the worst case of a shaft full of breaking blocks).
    em::Mixer mixer(kRate);
    std::vector<float> buffer(2 * kBlock);
    const std::vector<std::string_view> names = bank.Names();
    for (int i = 0; i < em::Mixer::kVoices; ++i)
        mixer.Play(*bank.Find(names[i % names.size()]), 0.8f, 1.0f, 0.0f);
    mixer.Mix(buffer.data(), kBlock);  // warm-up

    const long long before = em::measure::Allocations();
    const auto t0 = Clock::now();
    int busiest = 0;
    for (int b = 0; b < kBlocks; ++b) {
        if (b % 2 == 0) {
            for (int k = 0; k < 3; ++k)
                mixer.Play(*bank.Find(names[(b + k) % names.size()]), 0.7f, 1.05f, -0.3f);
        }
        mixer.Mix(buffer.data(), kBlock);
        busiest = std::max(busiest, mixer.ActiveVoices());
    }
    const auto t1 = Clock::now();
    const long long allocations = em::measure::Allocations() - before;

    const double perBlock = Seconds(t0, t1) / kBlocks;
    const double budget = static_cast<double>(kBlock) / kRate;
    std::printf(
        "mix of %d frames with up to %d voices: %.1f us per block (%.2f%% of its %.1f ms "
        "of real time)\n",
        kBlock, busiest, 1e6 * perBlock, 100.0 * perBlock / budget, 1e3 * budget);
    std::printf("heap allocations in %d Play + Mix rounds: %lld\n", kBlocks, allocations);
    return 0;
}
