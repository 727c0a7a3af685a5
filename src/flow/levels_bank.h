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
template <class T>
class TypeBuilder;

/// One sub-level.
class LevelData : public DataAsset {
  public:
    static void Reflect(TypeBuilder<LevelData>& t);
    enum class LevelState { NotDone = 0, Current = 1, Done = 2 };

    /// Played again in the looping phase.
    bool isLooped = true;
    /// The object template of the level.
    TemplateRef levelPrefab;

    /// Reads the stored state (NotDone when absent), caches and returns it.
    LevelState CurrentState();
    /// Caches and stores the state.
    void SetCurrentState(LevelState state);
    /// "LevelData_" + name + "_CurrentState".
    std::string StateKey() const;

    /// The live instance while the level is loaded; none otherwise.
    Level* LevelInstance() const;
    /// Set by the level loader as it loads (and clears) the level.
    void SetLevelInstance(Level* level);

    /// A level template that could not be played to its end (see flow/level_checks.h).
    void Validate(std::vector<std::string>& problems) const override;

  private:
    Ref<Level> levelInstance;
    LevelState currentState = LevelState::NotDone;  // cache of the persisted state
};

/// An ordered list of sub-levels.
class ChapterData : public DataAsset {
  public:
    static void Reflect(TypeBuilder<ChapterData>& t);
    std::vector<LevelData*> subLevels;
};

class LevelsBank : public DataAsset {
  public:
    static void Reflect(TypeBuilder<LevelsBank>& t);
    /// The first-pass catalogue, in play order.
    std::vector<ChapterData*> chapters;

    /// The highest level number the game counts to: a million levels is a year of play without
    /// a break. A number past it is brought back round the loop (see SetCurrentLevelID).
    static constexpr int kMaxLevelID = 999'999;

    /// Rebuilds the looped chapters and restores the level number from the preference store. A
    /// stored number outside 0..kMaxLevelID (an edited save) is warned about and replaced: a
    /// negative one by 0, a larger one by the number of the same looped sub-level below the
    /// limit.
    void Init();
    /// The stored level number (0 when absent; a stored value that is not an int is treated as
    /// absent, with a warning).
    int CurrentLevelID() const;
    /// Stores the level number and places the chapter and sub-level indices on it. A number past
    /// kMaxLevelID goes back round the loop by whole laps until it is below the limit, so the
    /// next level stays the one the player expects and every later + 1 stays inside the int.
    void SetCurrentLevelID(int id);
    /// The level number the indices were last placed on (by SetCurrentLevelID or Init).
    int PlacedLevelID() const { return currentLevelID; }
    int CurrentChapterID() const { return currentChapterID; }
    int CurrentSubLevelID() const { return currentSubLevelID; }
    /// The looping catalogue: copies of the chapters holding only looped sub-levels, rebuilt
    /// by Init.
    const std::vector<ChapterData*>& LoopedChapters() const { return loopedChapters; }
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
    /// `id` taken back by whole laps of the loop until it is kMaxLevelID or less.
    int WithinLimit(int id) const;
    bool InFirstPass() const { return currentLevelID < GetTotalLevelsCountNoLooped(); }
    const std::vector<ChapterData*>& PhaseList() const {
        return InFirstPass() ? chapters : loopedChapters;
    }
    int currentLevelID = 0;
    int currentChapterID = 0;
    int currentSubLevelID = 0;
    std::vector<ChapterData*> loopedChapters;
    // Looped copies are owned here; loopedChapters only points at them.
    std::vector<std::unique_ptr<ChapterData>> ownedCopies_;
};

void RegisterLevelTypes();

}  // namespace em
