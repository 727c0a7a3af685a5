// Cost of one physics step on a runner track: trigger gates spread along a line and one
// kinematic sphere moved along it by SetPose every step, and the heap allocations per step
// once the world is warm. The same density with ten times the gates on a ten times longer
// track shows that gates far from the runner cost nothing; ten times the gates on the same
// track shows what crowding the runner costs.

#include <bullet/LinearMath/btAlignedAllocator.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "platform/physics/physics_world.h"

#include "measure/counting_new.h"

namespace {
// Bullet allocates through its own hook, not operator new; route it through the counter too.
void* CountedMalloc(size_t n) {
    em::measure::CountAllocation();
    return std::malloc(n ? n : 1);
}
}  // namespace

namespace {

using namespace em;

constexpr float kDt = 0.02f;        // the game's physics step, s
constexpr float kRunSpeed = 12.0f;  // m/s, a brisk runner
const glm::quat kIdentity{1.0f, 0.0f, 0.0f, 0.0f};

struct Track {
    int gates;
    float length;  // m
    int coins;     // dynamic spheres resting on the ground along the track
};

struct Result {
    double loadMs;  // creating every body and running the first step
    double meanUs;
    double p99Us;
    double maxUs;
    double allocationsPerStep;
    double eventsPerStep;
};

Result Run(const Track& track) {
    const auto loadStart = std::chrono::steady_clock::now();
    PhysicsWorld world;
    const float spacing = track.length / static_cast<float>(track.gates);
    for (int i = 0; i < track.gates; ++i) {
        BodyDesc gate;
        gate.shape = ShapeKind::Box;
        gate.halfExtents = {0.2f, 1.5f, 2.0f};  // a thin gate across the lane
        gate.isTrigger = true;
        gate.userId = static_cast<uint64_t>(i + 1);
        const float x = (static_cast<float>(i) + 0.5f) * spacing;
        world.CreateBody(gate, glm::vec3(x, 1.0f, 0.0f), kIdentity);
    }
    if (track.coins > 0) {
        BodyDesc ground;
        ground.halfExtents = {track.length * 0.5f + 5.0f, 0.5f, 5.0f};
        world.CreateBody(ground, glm::vec3(track.length * 0.5f, -0.5f, 0.0f), kIdentity);
        for (int i = 0; i < track.coins; ++i) {
            BodyDesc coin;
            coin.shape = ShapeKind::Sphere;
            coin.radius = 0.25f;
            coin.type = BodyType::Dynamic;
            coin.mass = 0.1f;
            const float x = track.length * (static_cast<float>(i) + 0.3f) / track.coins;
            world.CreateBody(coin, glm::vec3(x, 0.5f, 3.0f), kIdentity);
        }
    }
    BodyDesc runner;
    runner.shape = ShapeKind::Sphere;
    runner.radius = 0.5f;
    runner.type = BodyType::Kinematic;
    runner.userId = 1000000;
    const BodyId body = world.CreateBody(runner, glm::vec3(0.0f, 1.0f, 0.0f), kIdentity);

    float x = 0.0f;
    const auto step = [&] {
        x += kRunSpeed * kDt;
        if (x > track.length) x -= track.length;  // back to the start: one teleport per lap
        world.SetPose(body, glm::vec3(x, 1.0f, 0.0f), kIdentity);
        world.Step(kDt);
    };
    step();
    const double loadMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - loadStart)
            .count();
    // Warm: one full lap grows every pool and list to its steady size, coins fall asleep.
    const int lap = static_cast<int>(track.length / (kRunSpeed * kDt)) + 1;
    for (int i = 0; i < lap + 200; ++i)
        step();

    const int steps = std::max(lap, 20000);
    std::vector<double> times;
    times.reserve(static_cast<size_t>(steps));
    size_t events = 0;
    const size_t allocationsBefore = em::measure::Allocations();
    for (int i = 0; i < steps; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        step();
        const auto t1 = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        events += world.Events().size();
    }
    const size_t allocations = em::measure::Allocations() - allocationsBefore;

    Result r{};
    r.loadMs = loadMs;
    double total = 0.0;
    for (double t : times)
        total += t;
    r.meanUs = total / steps;
    std::sort(times.begin(), times.end());
    r.p99Us = times[static_cast<size_t>(steps * 0.99)];
    r.maxUs = times.back();
    r.allocationsPerStep = static_cast<double>(allocations) / steps;
    r.eventsPerStep = static_cast<double>(events) / steps;
    return r;
}

}  // namespace

// With three arguments (gates, track metres, coins) runs only that track, for profiling.
int main(int argc, char** argv) {
    btAlignedAllocSetCustom(CountedMalloc, std::free);
    std::vector<Track> tracks = {
        {500, 600.0f, 0},    // the level size the game ships
        {5000, 6000.0f, 0},  // ten times the gates, same density
        {5000, 600.0f, 0},   // ten times the gates, ten times as dense
        {500, 600.0f, 50},   // plus ground and 50 resting coins
    };
    if (argc == 4) {
        tracks = {{std::atoi(argv[1]), static_cast<float>(std::atof(argv[2])), std::atoi(argv[3])}};
    }
    for (const Track& t : tracks) {
        const Result r = Run(t);
        std::printf(
            "physics_bench: gates=%d track_m=%.0f coins=%d load_ms=%.2f us_per_step=%.2f "
            "p99_us=%.2f max_us=%.2f allocations_per_step=%.3f events_per_step=%.2f\n",
            t.gates, t.length, t.coins, r.loadMs, r.meanUs, r.p99Us, r.maxUs, r.allocationsPerStep,
            r.eventsPerStep);
    }
    return 0;
}
