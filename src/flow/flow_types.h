#pragma once
// Registers the game-flow types with the content system. Idempotent.

namespace em {

/// LevelData, ChapterData, LevelsBank (RegisterLevelTypes), LevelsBalancing, GameController,
/// StateTransitionManager, EventHandler.
void RegisterFlowTypes();

}  // namespace em
