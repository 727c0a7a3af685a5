/*
 * Builds a complete player scene in one constructor, so that a test only has to call Init and run
 * frames. The assets come first, then the engine, then the objects that point at both: tool
 * prototypes, track, followers, runner and units manager. The player and the manager share one
 * units asset, which is how a change made through the manager reaches the player's choice of tool.
 * The query helpers read the clones that the player makes under the hand, and the journal records
 * effects from different sources in one list so that their order can be compared.
 */
#pragma once
// A player as a scene wires it, for the player and level-loading tests: a four-tool timeline
// (thresholds 0, 100, 500, 1500) whose templates are live prototype trees carrying a tool, the
// runner with its two followers and visual, a straight track, and the data assets, each under a key
// of its own.

#include <memory>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "foundations/bank_test_util.h"
#include "platform/content/template_ref.h"
#include "platform/core/game_object.h"
#include "platform/engine/engine.h"
#include "platform/render/renderers.h"
#include "platform/spline/path_follower.h"
#include "player/evolution_unit_manager.h"
#include "player/player.h"
#include "player/player_controller.h"
#include "track/tool_instance.h"

namespace em::test {

/// Lines `Write` was called with, for order-of-effects checks.
struct Journal {
    std::vector<std::string> lines;
    void Write(std::string line) { lines.push_back(std::move(line)); }
    /// Journals every change of an int asset as "<label> <value>".
    struct IntProbe {
        // Not owned; the journal has to live as long as the probe is subscribed.
        Journal* journal;
        std::string label;
        void On(const int& v) { journal->Write(label + " " + std::to_string(v)); }
        // The handler is bound to this very probe, so the probe must be filled in before
        // subscribing and must stay at its address until it is unsubscribed. A second call gives
        // the handler to unsubscribe with.
        Handler<int> Get() { return Handler<int>::Method<&IntProbe::On>(*this); }
    };
};

class PlayerRig {
  public:
    // In ascending order, and the index is the tool's index: 250 units select index 1, because 100
    // is the greatest threshold not above 250.
    static constexpr int kThresholds[4] = {0, 100, 500, 1500};

    PlayerRig() {
        app::RegisterGameTypes();
        units = MakeAsset<IntScriptableData>(UniqueKey("Units"));
        playerLevel = MakeAsset<IntScriptableData>(UniqueKey("PlayerLevel"));
        speedMax = MakeAsset<FloatScriptableData>(UniqueKey("SpeedMax"));
        forward = MakeAsset<FloatScriptableData>(UniqueKey("Forward"));
        bank = MakeAsset<ObjectDataBank>(UniqueKey("Timeline"));
        toolStates.parameters = {{"Upgrade", AnimatorParameterKind::Trigger},
                                 {"UpgradeE", AnimatorParameterKind::Trigger},
                                 {"GetHit", AnimatorParameterKind::Trigger},
                                 {"Mine", AnimatorParameterKind::Trigger},
                                 {"EolMine", AnimatorParameterKind::Trigger},
                                 {"Velocity", AnimatorParameterKind::Float}};
        toolStates.states.emplace_back();
        toolStates.states.back().name = "Idle";
        // Linked only after the parameters and the state are filled in.
        toolStates.Link();
        engine = std::make_unique<Engine>();
        // One animator stands outside the prototypes and is shared by the four tools, so a test
        // can look for a trigger here whichever clone is showing.
        GameObject* carrier = GameObject::Create("Carrier");
        carrierAnimator = carrier->AddComponent<Animator>();
        carrierAnimator->controller = &toolStates;
        // The speed that OnGameEnter gives the follower and that the knock-back recovers to.
        forward->SetValue(6.0f);

        // Prototypes live under an inactive holder: they never run, their copies do.
        holder = GameObject::Create("Prototypes");
        holder->SetActive(false);
        for (int i = 0; i < 4; ++i) {
            auto d = MakeAsset<ObjectData>(UniqueKey("Tool"));
            d->unitDisplay = kThresholds[i];
            GameObject* proto =
                GameObject::Create("Tool" + std::to_string(i), &holder->GetTransform());
            proto->AddComponent<ObjectItem>();
            // Tests find this child in the clones by its name, so renaming it breaks them.
            GameObject* mesh = GameObject::Create("Mesh", &proto->GetTransform());
            mesh->AddComponent<MeshRenderer>();
            auto* tool = proto->AddComponent<ToolInstance>();
            tool->_tool = mesh;
            tool->_animator = carrierAnimator;
            // The poses of the game's tool templates: held tilted forward, raised up and back.
            mesh->GetTransform().SetLocalRotation(EulerToQuat({70, 0, 0}));
            GameObject* high = GameObject::Create("HoldHigh", &proto->GetTransform());
            // The raised pose differs in both height, 0.3, and tilt, 50 degrees back from the held
            // 70, so either one tells the poses apart.
            high->GetTransform().SetLocalPosition({0, 0.3f, 0});
            high->GetTransform().SetLocalRotation(EulerToQuat({20, 0, 0}));
            GameObject* held = GameObject::Create("HoldMine", &proto->GetTransform());
            held->GetTransform().SetLocalRotation(EulerToQuat({70, 0, 0}));
            tool->_holdHigh = &high->GetTransform();
            tool->_holdMine = &held->GetTransform();
            d->prefab = TemplateRef(proto, "tools/tool" + std::to_string(i) + ".json");
            // The bank keeps a plain pointer and the entries list keeps the ownership. The pointer
            // is taken before the move, and it stays valid because moving a unique_ptr leaves its
            // object in place.
            bank->objectDatasList.push_back(d.get());
            entries.push_back(std::move(d));
        }
        // Needs the filled list; the front entry is the one with threshold 0.
        bank->lowestValueObjectData = bank->objectDatasList.front();

        GameObject* trackObject = GameObject::Create("Track");
        track = trackObject->AddComponent<SplineTrack>();
        // A straight line of length 100 along z, so a fraction of the track reads directly as a
        // distance: 0.5 is z = 50.
        track->points = {{0, 0, 0}, {0, 0, 50}, {0, 0, 100}};
        track->interpolation = SplinePath::Interpolation::Linear;
        track->Rebuild();

        GameObject* follow = GameObject::Create("Follow");
        noOffset = follow->AddComponent<PathFollower>();
        // Neither follower moves until a test or a hook gives it a speed.
        noOffset->followSpeed = 0.0f;

        root = GameObject::Create("Player");
        root->SetTag("Player");
        follower = root->AddComponent<PathFollower>();
        follower->followSpeed = 0.0f;
        GameObject* visualObject = GameObject::Create("Visual", &root->GetTransform());
        // Two levels, because the controller turns the outer object while the clones hang under
        // the inner one. The member named visual is the inner one.
        visual = GameObject::Create("Hand", &visualObject->GetTransform());
        controller = root->AddComponent<PlayerController>();
        controller->characterForwardSpeed = forward.get();
        controller->_splineFollowerRoot = follower;
        controller->_splineFollowerRootNoOffset = noOffset;
        controller->playerArtTransform = &visualObject->GetTransform();
        player = root->AddComponent<Player>();
        player->playerController = controller;
        player->visual_parentGO = visual;
        player->splineFollowerNoOffset = noOffset;
        player->splineFollower_controller = follower;
        player->playerEvolutionUnitData = units.get();
        player->PlayerLevel = playerLevel.get();
        player->objectDataBankRef = bank.get();
        player->playerSpeedMax = speedMax.get();

        manager = GameObject::Create("Units")->AddComponent<EvolutionUnitManager>();
        manager->playerEvolutionUnitData = units.get();
    }

