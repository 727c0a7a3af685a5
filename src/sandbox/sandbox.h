#pragma once
// Small components that exercise the engine in the sandbox scene: a timed sequence that ticks
// every second of game time, objects made from a template and one of them destroyed, and a
// preference that counts the runs.

#include <string>

#include "platform/content/template_ref.h"
#include "platform/core/component.h"

namespace em::sandbox {

/// Logs each whole second of game time from a timed sequence.
class SandboxClock : public Component {
  public:
    float interval = 1.0f;
    void OnFirstFrame() override;
    int Ticks() const { return ticks_; }

  private:
    Sequence Tick();
    int ticks_ = 0;
};

/// Makes `count` copies of a template in a row at its first frame, and destroys the first of
/// them after `destroyAfter` seconds.
class SandboxSpawner : public Component {
  public:
    TemplateRef crate;
    int count = 3;
    float spacing = 2.0f;
    float destroyAfter = 2.0f;
    void OnFirstFrame() override;

  private:
    Sequence DestroyFirst();
    Ref<GameObject> first_;
};

/// Counts the runs in the preference "Sandbox_RunCount", read back on the next run.
class SandboxRunCounter : public Component {
  public:
    void OnWake() override;
    int RunNumber() const { return run_; }

  private:
    int run_ = 0;
};

/// Turns its object about the up axis.
class Spinner : public Component {
  public:
    float degreesPerSecond = 90.0f;
    void OnFrame() override;
};

void RegisterSandboxTypes();

}  // namespace em::sandbox
