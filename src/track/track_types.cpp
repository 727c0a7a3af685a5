/*
 * Ties the type names written in level data to the C++ types behind them, in one function that
 * covers enums, a plain struct and the track's components.
 */
#include "track/track_types.h"

#include "platform/content/content.h"
#include "track/blocks.h"
#include "track/ending_gain_manager.h"
#include "track/ending_manager.h"
#include "track/evolution_unit_tag.h"
#include "track/gate.h"
#include "track/gate_placement.h"
#include "track/mining_gate.h"
#include "track/obstacle.h"
#include "track/passed_gate_look.h"
#include "track/shaft_cost.h"
#include "track/tool_instance.h"

namespace em {

void RegisterTrackTypes() {
    RegisterEvolutionUnitTypes();  // the gate actions
    // Each string is the spelling data uses for a value, as in "myObstacleSide": "LEFT"; changing
    // one breaks content that already uses it.
    RegisterEnum<Gate::gateSide>(
        "gateSide", {{"LEFT", Gate::gateSide::LEFT}, {"RIGHT", Gate::gateSide::RIGHT}});
    RegisterEnum<DataCollectible::CollectibleType>(
        "CollectibleType", {{"DATA", DataCollectible::CollectibleType::DATA},
                            {"VIRUS", DataCollectible::CollectibleType::VIRUS}});
    // Registered as a struct because it is a value held in fields, not a component placed on an
    // object.
    RegisterStruct<Gate::GateParameters>("GateParameters");
    // The string is what an entry's "type" must match, such as {"type": "Obstacle"}. A new track
    // component needs its own line here.
    RegisterComponent<Gate>("Gate");
    RegisterComponent<GateArea>("GateArea");
    RegisterComponent<GateStatic>("GateStatic");
    RegisterComponent<GateBounce>("GateBounce");
    RegisterComponent<PassedGateLook>("PassedGateLook");
    RegisterComponent<EvolutionUnitTag>("EvolutionUnitTag");
    RegisterComponent<Obstacle>("Obstacle");
    RegisterComponent<ObstacleArea>("ObstacleArea");
    RegisterComponent<DataCollectible>("DataCollectible");
    RegisterComponent<ToolInstance>("ToolInstance");
    RegisterComponent<Blocks>("Blocks");
    RegisterComponent<MiningGate>("MiningGate");
    RegisterComponent<EndingManager>("EndingManager");
    RegisterComponent<EndingGainManager>("EndingGainManager");
    RegisterComponent<EndingObjectVisualizer>("EndingObjectVisualizer");
    RegisterComponent<ShaftCost>("ShaftCost");
}

}  // namespace em
