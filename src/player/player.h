#pragma once
// The player model: the evolution units (the year on the calendar), the evolution object the
// character carries, chosen from the timeline by the units, and the forward run switched on and
// off. Every timeline object is cloned once per level under the visual and afterwards only
// shown and hidden.
//
//   {"type": "Player", "playerSpeed": 8, "playerController": {"ref": "."},
//    "visual_parentGO": {"ref": "Visual/Hand"}, "splineFollowerNoOffset": {"ref": "/Follow"},
//    "splineFollower_controller": {"ref": "."}, "_levelUpFx": {"ref": "LevelUpFx"},
//    "playerEvolutionUnitData": {"asset": "PlayerUnits"}, "PlayerLevel": {"asset": "PlayerLevel"},
//    "objectDataBankRef": {"asset": "Timeline"}, "playerSpeedMax": {"asset": "PlayerSpeedMax"}}

#include <vector>

#include "foundations/typed_data.h"
#include "platform/anim/animator.h"
#include "platform/content/callback_list.h"
#include "platform/core/color.h"
#include "platform/core/scene_singleton.h"
#include "platform/particles/particle_system.h"
#include "platform/render/render_assets.h"
#include "platform/spline/path_follower.h"
#include "platform/tween/tween_engine.h"
#include "player/object_data.h"
#include "player/player_controller.h"

namespace em {

template <class T>
class TypeBuilder;
class Level;

class Player : public SceneSingleton<Player> {
  public:
    static void Reflect(TypeBuilder<Player>& t);

    // Editor-set --------------------------------------------------------------------------
    /// Invoked every time the carried object changes.
    CallbackList<> onEvolve;
    /// Invoked when the race brings a later object of the timeline (the level-up jingle): not
    /// for the object a level starts with, a purchase on the menu, a loss of units or the shaft.
    CallbackList<> onLevelUp;
    /// The forward speed published while the player moves, in metres per second; content keeps
    /// it inside these limits (a runner that stands still, runs backwards or leaves the track
    /// in one frame would never finish the level).
    static constexpr float kMinForwardSpeed = 0.5f;
    static constexpr float kMaxForwardSpeed = 100.0f;
    float playerSpeed = 8.0f;
    /// The skin colour set when the player wakes.
    Color baseSkinColor{1.0f, 0.8f, 0.65f, 1.0f};
    Ref<PlayerController> playerController;
    /// The clones are made under it; it carries the character's animator.
    Ref<GameObject> visual_parentGO;
    Ref<PathFollower> splineFollowerNoOffset;
    Ref<PathFollower> splineFollower_controller;
    /// The character's skin, shared by every body part's renderer.
    MaterialAsset* skinMat = nullptr;
    /// Played when the object changes during the race.
    Ref<ParticleSystem> _levelUpFx;
    /// Set by the designer; nothing here reads it.
    FloatScriptableData* startingUnit_UpgradeData = nullptr;
    /// The evolution units (years).
    IntScriptableData* playerEvolutionUnitData = nullptr;
    /// Receives the index of the current object on every change.
    IntScriptableData* PlayerLevel = nullptr;
    /// The timeline.
    ObjectDataBank* objectDataBankRef = nullptr;
    /// The published forward speed: playerSpeed while moving, 0 otherwise.
    FloatScriptableData* playerSpeedMax = nullptr;

    // Run time ----------------------------------------------------------------------------
    /// Between StartRace and EndRace.
    bool gameStarted = false;
    /// The clones of the timeline's objects, in list order.
    std::vector<Ref<GameObject>> objectPrefabList;
    /// The shown clone; -1 when none is.
    int currentObjectIndex = -1;
    /// The clone shown before the last change; -1 when none was.
    int oldObjectIndex = -1;
    ObjectData* currentObjectData = nullptr;
    Ref<ObjectItem> currentObjectItem;
    Ref<Animator> visualAnimator;

    void OnWake() override;
    /// Listens for levels starting (Level::levelStarted) while enabled.
    void OnEnable() override;
    void OnDisable() override;
    void OnFirstFrame() override;

    /// Starts a level on `spline` with `startingyear` units: followers, units, clones (the
    /// previous level's set is reused or replaced, so exactly one set exists), first object.
    void Init(SplineTrack* spline, int startingyear);
    /// Before the race: the units start again from the level's starting units (read afresh,
    /// so a head start bought on the menu shows at once) and the object follows them. Nothing
    /// during a race or before a level has started.
    void ReadStartingUnits();
    /// Re-selects the carried object from the units; nothing at all when it is unchanged or
    /// before any clone exists. The level-up effect plays only once the race has started.
    void SetObject(bool withFX);
    /// Progress from the current object toward the next, 0..1.
    float GetFill() const;
    void StartRace();
    void EndRace();
    /// Blends the skin material's "_BaseColor" to `c` over 0.11 s, from wherever it is now.
    void SetSkinColor(const Color& c);
    int GetValByLvl(int l) const;
    /// The evolution units (not the object index).
    int CurrentLvl() const { return GetplayerEvolutionUnitDataValue(); }
    int GetplayerEvolutionUnitDataValue() const;
    int CurrentObjectIndex() const { return currentObjectIndex; }
    ObjectData* GetCurrentObjectData() const { return currentObjectData; }

    /// For callback lists: SetObject(true) / SetObject(false).
    void SetObjectWithFX() { SetObject(true); }
    void SetObjectQuiet() { SetObject(false); }

  private:
    void Move(bool move);
    /// Clones for every timeline entry under the visual, hidden; keeps the current set when it
    /// already holds one live clone of each entry's template.
    void BuildClones();
    /// A level has started: Init on its track with its starting units.
    void OnLevelStarted(Level* level);
    TweenHandle skinTween_;
    Ref<Level> level_;               // the level started last
    ScopedConnection levelStarted_;  // to Level::levelStarted while enabled
};

}  // namespace em
