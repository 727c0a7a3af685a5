/*
 * Exercises timed sequences, template instances, object destruction and stored preferences, and
 * leaves log and trace records of what happened. The clock and the spawner start their sequences
 * at their first frame; the spawner builds its whole row first, then waits and destroys the first
 * crate through a reference it keeps. The run counter does its work once at wake, while the
 * spinner turns a little each frame. The registration at the end ties the classes to their content
 * names and fields.
 */
#include "sandbox/sandbox.h"

#include "foundations/value_traits.h"

#include <fmt/format.h>

#include "platform/content/content.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/core/time.h"
#include "platform/core/trace.h"

namespace em::sandbox {

namespace {

// Trace records with fields are built outside the sequences that write them: the web build's
// compiler mishandles the temporaries of an initializer list built inside a coroutine frame.
[[gnu::noinline]] void TraceTick(int second) {
    Trace::Write("tick", {{"second", second}});
}

[[gnu::noinline]] void TraceDestroy(std::string_view name) {
    Trace::Write("destroy", {{"name", name}});
}

[[gnu::noinline]] void TraceDestroyed(bool gone) {
    Trace::Write("destroyed", {{"gone", gone}});
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Clock
// ---------------------------------------------------------------------------------------------

void SandboxClock::OnFirstFrame() {
    StartSequence(Tick());
}

// Loops without an end of its own. The wait comes before the count, so the first record, with the
// value 1, appears one full interval after the start.
Sequence SandboxClock::Tick() {
    for (;;) {
        co_await WaitSeconds(interval);
        ++ticks_;
        Log::Info(fmt::format("sandbox: {} s of game time", ticks_));
        TraceTick(ticks_);
    }
}

// ---------------------------------------------------------------------------------------------
// Spawner
// ---------------------------------------------------------------------------------------------

void SandboxSpawner::OnFirstFrame() {
    for (int i = 0; i < count; ++i) {
        // The row runs along x from the spawner's position: with spacing 2 and count 3 the offsets
        // are 0, 2 and 4.
        const glm::vec3 at =
            GetTransform().Position() + glm::vec3(spacing * static_cast<float>(i), 0, 0);
        GameObject* made = Instantiate(crate, at, glm::quat(1, 0, 0, 0), &GetTransform());
        // A failed instance ends the whole set-up, so DestroyFirst is not started either.
        if (!made) {
            Log::Error("sandbox: the crate template is missing", this);
            return;
        }
        made->SetName(fmt::format("Crate{}", i));
        if (i == 0) first_ = made;
        Trace::Write("spawn", {{"name", made->Name()}});
    }
    StartSequence(DestroyFirst());
}

Sequence SandboxSpawner::DestroyFirst() {
    co_await WaitSeconds(destroyAfter);
    // The reference is empty when count is 0 or the crate went away during the wait; the final
    // record is still written then.
    if (GameObject* f = first_.Get()) {
        TraceDestroy(f->Name());
        Destroy(f);
    }
    // The reference is read one frame after Destroy, to record whether it has become empty by
    // then.
    co_await NextFrame();
    TraceDestroyed(!first_);
}

// ---------------------------------------------------------------------------------------------
// Run counter
// ---------------------------------------------------------------------------------------------

void SandboxRunCounter::OnWake() {
    // With nothing stored the previous count is 0, so the first run is number 1.
    const int previous = Prefs::GetInt("Sandbox_RunCount", 0);
    run_ = SaturatingAdd(previous, 1);  // a counter at its limit stays there
    Prefs::SetInt("Sandbox_RunCount", run_);
    Log::Info(fmt::format("sandbox: run {} (the previous run left {})", run_, previous));
    Trace::Write("run", {{"number", run_}, {"previous", previous}});
}

void Spinner::OnFrame() {
    // Scaling by frame time keeps the speed independent of the frame rate: 90 degrees per second
    // over 0.02 s is 1.8 degrees.
    GetTransform().Rotate({0.0f, degreesPerSecond * Time::DeltaTime(), 0.0f});
}

void RegisterSandboxTypes() {
    RegisterComponent<SandboxClock>("SandboxClock", [](TypeBuilder<SandboxClock>& t) {
        t.Field("interval", &SandboxClock::interval);
    });
    RegisterComponent<SandboxSpawner>("SandboxSpawner", [](TypeBuilder<SandboxSpawner>& t) {
        t.Field("crate", &SandboxSpawner::crate)
            .Field("count", &SandboxSpawner::count, {0, 10000})
            .Field("spacing", &SandboxSpawner::spacing)
            .Field("destroyAfter", &SandboxSpawner::destroyAfter);
    });
    RegisterComponent<SandboxRunCounter>("SandboxRunCounter");
    RegisterComponent<Spinner>("Spinner", [](TypeBuilder<Spinner>& t) {
        t.Field("degreesPerSecond", &Spinner::degreesPerSecond);
    });
}

}  // namespace em::sandbox
