#pragma once
// The level catalogue: chapters of sub-levels, the ever-growing level number mapped onto them
// (every sub-level once, then forever over the looped ones), and the progress kept in the
// preference store under "CurrentLevelID" and "LevelData_<name>_CurrentState".

#include <memory>
#include <string>
#include <vector>

#include "platform/content/data_asset.h"
#include "platform/content/template_ref.h"

namespace em {

class Level;

/// One sub-level.
class LevelData : public DataAsset {
  public:
    enum class LevelState { NotDone = 0, Current = 1, Done = 2 };

    /// Played again in the looping phase.
    bool isLooped = true;
    /// The object template of the level.
    TemplateRef levelPrefab;
    /// The live instance while the level is loaded.
    Ref<Level> levelInstance;
    /// Cache of the persisted state.
    LevelState currentState = LevelState::NotDone;

    /// Reads the stored state (NotDone when absent), caches and returns it.
    LevelState CurrentState();
    /// Caches and stores the state.
    void SetCurrentState(LevelState state);
    /// "LevelData_" + name + "_CurrentState".
    std::string StateKey() const;
};

/// An ordered list of sub-levels.
class ChapterData : public DataAsset {
  public:
    std::vector<LevelData*> subLevels;
};

class LevelsBank : public DataAsset {
  public:
    int currentLevelID = 0;
    int currentChapterID = 0;
    int currentSubLevelID = 0;
    /// The first-pass catalogue, in play order.
    std::vector<ChapterData*> chapters;
    /// The looping catalogue: copies of the chapters holding only looped sub-levels.
    std::vector<ChapterData*> loopedChapters;

    /// Rebuilds the looped chapters and restores the level number from the preference store.
    void Init();
    /// The stored level number (0 when absent; a stored value that is not an int is treated as
    /// absent, with a warning).
    int CurrentLevelID() const;
    /// Stores the level number and places the chapter and sub-level indices on it.
    void SetCurrentLevelID(int id);
    int CurrentChapterID() const { return currentChapterID; }
    int CurrentSubLevelID() const { return currentSubLevelID; }
    ChapterData* GetCurrentChapter() const;
    LevelData* GetCurrentSubLevel() const;
    /// Writes Done / Current / NotDone for every sub-level of the current chapter.
    void UpdateSubLevelsState();
    int GetTotalLevelsCountNoLooped() const;
    int GetTotalLevelsCountLooped() const;
    ChapterData* GetNextChapter() const;
    LevelData* GetSubLevel(int rawID) const;
    ChapterData* GetChapter(int rawID) const;
    LevelData* GetNextSubLevel() const;

    void Validate(std::vector<std::string>& problems) const override;

  private:
    struct Position {
        int chapter = 0;
        int subLevel = 0;
    };
    static Position Walk(const std::vector<ChapterData*>& list, int steps);
    bool InFirstPass() const { return currentLevelID < GetTotalLevelsCountNoLooped(); }
    const std::vector<ChapterData*>& PhaseList() const {
        return InFirstPass() ? chapters : loopedChapters;
    }
    // Looped copies are owned here; the lists above only point at them.
    std::vector<std::unique_ptr<ChapterData>> ownedCopies_;
};

void RegisterLevelTypes();

}  // namespace em
