#pragma once
// For content/scenes/runner_demo.json: plays the runner on its own, as a timed sequence. It
// loads the first sub-level, idles, enters the run, adds units until the carried tool has
// changed twice, swings it, then loads the next sub-level and shows the rest of the
// character's moves there: a knock-back hit, a win dance, and on a second try a loss fall.
// Steering comes from the finger (the mouse, or --input content/input/runner_demo_drag.json).
//
//   {"type": "RunnerDemo", "loader": {"ref": "/Levels"}, "player": {"ref": "/Player"},
//    "character": {"ref": "/Player/Visual"}, "unitsPerStep": 30, "stepSeconds": 1.2}

#include "platform/core/color.h"
#include "platform/core/component.h"
#include "platform/core/sequence.h"

namespace em {

template <class T>
class TypeBuilder;
class LevelLoader;
class Player;
class PlayerController;
namespace Characters {
class CharacterAnimations;
}
namespace Utils {
class Ragdoll;
}

class RunnerDemo : public Component {
  public:
    static void Reflect(TypeBuilder<RunnerDemo>& t);

    Ref<LevelLoader> loader;
    Ref<Player> player;
    /// The character's animation driver and ragdoll (on the visual).
    Ref<Characters::CharacterAnimations> character;
    Ref<Utils::Ragdoll> ragdoll;
    /// Units added per step while the tool is growing, and the seconds between steps.
    int unitsPerStep = 30;
    float stepSeconds = 1.2f;
    /// Colour of the screen flash of each step.
    Color gainColor{0.3f, 1.0f, 0.4f, 0.5f};
    /// How many times the tool changed in this run.
    int toolChanges = 0;
    /// The demo's phase, for the trace and tests: "idle", "run", "grow", "swing", "next level",
    /// "hit", "win", "retry", "lose", "done".
    const char* phase = "idle";

    void OnEnable() override;

  private:
    Sequence Run();
    Sequence EnterLevel(bool next);
    void EnterRun();
    void Mark(const char* what);
};

void RegisterRunnerDemoTypes();

}  // namespace em
