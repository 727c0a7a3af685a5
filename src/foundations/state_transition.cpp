/*
 * Tests and prepares the conditions on one edge of the state graph and names the edge's fields for
 * content.
 */
#include "foundations/state_transition.h"

#include "foundations/blackboard.h"
#include "foundations/callback_args.h"
#include "foundations/data_listeners.h"
#include "foundations/foundations_demo.h"
#include "foundations/polymorphic_codec.h"
#include "foundations/state_listeners.h"
#include "foundations/state_machine.h"
#include "foundations/state_machine_manager.h"
#include "foundations/text_links.h"
#include "foundations/typed_data.h"
#include "platform/content/content.h"

#include "platform/content/reflection.h"

namespace em {

bool StateTransition::ShouldTransition() const {
    // Conditions are alternatives: the first that holds ends the search and later ones are not
    // evaluated. A null entry counts as not holding.
    for (const auto& c : transitionConditions)
        if (c && c->Value()) return true;
    return false;
}

void StateTransition::Initialize() const {
    // This can be const because it changes the condition objects, not the vector of pointers;
    // copies of the transition share the result.
    for (const auto& c : transitionConditions)
        if (c) c->Initialize();
}

void StateTransition::Reflect(TypeBuilder<StateTransition>& t) {
    t.Field("startState", &StateTransition::startState)
        .Field("endState", &StateTransition::endState)
        .Field("transitionMode", &StateTransition::transitionMode)
        .Field("transitionConditions", &StateTransition::transitionConditions);
}

}  // namespace em
