/*
 * Turns one ever-growing level number into a chapter and a sub-level, and keeps that number and
 * each sub-level's state in the preference store. Numbers below the catalogue's total index
 * `chapters` directly; higher ones go round `loopedChapters`, a filtered copy that Init derives.
 * Init must therefore run before a number is placed in the looping phase. SetCurrentLevelID then
 * stores the number and sets the indices that the getters for the current chapter and sub-level
 * read, while GetSubLevel, GetChapter and GetNextSubLevel work on the first-pass list in either
 * phase.
 */
#include "flow/levels_bank.h"

#include <fmt/format.h>

#include "flow/level.h"
#include "flow/level_checks.h"
#include "platform/content/content.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"

namespace em {

namespace {
// Saved progress is found under this exact text, so changing it makes existing players start from
// level 0.
constexpr const char* kLevelKey = "CurrentLevelID";

// Euclid would wrap negatives round; the catalogue's remainder keeps the sign of the number,
// and a negative walk takes no step.
int Remainder(int a, int n) {
    // An empty catalogue gives n = 0; answering 0 avoids a division by zero and leaves the walk at
    // its start.
    return n > 0 ? a % n : 0;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// LevelData
// ---------------------------------------------------------------------------------------------

void LevelData::Reflect(TypeBuilder<LevelData>& t) {
    t.Field("isLooped", &LevelData::isLooped).Field("levelPrefab", &LevelData::levelPrefab);
}

// The key is built from the asset's name, so renaming a sub-level loses its saved state, and two
// with the same name share one.
std::string LevelData::StateKey() const {
    return "LevelData_" + std::string(Name()) + "_CurrentState";
}

Level* LevelData::LevelInstance() const {
    return levelInstance.Get();
}

void LevelData::SetLevelInstance(Level* level) {
    levelInstance = level;
}

void LevelData::Validate(std::vector<std::string>& problems) const {
    // A sub-level without a template is reported when it is loaded; one with a template must
    // be playable to its end.
    if (const GameObject* root = levelPrefab.Prototype())
        CheckLevelTemplate(*root, levelPrefab.Path(), problems);
}

LevelData::LevelState LevelData::CurrentState() {
    const int stored = Prefs::GetInt(StateKey(), 0);
    // The range is checked before the cast, so a stored 3 or -1 reads as NotDone instead of an
    // unnamed enum value.
    currentState =
        (stored >= 0 && stored <= 2) ? static_cast<LevelState>(stored) : LevelState::NotDone;
    return currentState;
}

void LevelData::SetCurrentState(LevelState state) {
    currentState = state;
    Prefs::SetInt(StateKey(), static_cast<int>(state));
}

// ---------------------------------------------------------------------------------------------
// ChapterData, LevelsBank
// ---------------------------------------------------------------------------------------------

void ChapterData::Reflect(TypeBuilder<ChapterData>& t) {
    t.Field("subLevels", &ChapterData::subLevels);
}

// Only `chapters` is authored; the looped list and the current indices are left out because Init
// derives them.
void LevelsBank::Reflect(TypeBuilder<LevelsBank>& t) {
    t.Field("chapters", &LevelsBank::chapters).Operation("Init", &LevelsBank::Init);
}

// This total is also the first level number of the looping phase: with 5 sub-levels, levels 0 to 4
// are the first pass and 5 starts the loop.
int LevelsBank::GetTotalLevelsCountNoLooped() const {
    int n = 0;
    for (const ChapterData* c : chapters)
        if (c) n += static_cast<int>(c->subLevels.size());
    return n;
}

// The length of one lap, 0 until Init has built the looped list or when nothing is looped.
int LevelsBank::GetTotalLevelsCountLooped() const {
    int n = 0;
    for (const ChapterData* c : loopedChapters)
        if (c) n += static_cast<int>(c->subLevels.size());
    return n;
}

// Steps through the list one sub-level at a time, moving to the next chapter when one runs out.
// With chapters of 3 and 2 sub-levels, 4 steps go (0,1), (0,2), (1,0), (1,1). Zero or negative
// steps, or an empty list, give (0,0).
LevelsBank::Position LevelsBank::Walk(const std::vector<ChapterData*>& list, int steps) {
    Position p;
    for (int k = 0; k < steps && !list.empty(); ++k) {
        ++p.subLevel;
        if (p.subLevel >=
            static_cast<int>(list[static_cast<size_t>(p.chapter)]->subLevels.size())) {
            p.subLevel = 0;
            // Walks are always shorter than the list, but never run off its end.
            p.chapter = (p.chapter + 1) % static_cast<int>(list.size());
        }
    }
    return p;
}

void LevelsBank::Init() {
    // The list of raw pointers is emptied before the copies it points at are destroyed.
    loopedChapters.clear();
    ownedCopies_.clear();
    for (const ChapterData* c : chapters) {
        if (!c) continue;
        auto copy = std::make_unique<ChapterData>();
        for (LevelData* l : c->subLevels)
            if (l && l->isLooped) copy->subLevels.push_back(l);
        // Leaving a chapter costs Walk a step, so an empty copy would use up a step that the
        // looped total does not count.
        if (copy->subLevels.empty()) continue;
        // The raw pointer is taken before the move; it stays valid because only ownership moves,
        // not the chapter itself.
        loopedChapters.push_back(copy.get());
        ownedCopies_.push_back(std::move(copy));
    }
    int stored = Prefs::HasKey(kLevelKey) ? CurrentLevelID() : 0;
    // WithinLimit needs the length of a lap, so this check has to follow the rebuild of the looped
    // list above.
    if (stored < 0 || stored > kMaxLevelID) {
        const int replaced = stored < 0 ? 0 : WithinLimit(stored);
        Log::Warning(
            fmt::format("\"{}\" in the saved progress is {}, outside 0 to {}; playing "
                        "level {} instead",
                        kLevelKey, stored, kMaxLevelID, replaced));
        stored = replaced;
    }
    // This also writes the number back, so a replaced or unreadable value is corrected in the
    // store, and a first run creates the key.
    SetCurrentLevelID(stored);
}

int LevelsBank::WithinLimit(int id) const {
    if (id <= kMaxLevelID) return id;
    const int64_t lap = GetTotalLevelsCountLooped();
    if (lap <= 0) return kMaxLevelID;  // nothing to go round: the limit itself
    // Rounds up to the fewest laps that reach the limit; whole laps keep the same place in the
    // loop. For id 1,000,005 and a lap of 4, the excess is 6, laps = (6 + 3) / 4 = 2, and the
    // result is 999,997. The 64-bit sum cannot overflow.
    const int64_t laps = (static_cast<int64_t>(id) - kMaxLevelID + lap - 1) / lap;
    return static_cast<int>(id - laps * lap);
}

// Reads the store on each call, not the cached number, so it can differ from PlacedLevelID if the
// key was written elsewhere.
int LevelsBank::CurrentLevelID() const {
    if (!Prefs::HasKey(kLevelKey)) return 0;
    if (const auto v = Prefs::Store().TryGetInt(kLevelKey)) return *v;
    Log::Warning(
        fmt::format("\"{}\" in the saved progress is not a whole number; starting from "
                    "level 0",
                    kLevelKey));
    return 0;
}

void LevelsBank::SetCurrentLevelID(int id) {
    id = WithinLimit(id);
    currentLevelID = id;
    Prefs::SetInt(kLevelKey, id);
    const int n = GetTotalLevelsCountNoLooped();
    Position p = Walk(chapters, Remainder(id, n));
    // The loop counts from the end of the first pass. With 5 sub-levels of which 3 are looped,
    // level 12 takes (12 - 5) % 3 = 1 step through the looped list.
    if (id >= n) p = Walk(loopedChapters, Remainder(id - n, GetTotalLevelsCountLooped()));
    currentChapterID = p.chapter;
    currentSubLevelID = p.subLevel;
}

ChapterData* LevelsBank::GetCurrentChapter() const {
    const auto& list = PhaseList();
    // Also covers an empty phase list, such as the looping phase when no sub-level is looped:
    // index 0 is then already out of range.
    if (currentChapterID < 0 || currentChapterID >= static_cast<int>(list.size())) return nullptr;
    return list[static_cast<size_t>(currentChapterID)];
}

LevelData* LevelsBank::GetCurrentSubLevel() const {
    const ChapterData* c = GetCurrentChapter();
    if (!c || currentSubLevelID < 0 || currentSubLevelID >= static_cast<int>(c->subLevels.size()))
        return nullptr;
    return c->subLevels[static_cast<size_t>(currentSubLevelID)];
}

// In the looping phase the chapter is a copy but its sub-levels are the shared assets, so this
// overwrites their first-pass states. Sub-levels left out of the loop keep theirs.
void LevelsBank::UpdateSubLevelsState() {
    const ChapterData* c = GetCurrentChapter();
    if (!c) return;
    for (int i = 0; i < static_cast<int>(c->subLevels.size()); ++i) {
        const auto state = i < currentSubLevelID    ? LevelData::LevelState::Done
                           : i == currentSubLevelID ? LevelData::LevelState::Current
                                                    : LevelData::LevelState::NotDone;
        c->subLevels[static_cast<size_t>(i)]->SetCurrentState(state);
    }
}

// Wraps within the current phase's list: after the last first-pass chapter comes the first of
// `chapters`, not the first looped one.
ChapterData* LevelsBank::GetNextChapter() const {
    const auto& list = PhaseList();
    if (list.empty()) return nullptr;
    const int c = currentChapterID + 1;
    return c >= static_cast<int>(list.size()) ? list.front() : list[static_cast<size_t>(c)];
}

LevelData* LevelsBank::GetSubLevel(int rawID) const {
    if (chapters.empty()) return nullptr;
    // Numbers past the total wrap round: with 5 sub-levels, rawID 7 gives the one at 2. A negative
    // rawID gives the first.
    const Position p = Walk(chapters, Remainder(rawID, GetTotalLevelsCountNoLooped()));
    return chapters[static_cast<size_t>(p.chapter)]->subLevels[static_cast<size_t>(p.subLevel)];
}

ChapterData* LevelsBank::GetChapter(int rawID) const {
    if (chapters.empty()) return nullptr;
    return chapters[static_cast<size_t>(
        Walk(chapters, Remainder(rawID, GetTotalLevelsCountNoLooped())).chapter)];
}

LevelData* LevelsBank::GetNextSubLevel() const {
    // Defined on the first-pass catalogue whatever the phase: the next one in `chapters`.
    const int n = GetTotalLevelsCountNoLooped();
    // Beyond this check at least one chapter exists, so `chapters.front()` below has something to
    // return.
    if (n == 0) return nullptr;
    // A negative level number walks no step: its current sub-level is the very first.
    const int at = std::max(0, Remainder(CurrentLevelID(), n));
    // With 5 sub-levels, level 9 is at 4, the last, so the next is the first again; level 6 is at
    // 1 and goes on to 2.
    if (at + 1 == n) return chapters.front()->subLevels.front();
    return GetSubLevel(at + 1);
}

// Gathers every problem instead of stopping at the first, so one pass reports the whole bank.
void LevelsBank::Validate(std::vector<std::string>& problems) const {
    bool anyLooped = false;
    for (size_t i = 0; i < chapters.size(); ++i) {
        const ChapterData* c = chapters[i];
        if (!c) {
            problems.push_back(
                fmt::format("LevelsBank '{}': chapter {} is empty (null)", Name(), i));
            continue;
        }
        if (c->subLevels.empty())
            problems.push_back(
                fmt::format("LevelsBank '{}': chapter '{}' has no sub-levels", Name(), c->Name()));
        for (const LevelData* l : c->subLevels) {
            if (!l) {
                problems.push_back(fmt::format(
                    "LevelsBank '{}': chapter '{}' lists a missing sub-level", Name(), c->Name()));
            } else if (l->isLooped) {
                anyLooped = true;
            }
        }
    }
    // The looping problem is reported only when there are chapters, since an empty bank would
    // otherwise be listed twice for one cause.
    if (chapters.empty())
        problems.push_back(fmt::format("LevelsBank '{}' has no chapters", Name()));
    else if (!anyLooped)
        problems.push_back(
            fmt::format("LevelsBank '{}': no sub-level is looped, so the game "
                        "could not go on after the first pass",
                        Name()));
}

void RegisterLevelTypes() {
    RegisterEnum<LevelData::LevelState>("LevelState", {{"NotDone", LevelData::LevelState::NotDone},
                                                       {"Current", LevelData::LevelState::Current},
                                                       {"Done", LevelData::LevelState::Done}});
    RegisterAsset<LevelData>("LevelData");
    RegisterAsset<ChapterData>("ChapterData");
    RegisterAsset<LevelsBank>("LevelsBank");
}

}  // namespace em
