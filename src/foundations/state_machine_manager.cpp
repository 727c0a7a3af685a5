/*
 * Ties a state machine runner to the life of a scene component: the first frame makes it and
 * publishes it through the description, OnFrame lets it take automatic transitions, and
 * destruction withdraws it.
 */
#include "foundations/state_machine_manager.h"

#include "foundations/blackboard.h"
#include "foundations/callback_args.h"
#include "foundations/data_listeners.h"
#include "foundations/foundations_demo.h"
#include "foundations/polymorphic_codec.h"
#include "foundations/state_listeners.h"
#include "foundations/state_machine.h"
#include "foundations/text_links.h"
#include "foundations/typed_data.h"
#include "platform/content/content.h"

#include "platform/content/reflection.h"

#include "platform/core/log.h"

namespace em {

void StateMachineManager::OnFirstFrame() {
    if (!description) return;
    if (!description->_startingState) {
        Log::Error("The State Machine \"" + std::string(description->Name()) +
                       "\" needs a starting state.",
                   this);
        return;
    }
    // The starting state is entered inside this constructor, before SetRunner, so a request made
    // through the description by its enter behaviours does not reach this runner.
    _runner = std::make_unique<StateMachineRunner>(*description);
    owner_ = description;
    description->SetRunner(_runner.get());
}

void StateMachineManager::OnFrame() {
    if (_runner) _runner->CheckAutomaticTransition();
}

void StateMachineManager::OnDestroy() {
    if (!_runner) return;
    // Another manager may since have published its own runner on the same description, so the
    // pointer is cleared only if it is ours. This happens before the reset, while the address is
    // still valid to compare.
    if (StateMachineDescription* d = owner_.Get())
        if (d->Runner() == _runner.get()) d->SetRunner(nullptr);
    _runner.reset();
}

void StateMachineManager::Reflect(TypeBuilder<StateMachineManager>& t) {
    t.Field("description", &StateMachineManager::description);
}

}  // namespace em
