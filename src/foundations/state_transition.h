#pragma once
// Transitions of the game-state machine and the conditions of automatic ones.
//
//   {"startState": {"asset": "Menu"}, "endState": {"asset": "InGame"},
//    "transitionMode": "Automatic",
//    "transitionConditions": [ {"type": "IntConditionData", "m_Data": {"asset": "Taps"},
//        "m_compareLocal": true, "m_ComparedLocal": 0, "m_comparison": "Greater"} ]}
//
// An automatic transition fires when at least one of its conditions holds (an empty list never
// fires). A condition compares its watched asset's Value (the type's default when the key is
// empty) with a local constant or with another asset.

#include <memory>
#include <string>
#include <vector>

#include "foundations/state_interfaces.h"
#include "foundations/typed_data.h"
#include "foundations/value_traits.h"

namespace em {

template <class T>
class TypeBuilder;

class State;

/// One edge of a state graph. A plain value: copied into events, built on the fly for the
/// default state.
struct StateTransition {
    static void Reflect(TypeBuilder<StateTransition>& t);
    /// How a transition may be taken.
    enum class TransitionMode { Automatic = 0, Manual = 1, AutomaticAndManual = 2 };

    /// Authored; the transition leaves this state. Null ends never match a state.
    State* startState = nullptr;
    /// Authored; the state entered.
    State* endState = nullptr;
    TransitionMode transitionMode = TransitionMode::Automatic;
    /// Authored; shared by copies of the transition.
    std::vector<std::shared_ptr<IStateMachineTransitionCompare>> transitionConditions;

    /// At least one condition holds; false for an empty list.
    bool ShouldTransition() const;
    /// Initialize() on every condition, in order (the conditions are shared, not copied).
    void Initialize() const;
};

// ---------------------------------------------------------------------------------------------
// Conditions
// ---------------------------------------------------------------------------------------------

template <class TData = void, class T = void>
class ConditionData;

/// Untyped base of the conditions.
template <>
class ConditionData<void, void> : public IStateMachineTransitionCompare {
  public:
    /// How the watched value must relate to its reference.
    enum class Comparison { Greater = 0, Less = 1, Equals = 2, NotEqual = 3 };
    void Initialize() override {}
};

/// A condition on a data asset TData holding a T.
template <class TData, class T>
class ConditionData : public ConditionData<> {
  public:
    /// Authored: the watched asset; a condition without one compares as −1.
    TData* m_Data = nullptr;
    /// Authored: compare with m_ComparedLocal instead of m_ComparedData.
    bool m_compareLocal = false;
    /// Authored: the local reference value.
    T m_ComparedLocal{};
    /// Authored: the reference asset.
    TData* m_ComparedData = nullptr;
    /// Authored.
    Comparison m_comparison = Comparison::Greater;

    /// The watched value ordered against its reference: negative, zero or positive; −1 when
    /// there is nothing to compare.
    int Compare() const {
        if (!m_Data) return -1;
        if (m_compareLocal) return CompareValues<T>(m_Data->Value(), m_ComparedLocal);
        if (!m_ComparedData) return -1;
        return CompareValues<T>(m_Data->Value(), m_ComparedData->Value());
    }
    bool Value() const override {
        switch (m_comparison) {
            case Comparison::Greater:
                return Compare() > 0;
            case Comparison::Less:
                return Compare() < 0;
            case Comparison::Equals:
                return Compare() == 0;
            case Comparison::NotEqual:
                return Compare() != 0;
        }
        return false;
    }
};

class BoolConditionData : public ConditionData<BoolScriptableData, bool> {};
class FloatConditionData : public ConditionData<FloatScriptableData, float> {};
class IntConditionData : public ConditionData<IntScriptableData, int> {};
class StringConditionData : public ConditionData<StringScriptableData, std::string> {};

}  // namespace em
