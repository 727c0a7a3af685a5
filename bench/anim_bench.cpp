// Cost of animation per frame and its heap use in steady state: animators running a small
// runner's state machine (a looping run with a footstep event, a jump that returns on its exit
// time, a trigger pulled every second), and clip players spinning pick-ups.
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

#include "platform/anim/animation.h"
#include "platform/anim/animation_codecs.h"
#include "platform/content/reflection.h"
#include "platform/core/game_object.h"
#include "platform/engine/engine.h"
#include "platform/platform_types.h"
#include "platform/render/renderers.h"

#include "measure/counting_new.h"

namespace {

// A fixed step keeps the work per frame independent of the machine's speed: the 0.8 s run clip
// loops every 48 frames, the 0.5 s jump lasts about 30.
constexpr float kFrame = 1.0f / 60.0f;

// Receives the run clip's event: Runners registers Step under the operation name "Step", which is
// the name the event at 0.4 s carries.
class Footsteps : public em::Component {
  public:
    int steps = 0;
    void Step() { ++steps; }
};

// Content errors are collected and printed to stderr without stopping the program, and the clip is
// returned as the codec left it. Any such output means the figures were not taken on the curves
// written below.
em::ClipRef ReadClip(const char* text) {
    std::vector<em::ContentError> errors;
    em::ReadContext ctx("bench", errors);
    em::ClipRef clip;
    em::Codec<em::ClipRef>::Read(em::Json::parse(text), clip, ctx);
    for (const em::ContentError& e : errors)
        std::fprintf(stderr, "%s\n", e.ToString().c_str());
    return clip;
}

// Six curves over four objects and one event: about what a runner's body needs.
constexpr const char* kRun = R"({"length": 0.8, "loop": true, "curves": [
    {"path": "LegL", "property": "localEulerAngles.x", "keys": [[0, -30], [0.4, 30], [0.8, -30]]},
    {"path": "LegR", "property": "localEulerAngles.x", "keys": [[0, 30], [0.4, -30], [0.8, 30]]},
    {"path": "Body", "property": "localPosition.y", "keys": [[0, 1], [0.2, 1.1], [0.4, 1], [0.6, 1.1], [0.8, 1]]},
    {"path": "Body", "property": "localEulerAngles.z", "keys": [[0, -3], [0.4, 3], [0.8, -3]]},
    {"path": "Body", "property": "_BaseColor.g", "keys": [[0, 0.5], [0.8, 0.7]]},
    {"path": "Head", "property": "localEulerAngles.y", "keys": [[0, -5], [0.8, 5]]}],
  "events": [{"time": 0.4, "function": "Step"}]})";
// It has no "loop", unlike the run, and drives the same body height and leg angles. The body rises
// from 1 to 2.5 at 0.25 s and is back at 1 by the end, where the run clip's height curve starts.
constexpr const char* kJump = R"({"length": 0.5, "curves": [
    {"path": "Body", "property": "localPosition.y", "keys": [[0, 1], [0.25, 2.5], [0.5, 1]]},
    {"path": "LegL", "property": "localEulerAngles.x", "keys": [[0, 0], [0.5, 0]]},
    {"path": "LegR", "property": "localEulerAngles.x", "keys": [[0, 0], [0.5, 0]]}]})";
// These curves name no path, so no child objects are needed. Both end where they began (360
// degrees is 0 again, height 0.5), so the loop shows no jump.
constexpr const char* kSpin = R"({"length": 1, "loop": true, "curves": [
    {"property": "localEulerAngles.y", "keys": [[0, 0], [1, 360]]},
    {"property": "localPosition.y", "keys": [[0, 0.5], [0.5, 0.7], [1, 0.5]]}]})";

// All animators point at the one controller held here. It is declared before the engine because
// members are destroyed in reverse order, which keeps it alive until the engine is gone.
struct Runners {
    em::AnimatorController controller;
    em::Engine engine;
    std::vector<em::Animator*> animators;
    int frame = 0;

