#pragma once
// Registers the track's components with the content system. Idempotent.

namespace em {

/// Gate (with GateParameters, gateSide), GateArea, GateStatic, GateBounce, EvolutionUnitTag,
/// Obstacle, ObstacleArea, DataCollectible, ToolInstance, MiningGate, Blocks, EndingManager,
/// EndingGainManager, EndingObjectVisualizer.
void RegisterTrackTypes();

}  // namespace em