    /// The clones under the hand, shown or not (dying ones excluded).
    int CloneCount() const {
        int n = 0;
        // Only direct children count, and the condition is a bool, so a child adds 1 or 0.
        for (Transform* c : visual->GetTransform().Children())
            n +=
                !c->GetGameObject().IsDestroying() && c->GetGameObject().GetComponent<ObjectItem>();
        return n;
    }
    /// Index of the one shown clone, -1 for none, -2 when more than one shows.
    int ShownClone() const {
        int shown = -1;
        for (size_t i = 0; i < player->objectPrefabList.size(); ++i) {
            GameObject* g = player->objectPrefabList[i].Get();
            // With clones 1 and 3 showing, the result goes from -1 to 1 and then to -2. It stays
            // at -2 for further ones, since only -1 can become an index. ActiveSelf reads the
            // clone's own flag, whatever its parents' flags are.
            if (g && g->ActiveSelf()) shown = shown == -1 ? static_cast<int>(i) : -2;
        }
        return shown;
    }
    void Frame(double seconds = 1.0 / 60.0) { engine->RunFrame(seconds); }

    // Assets first: the engine's scene goes before anything its components point at.
    std::unique_ptr<IntScriptableData> units, playerLevel;
    std::unique_ptr<FloatScriptableData> speedMax, forward;
    std::vector<std::unique_ptr<ObjectData>> entries;
    std::unique_ptr<ObjectDataBank> bank;
    // Lives above the engine because the carrier's animator points at it.
    AnimatorController toolStates;
    std::unique_ptr<Engine> engine;
    // This pointer and those below refer to objects in the engine's scene. They are not owned, and
    // they must not be used after the scene is reset.
    Animator* carrierAnimator = nullptr;

    GameObject* holder = nullptr;
    GameObject* root = nullptr;
    GameObject* visual = nullptr;
    SplineTrack* track = nullptr;
    PathFollower* follower = nullptr;
    PathFollower* noOffset = nullptr;
    PlayerController* controller = nullptr;
    Player* player = nullptr;
    EvolutionUnitManager* manager = nullptr;
};

}  // namespace em::test
