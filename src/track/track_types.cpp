#include "track/track_types.h"

#include "platform/content/content.h"
#include "track/ending_gain_manager.h"
#include "track/evolution_unit_tag.h"
#include "track/gate.h"
#include "track/gate_placement.h"

namespace em {

void RegisterTrackTypes() {
    RegisterEvolutionUnitTypes();  // the gate actions
    RegisterEnum<Gate::gateSide>(
        "gateSide", {{"LEFT", Gate::gateSide::LEFT}, {"RIGHT", Gate::gateSide::RIGHT}});
    RegisterStruct<Gate::GateParameters>("GateParameters");
    RegisterComponent<Gate>("Gate");
    RegisterComponent<GateArea>("GateArea");
    RegisterComponent<GateStatic>("GateStatic");
    RegisterComponent<GateBounce>("GateBounce");
    RegisterComponent<EvolutionUnitTag>("EvolutionUnitTag");
    RegisterComponent<EndingGainManager>("EndingGainManager");
}

}  // namespace em
