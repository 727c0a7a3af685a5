#pragma once
// The end of a level: the character is pulled onto the top of the shaft and mines down one
// block group every 0.6 s, each step costing more units and paying 5 money per unit, until the
// units run out or the groups do; then the level is won. It never loses.
//
//   {"type": "EndingManager", "_minePivot": {"ref": "Shaft/Top"},
//    "_blocks": [{"ref": "Shaft/B0"}, {"ref": "Shaft/B1"}],
//    "playerEvolutionUnitData": {"asset": "PlayerUnits"}, "losePerMine": 5}
// with the end of the track calling EndingTrigger.

#include <vector>

#include "foundations/typed_data.h"
#include "platform/content/callback_list.h"
#include "track/blocks.h"
#include "track/mining_gate.h"
#include "utils/singleton.h"

namespace em {

template <class T>
class TypeBuilder;
class ObjectData;

class EndingManager : public Singleton<EndingManager> {
  public:
    static void Reflect(TypeBuilder<EndingManager>& t);

    // Timing of a step, seconds of game time.
    static constexpr float kToPivot = 0.35f;  // the pull onto the shaft
    static constexpr float kBeforeStep = 0.35f;
    // The swing's blow as the shipped swing clip has it; a step lands with the tool's own blow.
    static constexpr float kSwingToImpact = 0.35f;
    static constexpr float kDrop = 1.5f, kDropTime = 0.15f;  // the fall into the next group
    static constexpr float kAfterDrop = 0.25f;  // from the impact to the next step: 0.6 s a step

    /// The top of the shaft, where the character is placed; editor-set.
    Ref<Transform> _minePivot;
    /// The shaft's groups, top first; editor-set.
    std::vector<Ref<Blocks>> _blocks;
    /// The player's units (the asset the player and the unit manager change); editor-set.
    IntScriptableData* playerEvolutionUnitData = nullptr;
    /// Base cost in units of one step.
    int losePerMine = 5;
    /// Invoked as the sequence starts.
    CallbackList<> onStartEnding;

    /// Raised as the group whose shattering ends the level breaks (the shaft's last, or the
    /// last the units pay for): the moment for a slow-motion beat.
    static StaticEvent& lastShatter();

    /// Starts the end of the level, once; a repeated call does nothing.
    void EndingTrigger();
    /// Units a step at index `i` costs (as the negative change): floor((ln(i + 1) + 1) × −lose).
    static int StepCost(int i, int lose);
    /// True once EndingTrigger has run.
    bool Started() const { return started_; }
    /// The index of the group being mined; only grows.
    int CurrentIndex() const { return CurI; }

  private:
    Sequence EOlLoop();
    Sequence Finish(const char* why);
    int CurI = 0;
    bool started_ = false;
};

/// Shows the player's final evolution object on the end screen, turning slowly. As a level
/// starts it makes a hidden copy of each object of the player's timeline (once per timeline),
/// so the win shows one without cloning anything.
///
///   {"type": "EndingObjectVisualizer", "spinSpeed": 60}
class EndingObjectVisualizer : public Singleton<EndingObjectVisualizer> {
  public:
    static void Reflect(TypeBuilder<EndingObjectVisualizer>& t);

    /// Degrees per second of game time the shown object turns about its up axis.
    float spinSpeed = 60.0f;

    /// Shows the current object under this object as its template places it, in place of the
    /// one an earlier call showed: its hidden copy, or a fresh clone when it has none.
    void Toggle();
    /// Makes the hidden copies of the player's timeline now (a level's start does it too).
    void Prepare();
    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;

  private:
    struct Copy {
        const ObjectData* data = nullptr;
        Ref<GameObject> object;
        glm::vec3 position{0.0f}, scale{1.0f};  // its template's placement, restored on show
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    };
    void Hide();
    std::vector<Copy> copies_;
    Ref<GameObject> shown_;
    ScopedConnection levelStarted_;  // to Level::levelStarted while enabled
};

}  // namespace em
