#pragma once
// Owns the current level: when it wakes it fixes the frame rate, initialises the catalogue and
// publishes the level number; on request it replaces the level instance with the template of
// the current sub-level, starts the player on it, records sub-level progress and tells
// analytics. Labels show the 1-based level number after "Level ".
//
//   {"type": "LevelLoader", "levelsBank": {"asset": "Levels"}, "levelID": {"asset": "LevelID"},
//    "_currentLevelTexts": [{"ref": "/Hud/LevelText"}]}

#include <vector>

#include "flow/level.h"
#include "flow/levels_bank.h"
#include "foundations/typed_data.h"
#include "platform/core/scene_singleton.h"
#include "platform/ui/text.h"

namespace em {

template <class T>
class TypeBuilder;

class LevelLoader : public SceneSingleton<LevelLoader> {
  public:
    static void Reflect(TypeBuilder<LevelLoader>& t);

    /// The level catalogue; editor-set.
    LevelsBank* levelsBank = nullptr;
    /// The 0-based level number published to the game; editor-set.
    IntScriptableData* levelID = nullptr;
    /// Every LoadLevel(n) loads forcedLevelID instead.
    bool forceLoadLevel = false;
    int forcedLevelID = 0;
    /// Labels that show "Level " and the 1-based number.
    std::vector<Ref<Text>> _currentLevelTexts;

    /// Target frame rate 60, catalogue Init, levelID from the stored number, labels.
    void OnWake() override;

    /// Stores `levelID` (or forcedLevelID when forced) as the level number, then LoadLevel().
    /// The published levelID is not changed.
    void LoadLevel(int levelID);
    /// Replaces the loaded level with the current sub-level's template. A sub-level or template
    /// that cannot be loaded is logged and leaves the loaded level as it is.
    void LoadLevel();
    /// LoadLevel(levelID.Value).
    void SetLevel();
    /// Stored number + 1, published; loads nothing and leaves the labels.
    void NextLevel();
    /// Stored number - 1, published, labels refreshed.
    void PreviousLevel();
    /// "Level " + (levelID + 1) on every label, in order.
    void UpdateLevelDisplay();
    int GetLevelNumber() const;

    /// The loaded level instance; none before the first load.
    Level* CurrentLevel() const { return lastLevelData ? lastLevelData->LevelInstance() : nullptr; }

  private:
    bool Check(const char* operation) const;
    LevelData* lastLevelData = nullptr;  // the sub-level loaded last; none at start
};

void RegisterLevelLoadingTypes();

}  // namespace em
