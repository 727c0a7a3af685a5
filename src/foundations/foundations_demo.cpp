/*
 * Fires a callback list on a timer and writes notes to the run trace, and lists which members
 * content may set or call. The first frame starts the ticker's coroutine, which alone advances the
 * tick count.
 */
#include "foundations/foundations_demo.h"

#include "foundations/blackboard.h"
#include "foundations/callback_args.h"
#include "foundations/data_listeners.h"
#include "foundations/polymorphic_codec.h"
#include "foundations/state_listeners.h"
#include "foundations/state_machine.h"
#include "foundations/state_machine_manager.h"
#include "foundations/text_links.h"
#include "foundations/typed_data.h"
#include "platform/content/content.h"

#include "platform/content/reflection.h"

#include <nlohmann/json.hpp>

#include "platform/core/game_object.h"
#include "platform/core/sequence.h"
#include "platform/core/trace.h"

namespace em {

void DemoTicker::OnFirstFrame() {
    StartSequence(Tick());
}

Sequence DemoTicker::Tick() {
    while (count <= 0 || ticks_ < count) {
        // Waiting comes first, so nothing fires on the first frame itself.
        co_await WaitSeconds(interval);
        // Counted before the callbacks run, so one that reads Ticks() gets 1 on the first tick.
        ++ticks_;
        onTick.Invoke();
    }
}

void DemoTraceNote::Note(const std::string& text) {
    Trace::Write("foundations", {{"object", std::string(GetGameObject().Name())}, {"note", text}});
}

void DemoTicker::Reflect(TypeBuilder<DemoTicker>& t) {
    t.Field("interval", &DemoTicker::interval)
        .Field("count", &DemoTicker::count)
        .Field("onTick", &DemoTicker::onTick);
}

void DemoTraceNote::Reflect(TypeBuilder<DemoTraceNote>& t) {
    t.Operation("Note", &DemoTraceNote::Note);
}

}  // namespace em
