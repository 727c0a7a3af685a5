// Cost of one ParticleWorld::Update with 50 systems of 200 live particles each (a busy level:
// pickups sparkling, dust behind the player, a confetti burst), the cost of handing those
// particles to the renderer, and the heap use of both once warm. Also one-shot effects that
// finish and replay all the time, which keeps lending and returning storage chunks.
//
// Allocations are counted by replacing the global operator new in this program only.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/engine/engine.h"
#include "platform/particles/particles.h"
#include "platform/render/render_frame.h"

#include "measure/counting_new.h"

namespace {

constexpr int kSystems = 50;
constexpr int kParticlesEach = 200;
constexpr float kFrame = 1.0f / 60.0f;

/// Restarts its one-shot system as soon as it reports having finished.
class Replayer : public em::Component, public em::ParticleStopListener {
  public:
    void OnParticleSystemStopped() override {
        GetGameObject().GetComponent<em::ParticleSystem>()->Play();
    }
};

// 50 systems with every module on; `oneShot`: short bursts that finish and replay, otherwise
// looping emitters held at their 200-particle cap (lifetime 2 s at 150 per second).
struct Effects {
    em::Engine engine;
    em::ParticleWorld world;  // the newest world is the one systems join

    explicit Effects(bool oneShot) {
        for (int i = 0; i < kSystems; ++i) {
            em::GameObject* object = em::GameObject::Create("Fx");
            object->SetActive(false);
            object->GetTransform().SetPosition(
                {static_cast<float>(i % 10), 0.0f, static_cast<float>(i / 10)});
            auto* s = object->AddComponent<em::ParticleSystem>();
            s->maxParticles = kParticlesEach;
            s->startLifetime = em::FloatRange::Between(1.5f, 2.5f);
            s->startSpeed = em::FloatRange::Between(1.0f, 4.0f);
            s->startSize = em::FloatRange::Between(0.05f, 0.2f);
            s->SetStartColor({1, 0.8f, 0.2f, 1}, {1, 0.3f, 0.1f, 1});
            s->gravityModifier = 0.5f;
            s->simulationSpace =
                i % 2 ? em::ParticleSimulationSpace::World : em::ParticleSimulationSpace::Local;
            s->shape.type = em::ParticleShapeType::Sphere;
            s->shape.radius = 0.5f;
            s->sizeOverLifetime.enabled = true;
            s->sizeOverLifetime.curve = em::AnimationCurve::EaseInOut(0, 1, 1, 0);
            s->colorOverLifetime.enabled = true;
            if (oneShot) {
                s->looping = false;
                s->duration = 0.2f;
                s->emission.rateOverTime = 0.0f;
                s->emission.bursts = {{0.0f, kParticlesEach}};
                s->startLifetime = em::FloatRange::Between(0.3f, 0.9f);
                object->AddComponent<Replayer>();
            } else {
                s->emission.rateOverTime = 150.0f;
            }
            object->SetActive(true);
        }
        // Three seconds: every looping system has reached its cap, every one-shot has replayed.
        for (int i = 0; i < 180; ++i)
            world.Update(kFrame);
    }
};

void BM_Update(benchmark::State& state) {
    Effects scene(state.range(0) != 0);
    const long long before = em::measure::Allocations();
    for (auto _ : state)
        scene.world.Update(kFrame);
    state.counters["allocs_per_update"] =
        benchmark::Counter(static_cast<double>(em::measure::Allocations() - before) /
                           static_cast<double>(state.iterations()));
    state.counters["particles"] = static_cast<double>(scene.world.LiveParticleCount());
}
BENCHMARK(BM_Update)->ArgName("oneShot")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_AppendDraws(benchmark::State& state) {
    Effects scene(false);
    em::RenderFrame frame;
    scene.world.AppendDraws(frame.particles);  // the frame's list reaches its size once
    const long long before = em::measure::Allocations();
    for (auto _ : state) {
        frame.Clear();
        scene.world.AppendDraws(frame.particles);
        benchmark::DoNotOptimize(frame.particles.data());
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(em::measure::Allocations() - before) /
                           static_cast<double>(state.iterations()));
    state.counters["particles"] = static_cast<double>(frame.particles.size());
}
BENCHMARK(BM_AppendDraws)->Unit(benchmark::kMicrosecond);

// Plain figures first, so a quick run reads without the benchmark tables.
void PrintSteadyStateFigures() {
    constexpr int kUpdates = 1000;
    for (bool oneShot : {false, true}) {
        Effects scene(oneShot);
        em::RenderFrame frame;
        scene.world.AppendDraws(frame.particles);
        const size_t chunksBefore = scene.world.AllocatedChunkCount();
        const long long before = em::measure::Allocations();
        size_t fewest = SIZE_MAX;
        size_t most = 0;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kUpdates; ++i) {
            scene.world.Update(kFrame);
            const size_t live = scene.world.LiveParticleCount();
            fewest = std::min(fewest, live);
            most = std::max(most, live);
        }
        const auto end = std::chrono::steady_clock::now();
        const long long allocations = em::measure::Allocations() - before;
        const double us = std::chrono::duration<double, std::micro>(end - start).count() / kUpdates;
        std::printf(
            "particles Update, %d %s systems, %zu..%zu live particles: %.1f us per Update, "
            "%.3f heap allocations per Update (%lld in %d), chunks %zu -> %zu\n",
            kSystems, oneShot ? "one-shot replaying" : "looping", fewest, most, us,
            static_cast<double>(allocations) / kUpdates, allocations, kUpdates, chunksBefore,
            scene.world.AllocatedChunkCount());
    }
    std::printf("\n");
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
