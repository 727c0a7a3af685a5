#pragma once
// AnimatorController: the state machine an Animator runs, as a data asset
// (content/data/**/Name.json). One layer: named parameters, states that each play a clip, a
// default state, and transitions between states (or from any state) guarded by conditions on
// the parameters and, optionally, by the source state's normalised time.
//
// The lists are plain data; Link() turns names into indices (and reports what does not fit)
// before an animator uses them. Content links while it loads and refuses broken controllers;
// code that builds or changes a controller calls Link() itself.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/animation_clip.h"
#include "platform/content/data_asset.h"

namespace em {

template <class T>
class TypeBuilder;

/// 32-bit FNV-1a of the bytes of `name` (offset basis 2166136261, prime 16777619), as a signed
/// int. Stable across runs and platforms, so hashes may be kept in constants and saves.
constexpr int AnimatorHash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (char c : name) {
        h ^= static_cast<uint8_t>(c);
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

// ---------------------------------------------------------------------------------------------
// Parameters, states, transitions
// ---------------------------------------------------------------------------------------------

enum class AnimatorParameterKind : uint8_t { Trigger, Bool, Int, Float };

/// A named value the game sets and conditions test. Content: {"name": "Run", "kind": "Bool",
/// "default": true}; "default" is a bool for Bool (a trigger starts unset), an integer for Int,
/// a number for Float.
struct AnimatorParameter {
    std::string name;
    AnimatorParameterKind kind = AnimatorParameterKind::Float;
    bool defaultBool = false;
    int defaultInt = 0;
    float defaultFloat = 0.0f;
};

/// If / IfNot test a Bool or Trigger; the others compare an Int or Float with `threshold`
/// (Equals and NotEqual on a Float compare exactly).
enum class AnimatorConditionMode : uint8_t { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
    static void Reflect(TypeBuilder<AnimatorCondition>& t);
    /// Name of a parameter of the controller.
    std::string parameter;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0.0f;
};

/// One state: plays `clip` (a linked asset or written inline; none is allowed: the state then
/// lasts one second per pass for its normalised time).
struct AnimatorState {
    static void Reflect(TypeBuilder<AnimatorState>& t);
    std::string name;
    ClipRef clip;
    /// Multiplies the animator's speed; below 0 counts as 0.
    float speed = 1.0f;
    /// Wraps around at the clip's end; when left out, the clip's own `loop`.
    std::optional<bool> loop;
};

/// The `from` of a transition that may leave whichever state is playing.
inline constexpr std::string_view kAnyState = "Any State";

/// Leaves `from` for `to` when every condition holds and, with hasExitTime, at the moment the
/// source state's normalised time reaches exitTime (each pass for a looping state with an
/// exitTime below 1, once otherwise). Triggers its conditions test are consumed when it fires.
struct AnimatorTransition {
    static void Reflect(TypeBuilder<AnimatorTransition>& t);
    /// A state's name, or kAnyState.
    std::string from;
    std::string to;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    /// Normalised time of the source state (1 = the end of its first pass).
    float exitTime = 1.0f;
    /// Cross-fade seconds: accepted and treated as 0 (the switch is instant).
    float duration = 0.0f;
    /// For a transition from kAnyState: may restart the state it leads to while it plays.
    bool canTransitionToSelf = false;
};

// ---------------------------------------------------------------------------------------------
// Controller
// ---------------------------------------------------------------------------------------------

class AnimatorController : public DataAsset {
  public:
    static void Reflect(TypeBuilder<AnimatorController>& t);

    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    /// Name of the state an animator starts in; empty means the first state.
    std::string defaultState;

    /// Something Link() found that does not fit. `at` is the JSON pointer of the offending
    /// value inside the controller's file ("/transitions/2/to").
    struct Problem {
        std::string at;
        std::string message;
        /// Which lists the problem involves (kParameterList | ...), for the content reader.
        uint8_t lists = 0;
    };
    static constexpr uint8_t kParameterList = 1;
    static constexpr uint8_t kStateList = 2;
    static constexpr uint8_t kTransitionList = 4;
    static constexpr uint8_t kDefaultStateField = 8;

    /// Resolves names into the linked view below; transitions that name unknown states or
    /// parameters are left out. Returns every problem (empty when all fits).
    std::vector<Problem> Link();
    /// Link() has run since the controller was made (it is not told of later edits).
    bool IsLinked() const { return linked_; }
    /// Links and logs the problems (content has already refused a broken file).
    void OnAssetEnable() override;

    // Linked view ----------------------------------------------------------------------------
    /// A condition with its parameter as an index into `parameters`.
    struct LinkedCondition {
        int parameter;
        AnimatorConditionMode mode;
        float threshold;
    };
    /// A transition with its states as indices into `states` (from -1: any state) and its
    /// conditions as a range of Conditions().
    struct LinkedTransition {
        int from;
        int to;
        uint32_t firstCondition;
        uint32_t conditionCount;
        const AnimatorTransition* source;
    };
    /// Index of the state whose name hashes to `nameHash`, or -1.
    int StateIndex(int nameHash) const;
    /// Index of the parameter whose name hashes to `nameHash`, or -1.
    int ParameterIndex(int nameHash) const;
    int StateHash(int index) const { return stateHashes_[static_cast<size_t>(index)]; }
    /// The state an animator starts in; -1 when there are no states.
    int DefaultStateIndex() const { return defaultIndex_; }
    /// In list order; those from any state have from == -1.
    const std::vector<LinkedTransition>& Transitions() const { return linkedTransitions_; }
    const std::vector<LinkedCondition>& Conditions() const { return linkedConditions_; }

  private:
    std::vector<int> stateHashes_;
    std::vector<int> parameterHashes_;
    std::vector<LinkedTransition> linkedTransitions_;
    std::vector<LinkedCondition> linkedConditions_;
    int defaultIndex_ = -1;
    bool linked_ = false;
    uint8_t listsRead_ = 0;  // lists read so far while the content loads
};

}  // namespace em