    explicit Runners(int count) {
        // A rig is built several times in one process, so these registrations are repeated and
        // have to tolerate that.
        em::RegisterPlatformTypes();
        em::RegisterAnimationTypes();
        em::RegisterComponent<Footsteps>("BenchFootsteps", [](em::TypeBuilder<Footsteps>& t) {
            t.Operation("Step", &Footsteps::Step);
        });
        em::AnimatorParameter jump;
        jump.name = "Jump";
        jump.kind = em::AnimatorParameterKind::Trigger;
        controller.parameters = {jump};
        controller.states.resize(2);
        controller.states[0].name = "Run";
        controller.states[0].clip = ReadClip(kRun);
        controller.states[1].name = "Jump";
        controller.states[1].clip = ReadClip(kJump);
        controller.transitions.resize(2);
        controller.transitions[0].from = "Run";
        controller.transitions[0].to = "Jump";
        controller.transitions[0].conditions = {{"Jump", em::AnimatorConditionMode::If, 0.0f}};
        // The way back has no condition and relies on the exit time alone, so no second trigger is
        // needed to resume running.
        controller.transitions[1].from = "Jump";
        controller.transitions[1].to = "Run";
        controller.transitions[1].hasExitTime = true;
        // Transitions refer to states by name, so linking waits until both lists are complete, and
        // comes before any animator uses the controller.
        controller.Link();
        for (int i = 0; i < count; ++i) {
            em::GameObject* root = em::GameObject::Create("Runner");
            root->AddComponent<Footsteps>();
            // The child names must match the "path" values in the clips. Body is made separately
            // because its _BaseColor.g curve needs a renderer.
            for (const char* part : {"LegL", "LegR", "Head"})
                em::GameObject::Create(part, &root->GetTransform());
            em::GameObject::Create("Body", &root->GetTransform())->AddComponent<em::MeshRenderer>();
            em::Animator* a = root->AddComponent<em::Animator>();
            a->controller = &controller;
            // Rebinding comes last, once the children and the controller it depends on are in
            // place.
            a->Rebind();
            animators.push_back(a);
        }
    }
    // Each runner jumps once a second, staggered so that some transition happens every frame.
    void Frame() {
        for (size_t i = 0; i < animators.size(); ++i) {
            // Runner 0 is triggered on frames 0, 60, 120 and runner 59 on frames 1, 61, 121. With
            // 100 runners each frame triggers one or two; with a single runner, only one frame in
            // 60 does.
            if ((static_cast<int>(i) + frame) % 60 == 0) animators[i]->SetTrigger("Jump");
            // Update is called directly instead of running an engine frame, so the figures cover
            // the animators and not the rest of the engine.
            animators[i]->Update(kFrame);
        }
        ++frame;
    }
};

struct Spinners {
    em::Engine engine;
    std::vector<em::ClipPlayer*> players;
    explicit Spinners(int count) {
        em::RegisterAnimationTypes();
        const em::ClipRef spin = ReadClip(kSpin);
        for (int i = 0; i < count; ++i) {
            em::GameObject* gem = em::GameObject::Create("Gem");
            auto* p = gem->AddComponent<em::ClipPlayer>();
            p->clips = {em::NamedClip{"Spin", spin}};
            // The clip list is filled first, since Play picks the clip by name. All players start
            // together and therefore stay in step, wrapping round on the same frames.
            p->Play("Spin");
            players.push_back(p);
        }
    }
    void Frame() {
        for (em::ClipPlayer* p : players)
            p->Update(kFrame);
    }
};

// Rig must be constructible from a count and offer Frame(). Building it and warming it up happen
// before the state loop, so neither is timed.
template <class Rig>
void Run(benchmark::State& state) {
    Rig rig(static_cast<int>(state.range(0)));
    // Two seconds of animation: each runner is triggered twice and both looping clips wrap, so
    // first-use allocations fall before the count starts.
    for (int i = 0; i < 120; ++i)
        rig.Frame();
    const long long before = em::measure::Allocations();
    for (auto _ : state)
        rig.Frame();
    // The total is divided by the iterations here, so the counter is a plain value without an
    // averaging flag.
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(em::measure::Allocations() - before) /
                           static_cast<double>(state.iterations()));
}

void BM_AnimatorFrame(benchmark::State& state) {
    Run<Runners>(state);
}
// Times are per frame for the whole group; divide by the argument to compare the cost of one
// animator across sizes.
BENCHMARK(BM_AnimatorFrame)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_ClipPlayerFrame(benchmark::State& state) {
    Run<Spinners>(state);
}
BENCHMARK(BM_ClipPlayerFrame)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Plain figures first, so a quick run reads without the benchmark tables.
template <class Rig>
void PrintFigures(const char* what, int count) {
    // Ten seconds of game time, in which each runner is triggered ten times.
    constexpr int kFrames = 600;
    Rig rig(count);
    for (int i = 0; i < 120; ++i)
        rig.Frame();
    const long long before = em::measure::Allocations();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kFrames; ++i)
        rig.Frame();
    const auto end = std::chrono::steady_clock::now();
    // Read before printing, so that nothing printf might allocate is included.
    const long long allocations = em::measure::Allocations() - before;
    const double us = std::chrono::duration<double, std::micro>(end - start).count() / kFrames;
    std::printf("%d %s: %.1f us per frame (%.2f us each), %.3f heap allocations per frame\n", count,
                what, us, us / count, static_cast<double>(allocations) / kFrames);
}

}  // namespace

int main(int argc, char** argv) {
    // These figures are printed before the arguments are parsed, so they appear whatever benchmark
    // filter is given.
    PrintFigures<Runners>("animators (run / jump, 6 curves, 1 event)", 100);
    PrintFigures<Spinners>("clip players (2 curves on the root)", 100);
    std::printf("\n");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
