// Cost of a reference found by component type ({"find": "Type"} / SceneRef<T>) in a scene of
// 2,000 objects: the first use (a search of the whole scene) and a use with the target kept;
// and of a 200-copy object pool placed as a component, taking and returning 100 copies per
// frame, with the heap allocations per frame once it is warm.

#include <chrono>
#include <cstdio>
#include <vector>

#include "platform/content/reflection.h"
#include "platform/content/scene_ref.h"
#include "platform/content/template_ref.h"
#include "platform/core/game_object.h"
#include "platform/engine/engine.h"
#include "platform/platform_types.h"
#include "platform/pool/pool_component.h"

#include "measure/counting_new.h"

namespace {

using namespace em;
using Clock = std::chrono::steady_clock;

struct Filler : Component {};
struct Target : Component {};
struct Ticker : Component {
    int frames = 0;
    void OnFrame() override { ++frames; }
};

double Micros(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::micro>(b - a).count();
}

void ReferenceCost() {
    Engine engine;
    // 200 top-level objects with 9 children each, 3 components per object; the target is on
    // the last child of the last object, so a first use walks the whole scene.
    for (int i = 0; i < 200; ++i) {
        GameObject* root = GameObject::Create("Group");
        root->AddComponent<Filler>();
        for (int c = 0; c < 9; ++c) {
            GameObject* child = GameObject::Create("Item", &root->GetTransform());
            child->AddComponent<Filler>();
            child->AddComponent<Filler>();
            child->AddComponent<Filler>();
        }
    }
    GameObject* last = engine.ActiveScene().Roots().back();
    last->GetTransform().Children().back()->GetGameObject().AddComponent<Target>();

    const int firstUses = 2000;
    int found = 0;
    const auto t0 = Clock::now();
    for (int i = 0; i < firstUses; ++i) {
        SceneRef<Target> ref = SceneRef<Target>::Find();
        found += ref.Get() != nullptr;
    }
    const auto t1 = Clock::now();
    SceneRef<Target> kept = SceneRef<Target>::Find();
    found += kept.Get() != nullptr;
    const int cachedUses = 2000000;
    const long long allocBefore = em::measure::Allocations();
    const auto t2 = Clock::now();
    for (int i = 0; i < cachedUses; ++i)
        found += kept.Get() != nullptr;
    const auto t3 = Clock::now();
    const long long cachedAllocs = em::measure::Allocations() - allocBefore;
    std::printf(
        "reference_bench: objects=%zu found=%d first_use_us=%.2f cached_use_ns=%.2f "
        "cached_allocations=%lld\n",
        engine.ActiveScene().ObjectCount(), found, Micros(t0, t1) / firstUses,
        Micros(t2, t3) * 1000.0 / cachedUses, cachedAllocs);
}

void PoolCost() {
    RegisterPlatformTypes();
    RegisterComponent<Ticker>("BenchTicker");  // copies carry only registered components
    Engine engine;
    GameObject* prototype = GameObject::Create("Coin");
    prototype->SetActive(false);
    prototype->AddComponent<Ticker>();
    GameObject::Create("Model", &prototype->GetTransform());

    GameObject* holder = GameObject::Create("Coins");
    holder->SetActive(false);
    auto* pool = holder->AddComponent<ObjectPoolComponent>();
    pool->prototype = TemplateRef(prototype, "Coin");
    pool->preload = 200;
    pool->capacity = 200;
    pool->whenFull = PoolWhenFull::Refuse;
    holder->SetActive(true);  // wakes: 200 copies made now

    std::vector<GameObject*> out;
    out.reserve(100);
    auto frame = [&](int f) {
        for (int i = 0; i < 100; ++i)
            out.push_back(pool->Take({static_cast<float>(i), 0.0f, static_cast<float>(f % 7)}));
        engine.RunFrame(1.0 / 60.0);
        for (GameObject* o : out)
            pool->Return(o);
        out.clear();
    };
    for (int f = 0; f < 30; ++f)
        frame(f);  // warm: every copy has been out and back
    const int frames = 1000;
    const long long allocBefore = em::measure::Allocations();
    const auto t0 = Clock::now();
    for (int f = 0; f < frames; ++f)
        frame(f);
    const auto t1 = Clock::now();
    const long long allocs = em::measure::Allocations() - allocBefore;
    std::printf(
        "pool_bench: copies=%d taken_and_returned_per_frame=100 frames=%d us_per_frame=%.2f "
        "allocations_per_frame=%.3f\n",
        pool->CreatedCount(), frames, Micros(t0, t1) / frames,
        static_cast<double>(allocs) / frames);
}

}  // namespace

int main() {
    ReferenceCost();
    PoolCost();
    return 0;
}
