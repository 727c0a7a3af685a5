#include "foundations/foundations_demo.h"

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
        co_await WaitSeconds(interval);
        ++ticks_;
        onTick.Invoke();
    }
}

void DemoTraceNote::Note(const std::string& text) {
    Trace::Write("foundations", {{"object", std::string(GetGameObject().Name())}, {"note", text}});
}

}  // namespace em
