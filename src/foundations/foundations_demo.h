#pragma once
// Two small components for the foundations demo scene (content/scenes/foundations_demo.json):
// a ticker that fires a callback list on a timer, and a note that writes what it is told into
// the run trace, so a headless run shows what the state graph did.

#include <string>

#include "platform/content/callback_list.h"
#include "platform/core/component.h"

namespace em {

template <class T>
class TypeBuilder;

/// Invokes onTick every `interval` seconds of game time, `count` times (0: for ever).
class DemoTicker : public Component {
  public:
    static void Reflect(TypeBuilder<DemoTicker>& t);
    /// Seconds of scaled game time between ticks; at least one frame.
    float interval = 1.0f;
    /// Ticks before it stops; 0 never stops.
    int count = 0;
    CallbackList<> onTick;

    void OnFirstFrame() override;
    int Ticks() const { return ticks_; }

  private:
    Sequence Tick();
    int ticks_ = 0;
};

/// Writes {"event": "foundations", "object": <its object's name>, "note": text} to the trace.
class DemoTraceNote : public Component {
  public:
    static void Reflect(TypeBuilder<DemoTraceNote>& t);
    void Note(const std::string& text);
};

}  // namespace em
