// Cost of the tween core per frame and its heap use in steady state; also the per-frame cost of
// sampling a long track path, which every follower pays once a frame.
//
// Allocations are counted by replacing the global operator new in this program only.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/spline/spline_path.h"
#include "platform/tween/tween.h"

#include "measure/counting_new.h"

namespace {

constexpr int kTweens = 10'000;
constexpr float kFrame = 1.0f / 60.0f;

// 10,000 float tweens that never end, each writing into its own float as a float tween wrapper
// would. mixed: every easing, both loop types and per-loop delays interleaved (the branchy worst
// case); otherwise all OutQuad restarts, the engine's own overhead.
void StartRunning(em::TweenEngine& engine, std::vector<float>& values, bool mixed) {
    values.assign(kTweens, 0.0f);
    engine.Reserve(kTweens);
    for (int i = 0; i < kTweens; ++i) {
        float* out = &values[static_cast<size_t>(i)];
        const em::TweenHandle h = engine.Start(0.5f + 0.001f * static_cast<float>(i % 1000),
                                               [out](float p) { *out = p; });
        h.SetLoops(-1, mixed && i % 2 ? em::LoopType::Yoyo : em::LoopType::Restart);
        if (mixed) {
            h.SetEase(static_cast<em::Ease>(i % em::kEaseCount))
                .SetDelay(0.1f * static_cast<float>(i % 5), i % 3 == 0);
        }
    }
}

// 10,000 short tweens, each starting its replacement when it completes: the pool is recycled
// every few frames, as pickups and UI pops do during a level.
struct Churn {
    em::TweenEngine engine;
    std::vector<float> values = std::vector<float>(kTweens, 0.0f);

    void StartOne(int i) {
        float* out = &values[static_cast<size_t>(i)];
        engine.Start(0.05f + 0.0001f * static_cast<float>(i % 500), [out](float p) { *out = p; })
            .SetEase(em::Ease::OutBack)
            .OnComplete([this, i] { StartOne(i); });
    }
    Churn() {
        engine.Reserve(2 * kTweens);
        for (int i = 0; i < kTweens; ++i)
            StartOne(i);
    }
};

void BM_Update10kRunning(benchmark::State& state) {
    em::TweenEngine engine;
    std::vector<float> values;
    StartRunning(engine, values, state.range(0) != 0);
    for (int i = 0; i < 10; ++i)
        engine.Update(kFrame, kFrame);
    const long long before = em::measure::Allocations();
    for (auto _ : state) {
        engine.Update(kFrame, kFrame);
        benchmark::DoNotOptimize(values.data());
    }
    state.counters["allocs_per_update"] =
        benchmark::Counter(static_cast<double>(em::measure::Allocations() - before) /
                           static_cast<double>(state.iterations()));
    state.counters["tweens"] = static_cast<double>(engine.ActiveCount());
}
BENCHMARK(BM_Update10kRunning)->ArgName("mixed")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_Update10kChurn(benchmark::State& state) {
    Churn churn;
    for (int i = 0; i < 30; ++i)
        churn.engine.Update(kFrame, kFrame);
    const long long before = em::measure::Allocations();
    for (auto _ : state) {
        churn.engine.Update(kFrame, kFrame);
        benchmark::DoNotOptimize(churn.values.data());
    }
    state.counters["allocs_per_update"] =
        benchmark::Counter(static_cast<double>(em::measure::Allocations() - before) /
                           static_cast<double>(state.iterations()));
}
BENCHMARK(BM_Update10kChurn)->Unit(benchmark::kMicrosecond);

// A 2 km track of 1,000 Catmull-Rom points: the table has 256k entries, a lookup is a binary
// search over them.
void BM_SplineSampleLongTrack(benchmark::State& state) {
    std::vector<glm::vec3> points;
    for (int i = 0; i < 1000; ++i) {
        const float z = 2.0f * static_cast<float>(i);
        points.push_back({3.0f * std::sin(z * 0.05f), 0.5f * std::sin(z * 0.01f), z});
    }
    em::SplinePath path;
    path.SetPoints(points);
    path.Rebuild();
    float f = 0.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(path.Sample(f));
        f += 0.000137f;
        if (f > 1.0f) f -= 1.0f;
    }
}
BENCHMARK(BM_SplineSampleLongTrack);

// Plain figures first, so a quick run reads without the benchmark tables.
void PrintSteadyStateFigures() {
    constexpr int kUpdates = 1000;
    for (bool mixed : {false, true}) {
        em::TweenEngine engine;
        std::vector<float> values;
        const long long setupBefore = em::measure::Allocations();
        StartRunning(engine, values, mixed);
        const long long setup =
            em::measure::Allocations() - setupBefore;  // proves the counter counts
        for (int i = 0; i < 10; ++i)
            engine.Update(kFrame, kFrame);
        const long long before = em::measure::Allocations();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kUpdates; ++i)
            engine.Update(kFrame, kFrame);
        const auto end = std::chrono::steady_clock::now();
        const long long allocations = em::measure::Allocations() - before;
        const double us = std::chrono::duration<double, std::micro>(end - start).count() / kUpdates;
        std::printf(
            "tween Update, %d running float tweens (%s): %.1f us per Update, "
            "%.3f heap allocations per Update (%lld in %d; %lld while starting them)\n",
            kTweens, mixed ? "mixed easings, loops, delays" : "OutQuad restarts", us,
            static_cast<double>(allocations) / kUpdates, allocations, kUpdates, setup);
    }

    Churn churn;
    for (int i = 0; i < 30; ++i)
        churn.engine.Update(kFrame, kFrame);
    const long long churnBefore = em::measure::Allocations();
    for (int i = 0; i < kUpdates; ++i)
        churn.engine.Update(kFrame, kFrame);
    const long long churnAllocations = em::measure::Allocations() - churnBefore;
    std::printf(
        "tween Update, %d tweens completing and restarting: %.3f heap allocations per "
        "Update, pool %zu slots\n\n",
        kTweens, static_cast<double>(churnAllocations) / kUpdates, churn.engine.Capacity());
}

}  // namespace

int main(int argc, char** argv) {
    PrintSteadyStateFigures();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
