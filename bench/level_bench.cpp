// One level's model, with exactly the numbers another engine's run of it uses, so the cost per
// frame of the two can be compared side by side on one machine:
//   a 56-point cubic track (x, y, z) = (15 sin(2πz/150), 2 sin(2πz/200), z), z = 0 … 550;
//   a kinematic sphere runner (r 0.5) on a path follower at 8 units/s with lateral offset
//   2 sin(2πt/3); N trigger boxes (half extents 1.0, 1.5, 0.25) spread over distances
//   5 … length−5, alternating sides 1.75 from the centre line, turned with the path, each
//   counting enters and exits; 50 looping scale tweens; 20 sequences waiting 0.35 s in a loop.
// Physics steps 0.02 s, frames exactly 1/60 s, nothing drawn. Prints one line.
//
//   level_bench [--areas N] [--frames F]

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>

#include "platform/core/game_object.h"
#include "platform/engine/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/rigidbody.h"
#include "platform/spline/path_follower.h"
#include "platform/tween/transform_tweens.h"

namespace {

using namespace em;

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

int g_entered = 0;
int g_exited = 0;

// Counts the runner's visits, as a gate would.
struct AreaCounter : Component {
    void OnTriggerEnter(Collider&) override { ++g_entered; }
    void OnTriggerExit(Collider&) override { ++g_exited; }
};

// Swings the runner from side to side: offset 2 sin(2πt/3), t in game seconds.
struct Weave : Component {
    PathFollower* follower = nullptr;
    void OnFrame() override {
        follower->lateralOffset = 2.0f * std::sin(kTwoPi * static_cast<float>(Time::Now()) / 3.0f);
    }
};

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

int main(int argc, char** argv) {
    int areas = 200;
    int frames = 3600;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--areas") == 0) areas = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--frames") == 0) frames = std::atoi(argv[i + 1]);
    }
    if (areas < 0 || frames <= 0) {
        std::fprintf(stderr, "level_bench: --areas must be 0 or more and --frames above 0\n");
        return 2;
    }

    Engine engine;
    Time::SetFixedDeltaTime(0.02f);

    auto* track = GameObject::Create("Track")->AddComponent<SplineTrack>();
    for (int i = 0; i < 56; ++i) {
        const float z = 10.0f * static_cast<float>(i);
        track->points.push_back(
            {15.0f * std::sin(kTwoPi * z / 150.0f), 2.0f * std::sin(kTwoPi * z / 200.0f), z});
    }
    track->interpolation = SplinePath::Interpolation::CatmullRom;
    track->Rebuild();
    const float length = track->Length();

    for (int i = 0; i < areas; ++i) {
        const float d = areas == 1 ? 5.0f
                                   : 5.0f + (length - 10.0f) * static_cast<float>(i) /
                                                static_cast<float>(areas - 1);
        const SplineSample s = track->Sample(track->FractionAtDistance(d));
        const float side = (i % 2 == 0) ? -1.0f : 1.0f;
        GameObject* area = GameObject::Create("Area");
        area->GetTransform().SetPositionAndRotation(s.position + s.right * (1.75f * side),
                                                    glm::quatLookAtLH(s.direction, s.up));
        auto* box = area->AddComponent<BoxCollider>();
        box->isTrigger = true;
        box->size = {2.0f, 3.0f, 0.5f};
        box->RefreshShape();
        area->AddComponent<AreaCounter>();
    }

    GameObject* runner = GameObject::Create("Runner");
    auto* sphere = runner->AddComponent<SphereCollider>();
    sphere->radius = 0.5f;
    sphere->RefreshShape();
    runner->AddComponent<Rigidbody>()->SetKinematic(true);
    auto* weave = runner->AddComponent<Weave>();
    auto* follower = runner->AddComponent<PathFollower>();
    follower->track = track;
    follower->followSpeed = 8.0f;
    weave->follower = follower;

    for (int i = 0; i < 50; ++i) {
        GameObject* o = GameObject::Create("Pulse");
        Tweens::Scale(o->GetTransform(), 1.5f, 0.4f + 0.013f * static_cast<float>(i))
            .SetEase(Ease::InOutSine)
            .SetLoops(-1, LoopType::Yoyo);
    }
    for (int i = 0; i < 20; ++i)
        GameObject::Create("Waiter")->AddComponent<Waiter>();

    // The level is loaded: its bodies join the physics world now, not in the first timed step.
    Physics::System().World().FlushPendingBodies();
    const double dt = 1.0 / 60.0;
    const auto t0 = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; ++f)
        engine.RunFrame(dt);
    const auto t1 = std::chrono::steady_clock::now();
    const double ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
    std::printf("frames=%d triggers_entered=%d triggers_exited=%d wall_ms=%.1f us_per_frame=%.2f\n",
                frames, g_entered, g_exited, ms, ms * 1000.0 / frames);
    return 0;
}
