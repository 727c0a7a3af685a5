#include "foundations/state_transition.h"

namespace em {

bool StateTransition::ShouldTransition() const {
    for (const auto& c : transitionConditions)
        if (c && c->Value()) return true;
    return false;
}

void StateTransition::Initialize() const {
    for (const auto& c : transitionConditions)
        if (c) c->Initialize();
}

}  // namespace em
