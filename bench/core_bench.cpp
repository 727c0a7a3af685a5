// Cost of one engine frame with 1,000 objects carrying an every-frame component and 1,000
// timed sequences waiting, and the heap allocations per frame once the frame is warm.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/engine/engine.h"

#include "measure/counting_new.h"

namespace {

using namespace em;

// Turns 1.5 degrees per 1/60 s frame and writes its transform each time, so no frame is idle for
// it. The angle is never wrapped.
struct Spinner : Component {
    float angle = 0.0f;
    void OnFrame() override {
        angle += 90.0f * Time::DeltaTime();
        GetTransform().SetLocalEulerAngles({0.0f, angle, 0.0f});
    }
};

// The sequence never finishes, so each object keeps one waiting for the whole run. All start on
// the first frame and so wake together: about every 21 frames there is a burst of 1,000 resumes,
// which the mean spreads out.
struct Waiter : Component {
    int ticks = 0;
    void OnFirstFrame() override { StartSequence(Loop()); }
    Sequence Loop() {
        for (;;) {
            co_await WaitSeconds(0.35f);
            ++ticks;
        }
    }
};

}  // namespace

int main() {
    Engine engine;
    for (int i = 0; i < 1000; ++i) {
        GameObject* o = GameObject::Create("spinner");
        // Lays the objects out in rows of 32: number 33 lands at x 1, z 1.
        o->GetTransform().SetPosition(
            {static_cast<float>(i % 32), 0.0f, static_cast<float>(i / 32)});
        o->AddComponent<Spinner>();
        o->AddComponent<Waiter>();
    }
    const double dt = 1.0 / 60.0;
    for (int i = 0; i < 120; ++i)
        engine.RunFrame(dt);  // warm: every sequence has waited once

    // 50 s of game time, long enough to average over some 140 wake-up bursts.
    const int frames = 3000;
    const size_t allocBefore = em::measure::Allocations();
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i)
        engine.RunFrame(dt);
    const auto t1 = std::chrono::steady_clock::now();
    const size_t allocs = em::measure::Allocations() - allocBefore;
    const double us = std::chrono::duration<double, std::micro>(t1 - t0).count() / frames;
    // The active count is printed to show that the sequences were still waiting when the
    // measurement ended.
    std::printf(
        "core_bench: objects=1000 sequences=%zu frames=%d us_per_frame=%.2f "
        "allocations_per_frame=%.3f\n",
        engine.Sequences().ActiveCount(), frames, us, static_cast<double>(allocs) / frames);
    return 0;
}
