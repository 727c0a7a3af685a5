#include "foundations/blackboard.h"

namespace em {

void BlackboardBootstrap::Initialization() {
    for (DataAsset* asset : AssetRegistry::All()) {
        auto* board = dynamic_cast<Blackboard*>(asset);
        if (!board) continue;
        for (ScriptableData<>* data : board->dataKeys)
            if (data) data->Load();
    }
}

void InitialiseDataBank() {
    EventProvider<>::Initialise();
    BlackboardBootstrap::Initialization();
}

}  // namespace em
