/*
 * Prepares the data bank at start-up by clearing the event registry and then loading the entries
 * that the blackboards list.
 */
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

void BlackboardBootstrap::Initialization() {
    for (DataAsset* asset : AssetRegistry::All()) {
        // The registry lists other data assets too; the cast picks out the blackboards.
        auto* board = dynamic_cast<Blackboard*>(asset);
        if (!board) continue;
        for (ScriptableData<>* data : board->dataKeys)
            if (data) data->Load();
    }
}

void InitialiseDataBank() {
    // Comes first, since clearing afterwards would wipe any event registered during loading.
    EventProvider<>::Initialise();
    BlackboardBootstrap::Initialization();
}

void Blackboard::Reflect(TypeBuilder<Blackboard>& t) {
    t.Field("dataKeys", &Blackboard::dataKeys);
}

}  // namespace em
