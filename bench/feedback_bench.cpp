// A busy stretch of mining: 200 pooled effects spawned (and returned by their timed return) per
// second for 60 s of game time, plus 50 floating texts per second, at 60 frames per second.
// Prints the frame cost and the heap allocations per frame after a warm-up of 5 s (once the
// pools have grown to what is in use at a time), and the frame cost with nothing spawned, so
// the feedback's own share can be read off.
//
// Allocations are counted by replacing the global operator new in this program only.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "feedback/feedback_types.h"
#include "feedback/text_feedback.h"
#include "feedback/vfx_controller.h"
#include "platform/anim/clip_player.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/engine/engine.h"
#include "platform/particles/particle_system.h"
#include "platform/particles/particle_world.h"
#include "platform/platform_types.h"
#include "platform/render/renderers.h"

#include "measure/counting_new.h"

namespace {

using namespace em;

constexpr double kFrame = 1.0 / 60.0;
constexpr int kWarmFrames = 5 * 60;
constexpr int kMeasuredFrames = 55 * 60;  // 60 s of game time in all
constexpr double kEffectsPerSecond = 200.0;
constexpr double kTextsPerSecond = 50.0;

struct Rig {
    Engine engine;
    Scene storage{"Templates", true};
    VFXController* vfx = nullptr;
    TextFeedbackPool* texts = nullptr;

    Rig() {
        RegisterPlatformTypes();
        RegisterFeedbackTypes();
        // Effect templates: a short burst each, as the game's hit effects are.
        std::vector<VFXController::FX> fxs;
        const VFXController::FXs kinds[] = {VFXController::FXs::HitBlock,
                                            VFXController::FXs::Explosion,
                                            VFXController::FXs::PickHit};
        for (VFXController::FXs kind : kinds) {
            GameObject* proto = storage.CreateObject("Fx" + ToString(kind));
            auto* ps = proto->AddComponent<ParticleSystem>();
            ps->looping = false;
            ps->duration = 0.2f;
            ps->startLifetime = FloatRange::Between(0.2f, 0.4f);
            ps->startSpeed = FloatRange::Between(2.0f, 4.0f);
            ps->startSize = FloatRange::Constant(0.1f);
            ps->emission.rateOverTime = 0;
            ps->emission.bursts = {{0.0f, 12}};
            ps->maxParticles = 12;
            ps->simulationSpace = ParticleSimulationSpace::World;
            VFXController::FX fx;
            fx.prefab = TemplateRef(proto, "templates/bench_fx.json");
            fx.type = kind;
            fx.playTime = 0.4f;
            fxs.push_back(fx);
        }
        GameObject* proto = storage.CreateObject("FloatingText");
        auto* label = proto->AddComponent<TextLabel>();
        proto->AddComponent<TextFeedback>()->moneyText = label;

        GameObject* v = GameObject::Create("Vfx");
        vfx = v->AddComponent<VFXController>();
        vfx->_fxs = fxs;
        vfx->Reserve(256);
        GameObject* t = GameObject::Create("Texts");
        t->SetActive(false);
        texts = t->AddComponent<TextFeedbackPool>();
        texts->prefab = TemplateRef(proto, "templates/bench_text.json");
        t->SetActive(true);
        engine.Particles().Reserve(4096);
    }
};

struct Driver {
    double effectDebt = 0.0, textDebt = 0.0;
    int spawned = 0;
    void Frame(Rig& rig) {
        effectDebt += kEffectsPerSecond * kFrame;
        textDebt += kTextsPerSecond * kFrame;
        while (effectDebt >= 1.0) {
            effectDebt -= 1.0;
            const auto kind = static_cast<VFXController::FXs>(spawned % 3);
            const float x = static_cast<float>(spawned % 17) - 8.0f;
            rig.vfx->SpawnFX(kind, {x, 0.5f, static_cast<float>(spawned % 11)});
            ++spawned;
        }
        while (textDebt >= 1.0) {
            textDebt -= 1.0;
            rig.texts->SpawnTextFeedback({0, 2, 0}, "+25");
        }
    }
};

double MeasureIdle() {
    Rig rig;
    for (int i = 0; i < kWarmFrames; ++i)
        rig.engine.RunFrame(kFrame);
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kMeasuredFrames; ++i)
        rig.engine.RunFrame(kFrame);
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::micro>(t1 - t0).count() / kMeasuredFrames;
}

}  // namespace

int main() {
    const double idleUs = MeasureIdle();

    Rig rig;
    Driver driver;
    for (int i = 0; i < kWarmFrames; ++i) {
        driver.Frame(rig);
        rig.engine.RunFrame(kFrame);
    }
    const int instancesWarm = rig.vfx->InstanceCount();
    // The particle simulation of the live effects is the engine's; timed apart so the
    // feedback's own share can be read off.
    double particleUs = 0.0;
    std::chrono::steady_clock::time_point particleStart;
    rig.engine.phaseObserver = [&](FramePhase phase, bool begin) {
        if (phase != FramePhase::Particles) return;
        const auto now = std::chrono::steady_clock::now();
        if (begin)
            particleStart = now;
        else
            particleUs += std::chrono::duration<double, std::micro>(now - particleStart).count();
    };
    std::vector<double> frameUs;
    frameUs.reserve(kMeasuredFrames);
    const long long allocBefore = em::measure::Allocations();
    long long worstFrameAllocs = 0;
    for (int i = 0; i < kMeasuredFrames; ++i) {
        const long long before = em::measure::Allocations();
        const auto t0 = std::chrono::steady_clock::now();
        driver.Frame(rig);
        rig.engine.RunFrame(kFrame);
        const auto t1 = std::chrono::steady_clock::now();
        worstFrameAllocs = std::max(worstFrameAllocs, em::measure::Allocations() - before);
        frameUs.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    const long long allocs = em::measure::Allocations() - allocBefore;
    std::vector<double> sorted = frameUs;
    std::sort(sorted.begin(), sorted.end());
    double sum = 0.0;
    for (double us : frameUs)
        sum += us;
    std::printf(
        "feedback_bench: effects_per_s=%.0f texts_per_s=%.0f game_seconds=%d measured_frames=%d\n"
        "  us_per_frame mean=%.2f median=%.2f p99=%.2f (idle scene %.2f; particle simulation "
        "%.2f of the mean)\n"
        "  allocations_per_frame=%.3f worst_frame=%lld\n"
        "  effect_instances=%d (after warm-up %d) pooled=%zu pending=%d texts_showing=%d\n",
        kEffectsPerSecond, kTextsPerSecond, (kWarmFrames + kMeasuredFrames) / 60, kMeasuredFrames,
        sum / kMeasuredFrames, sorted[sorted.size() / 2], sorted[sorted.size() * 99 / 100], idleUs,
        particleUs / kMeasuredFrames, static_cast<double>(allocs) / kMeasuredFrames,
        worstFrameAllocs, rig.vfx->InstanceCount(), instancesWarm, rig.vfx->Pool().size(),
        rig.vfx->PendingReturnCount(), rig.texts->ShowingCount());
    return 0;
}
