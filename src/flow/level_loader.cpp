#include "flow/level_loader.h"

#include <fmt/format.h>

#include "flow/event_handler.h"
#include "foundations/value_traits.h"
#include "platform/content/content.h"
#include "platform/content/instantiate.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/engine/engine.h"
#include "platform/physics/physics_system.h"

namespace em {

void LevelLoader::Reflect(TypeBuilder<LevelLoader>& t) {
    t.Field("levelsBank", &LevelLoader::levelsBank)
        .Field("levelID", &LevelLoader::levelID)
        .Field("forceLoadLevel", &LevelLoader::forceLoadLevel)
        .Field("forcedLevelID", &LevelLoader::forcedLevelID, {0, LevelsBank::kMaxLevelID})
        .Field("_currentLevelTexts", &LevelLoader::_currentLevelTexts)
        .Operation("SetLevel", &LevelLoader::SetLevel)
        .Operation("NextLevel", &LevelLoader::NextLevel)
        .Operation("PreviousLevel", &LevelLoader::PreviousLevel)
        .Operation("LoadLevel", static_cast<void (LevelLoader::*)(int)>(&LevelLoader::LoadLevel))
        .Operation("UpdateLevelDisplay", &LevelLoader::UpdateLevelDisplay);
}

// Guards the operations that need both assets. When both are missing, the log names only
// levelsBank.
bool LevelLoader::Check(const char* operation) const {
    if (levelsBank && levelID) return true;
    Log::Error(fmt::format("LevelLoader.{}: {} is not set; nothing done", operation,
                           levelsBank ? "levelID" : "levelsBank"),
               this);
    return false;
}

void LevelLoader::OnWake() {
    // Touch screens run the game at 60 frames per second.
    Time::SetTargetFrameRate(60);
    if (!Check("wake")) return;
    // Init rebuilds the looping catalogue and settles the stored number, so it has to run before
    // that number is published and shown.
    levelsBank->Init();
    levelID->SetValue(levelsBank->CurrentLevelID());
    UpdateLevelDisplay();
}

void LevelLoader::LoadLevel(int id) {
    if (!Check("LoadLevel")) return;
    // The argument is replaced before it is stored, so a forced number also becomes the saved
    // level number.
    if (forceLoadLevel) id = forcedLevelID;
    levelsBank->SetCurrentLevelID(id);
    LoadLevel();
}

void LevelLoader::LoadLevel() {
    if (!Check("LoadLevel")) return;
    // What is to be loaded is checked before the loaded level goes, so a broken catalogue
    // entry never leaves the player without a level.
    LevelData* d = levelsBank->GetCurrentSubLevel();
    if (!d) {
        Log::Error(fmt::format("LevelLoader: catalogue '{}' yields no sub-level for level {}; "
                               "nothing loaded",
                               levelsBank->Name(), levelsBank->CurrentLevelID()),
                   this);
        return;
    }
    const GameObject* prototype = d->levelPrefab.Prototype();
    if (!prototype || !prototype->GetComponent<Level>()) {
        Log::Error(
            fmt::format("LevelLoader: sub-level '{}' has {}; nothing loaded", d->Name(),
                        prototype ? fmt::format("a template without a Level at its root ({})",
                                                d->levelPrefab.Path())
                                  : std::string("no level template")),
            this);
        return;
    }
    if (lastLevelData) {
        if (Level* old = lastLevelData->LevelInstance()) {
            // Off at once, gone at the end of the frame: nothing this frame finds it any more.
            old->GetGameObject().SetActive(false);
            Destroy(&old->GetGameObject());
        }
        lastLevelData->SetLevelInstance(nullptr);
    }
    UpdateLevelDisplay();
    lastLevelData = d;
    GameObject* instance = Instantiate(*prototype, &GetTransform());
    // The level's bodies join now, and what joins or meets in play finds its storage made.
    Physics::System().World().FlushPendingBodies();
    Level* level = instance->GetComponent<Level>();
    d->SetLevelInstance(level);
    levelsBank->UpdateSubLevelsState();
    level->Init(d, levelsBank->GetCurrentChapter());
    // Every level plays on the same rhythm of frames and physics steps, whatever an earlier
    // level's slow motion or a hitch left behind: its results depend on the level alone.
    Time::RealignPhysicsSteps();
    EventHandler::Instance()->Event_LevelStarted(levelID->Value());
}

void LevelLoader::SetLevel() {
    if (!Check("SetLevel")) return;
    LoadLevel(levelID->Value());
}

void LevelLoader::NextLevel() {
    if (!Check("NextLevel")) return;
    levelsBank->SetCurrentLevelID(SaturatingAdd(levelsBank->CurrentLevelID(), 1));
    levelID->SetValue(levelsBank->CurrentLevelID());
}

void LevelLoader::PreviousLevel() {
    if (!Check("PreviousLevel")) return;
    levelsBank->SetCurrentLevelID(SaturatingSubtract(levelsBank->CurrentLevelID(), 1));
    levelID->SetValue(levelsBank->CurrentLevelID());
    UpdateLevelDisplay();
}

void LevelLoader::UpdateLevelDisplay() {
    const int64_t shown = int64_t{levelID ? levelID->Value() : 0} + 1;
    for (const Ref<Text>& label : _currentLevelTexts)
        if (Text* t = label.Get()) t->SetText(fmt::format("Level {}", shown));
}

int LevelLoader::GetLevelNumber() const {
    return levelID ? levelID->Value() : 0;
}

void RegisterLevelLoadingTypes() {
    RegisterComponent<Level>("Level");
    RegisterComponent<LevelLoader>("LevelLoader");
}

}  // namespace em
