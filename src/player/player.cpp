#include "player/player.h"

#include <fmt/format.h>

#include "flow/level.h"
#include "platform/content/content.h"
#include "platform/content/instantiate.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/engine/engine.h"
#include "platform/tween/color_tweens.h"
#include "platform/tween/easing.h"
#include "platform/tween/transform_tweens.h"
#include "player/carried_tool.h"

namespace em {

namespace {
constexpr const char* kBaseColor = "_BaseColor";
constexpr float kSkinBlendSeconds = 0.11f;
constexpr float kPopScale = 1.4f;
constexpr float kPopSeconds = 0.35f;
}  // namespace

void Player::Reflect(TypeBuilder<Player>& t) {
    t.Field("onEvolve", &Player::onEvolve)
        .Field("onLevelUp", &Player::onLevelUp)
        .Field("playerSpeed", &Player::playerSpeed, {kMinForwardSpeed, kMaxForwardSpeed})
        .Field("baseSkinColor", &Player::baseSkinColor)
        .Field("playerController", &Player::playerController)
        .Field("visual_parentGO", &Player::visual_parentGO)
        .Field("splineFollowerNoOffset", &Player::splineFollowerNoOffset)
        .Field("splineFollower_controller", &Player::splineFollower_controller)
        .Field("skinMat", &Player::skinMat)
        .Field("_levelUpFx", &Player::_levelUpFx)
        .Field("startingUnit_UpgradeData", &Player::startingUnit_UpgradeData)
        .Field("playerEvolutionUnitData", &Player::playerEvolutionUnitData)
        .Field("PlayerLevel", &Player::PlayerLevel)
        .Field("objectDataBankRef", &Player::objectDataBankRef)
        .Field("playerSpeedMax", &Player::playerSpeedMax)
        .Operation("StartRace", &Player::StartRace)
        .Operation("EndRace", &Player::EndRace)
        .Operation("SetObject", &Player::SetObject)
        .Operation("ReadStartingUnits", &Player::ReadStartingUnits);
}

void Player::OnWake() {
    // The state machine sits on the visual or above it (the clones go into the hand).
    if (GameObject* v = visual_parentGO.Get()) visualAnimator = v->GetComponentInParent<Animator>();
    if (objectDataBankRef) objectDataBankRef->ManualAwake();
    currentObjectIndex = -1;
    oldObjectIndex = 0;
    if (skinMat) skinMat->SetColor(kBaseColor, baseSkinColor);
}

void Player::OnEnable() {
    levelStarted_ = Level::levelStarted().Connect([this](Level* level) { OnLevelStarted(level); });
}

void Player::OnDisable() {
    levelStarted_.Reset();
}

void Player::SetSkinColor(const Color& c) {
    if (!skinMat) {
        Log::Warning("Player.SetSkinColor: no skinMat is set; the skin keeps its colour", this);
        return;
    }
    // A second booth within the blend takes over from the colour shown now.
    skinTween_.Kill();
    skinTween_ = Tweens::MaterialColor(*skinMat, kBaseColor, c, kSkinBlendSeconds);
}

void Player::OnFirstFrame() {
    if (playerSpeedMax) playerSpeedMax->SetValue(0.0f);
    SetObject(false);
}

int Player::GetplayerEvolutionUnitDataValue() const {
    return playerEvolutionUnitData ? playerEvolutionUnitData->Value() : 0;
}

int Player::GetValByLvl(int l) const {
    return objectDataBankRef ? objectDataBankRef->GetValByLevel(l) : 0;
}

float Player::GetFill() const {
    return objectDataBankRef ? objectDataBankRef->GetFIll(GetplayerEvolutionUnitDataValue()) : 0.0f;
}

void Player::Move(bool move) {
    if (playerSpeedMax) playerSpeedMax->SetValue(move ? playerSpeed : 0.0f);
    if (PlayerController* c = playerController.Get()) c->canMove = move;
}

void Player::StartRace() {
    Move(true);
    gameStarted = true;
}

void Player::EndRace() {
    gameStarted = false;
    Move(false);
}

// ---------------------------------------------------------------------------------------------
// Level start and evolution
// ---------------------------------------------------------------------------------------------

void Player::BuildClones() {
    const std::vector<ObjectData*>& list = objectDataBankRef->objectDatasList;
    // A second level in the same scene finds the first level's clones: they are reused when
    // they match the timeline one to one, so only one set ever exists.
    bool reusable = objectPrefabList.size() == list.size();
    for (size_t i = 0; reusable && i < list.size(); ++i)
        reusable = static_cast<bool>(objectPrefabList[i]);
    if (reusable) {
        for (const Ref<GameObject>& clone : objectPrefabList)
            clone->SetActive(false);
        return;
    }
    for (const Ref<GameObject>& clone : objectPrefabList)
        if (GameObject* g = clone.Get()) {
            g->SetActive(false);
            Destroy(g);
        }
    objectPrefabList.clear();
    Transform* parent = visual_parentGO ? &visual_parentGO->GetTransform() : &GetTransform();
    // The carried tool swings the character that carries it: a tool template cannot name the
    // scene's character, so a clone without an animator of its own gets the visual's. A level
    // may start before this player has woken, so the animator is looked up here as well.
    if (!visualAnimator && visual_parentGO)
        visualAnimator = visual_parentGO->GetComponentInParent<Animator>();
    for (ObjectData* d : list) {
        GameObject* clone = d ? Instantiate(d->prefab, parent) : nullptr;
        if (!clone) {
            Log::Error(fmt::format("Player.Init: timeline entry '{}' has no template to carry; "
                                   "an empty object stands in",
                                   d ? d->Name() : "null"),
                       this);
            clone = GameObject::Create(d ? std::string(d->Name()) : "Missing", parent);
        }
        if (CarriedTool* tool = clone->GetComponent<CarriedTool>())
            tool->UseCarrierAnimator(visualAnimator.Get());
        clone->SetActive(false);
        objectPrefabList.push_back(clone);
    }
}

void Player::Init(SplineTrack* spline, int startingyear) {
    if (PathFollower* f = splineFollowerNoOffset.Get()) f->track = spline;
    if (PathFollower* f = splineFollower_controller.Get()) f->track = spline;
    if (playerEvolutionUnitData) playerEvolutionUnitData->SetValue(startingyear);
    if (!objectDataBankRef) {
        Log::Error(
            "Player.Init: no objectDataBankRef (timeline) is set; the player carries nothing",
            this);
        return;
    }
    objectDataBankRef->ManualAwake();
    BuildClones();
    // Every clone is hidden now: the starting year's object is shown afresh.
    currentObjectIndex = -1;
    currentObjectData = nullptr;
    currentObjectItem = nullptr;
    SetObject(false);
}

void Player::OnLevelStarted(Level* level) {
    level_ = level;
    if (level) Init(level->levelSpline.Get(), level->PlayerUnits());
}

void Player::ReadStartingUnits() {
    const Level* level = level_.Get();
    if (!level || gameStarted || !playerEvolutionUnitData) return;
    playerEvolutionUnitData->SetValue(level->PlayerUnits());
    SetObject(false);
}

void Player::SetObject(bool /*withFX*/) {
    // The first frame may come before Init has made any clone: nothing to show yet.
    if (!objectDataBankRef || objectPrefabList.empty()) return;
    const ObjectData* chosen =
        objectDataBankRef->GetObjectInTimeline(GetplayerEvolutionUnitDataValue());
    if (!chosen) return;
    const int index = chosen->GetIndex();
    if (index == currentObjectIndex) return;
    if (index < 0 || index >= static_cast<int>(objectPrefabList.size())) {
        Log::Error(fmt::format("Player.SetObject: object '{}' has index {} outside the {} clones",
                               chosen->Name(), index, objectPrefabList.size()),
                   this);
        return;
    }
    if (PlayerLevel) PlayerLevel->SetValue(index);
    oldObjectIndex = currentObjectIndex;
    if (oldObjectIndex >= 0 && oldObjectIndex < static_cast<int>(objectPrefabList.size()))
        if (GameObject* old = objectPrefabList[static_cast<size_t>(oldObjectIndex)].Get())
            old->SetActive(false);
    currentObjectData = objectDataBankRef->objectDatasList[static_cast<size_t>(index)];
    currentObjectIndex = index;
    GameObject* clone = objectPrefabList[static_cast<size_t>(index)].Get();
    if (clone) {
        clone->SetActive(true);
        clone->GetTransform().SetLocalScale(glm::vec3(1.0f));
    }
    CarriedTool* tool = clone ? clone->GetComponent<CarriedTool>() : nullptr;
    if (GameObject* t = tool ? tool->Tool() : nullptr) {
        // A small pop: 1.4 times its size, back to 1 over 0.35 s. An earlier pop of the same
        // tool (a quick double evolution) ends where it is.
        Transform& tt = t->GetTransform();
        Tweens::Kill(tt);
        tt.SetLocalScale(glm::vec3(kPopScale));
        Tweens::Scale(tt, 1.0f, kPopSeconds).SetEase(Ease::Linear);
    }
    if (tool && !gameStarted) tool->Hold();
    if (gameStarted) {
        if (tool) tool->Upgrade(true);
        if (ParticleSystem* fx = _levelUpFx.Get()) fx->Play();
    }
    onEvolve.Invoke();
    if (gameStarted && index > oldObjectIndex) onLevelUp.Invoke();
    currentObjectItem = clone ? clone->GetComponent<ObjectItem>() : nullptr;
}

}  // namespace em
