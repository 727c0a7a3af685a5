#pragma once
// A small track world for the mining, obstacle and shaft tests: the player's units with their
// manager, a timeline of three objects (thresholds 0, 10 and 30), a player, a controller with
// an in-level money item and a gem table of one gem, and a "Player" collider to move about.
// What happens is read back from the run trace, which keeps gameplay events, haptic pulses and
// logged problems in the order they happened.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/game_app.h"
#include "common/recorder.h"
#include "flow/game_controller.h"
#include "foundations/bank_test_util.h"
#include "platform/content/template_ref.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/trace.h"
#include "platform/engine/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "player/evolution_unit_manager.h"
#include "player/object_data.h"
#include "player/player.h"

namespace em::test {

constexpr double kStep = 1.0 / 50.0;  // one physics step per frame

class TrackWorld : public ::testing::Test {
  protected:
    void SetUp() override {
        // The log writes a record that repeats the one before it only as a count, later; a
        // test reading logged problems from the trace starts a new run of records, so the
        // last test's final record cannot hide the same one made here.
        Log::FlushRepeats();
        app::RegisterGameTypes();
        Random::InitState(11);
        units = MakeAsset<IntScriptableData>(UniqueKey("Units"));
        units->OnAssetEnable();
        money = MakeAsset<MoneyData>(UniqueKey("LevelMoney"));
        money->OnAssetEnable();
        timeline = MakeAsset<ObjectDataBank>(UniqueKey("Timeline"));
        for (int threshold : {0, 10, 30}) {
            objects.push_back(MakeAsset<ObjectData>(UniqueKey("Object")));
            objects.back()->unitDisplay = threshold;
            timeline->objectDatasList.push_back(objects.back().get());
        }
        timeline->lowestValueObjectData = objects[0].get();
        gems = MakeAsset<GemsData>(UniqueKey("Gems"));

        GameObject* storage = GameObject::Create("Storage");
        storage->SetActive(false);
        GameObject* gem = GameObject::Create("Gem", &storage->GetTransform());
        gem->AddComponent<MeshRenderer>();
        gems->_gems.push_back(TemplateRef(gem, "test gem"));

        GameObject* m = GameObject::Create("Units");
        m->SetActive(false);
        manager = m->AddComponent<EvolutionUnitManager>();
        manager->playerEvolutionUnitData = units.get();
        m->SetActive(true);

        GameObject* p = GameObject::Create("PlayerModel");
        p->SetActive(false);
        player = p->AddComponent<Player>();
        player->playerEvolutionUnitData = units.get();
        player->objectDataBankRef = timeline.get();
        p->SetActive(true);

        GameObject* g = GameObject::Create("Game");
        g->SetActive(false);
        controller = g->AddComponent<GameController>();
        controller->_moneyData = money.get();
        controller->GemsDataSet = gems.get();
        g->SetActive(true);

        body = GameObject::Create("Body");
        body->SetTag("Player");
        body->GetTransform().SetPosition({0, 0, -50});
        auto* c = body->AddComponent<SphereCollider>();
        c->radius = 0.4f;
        c->RefreshShape();
        body->AddComponent<Rigidbody>()->SetKinematic(true);
        Trace::BeginCapture();
    }
    void TearDown() override { Trace::EndCapture(); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.RunFrame(kStep);
    }
    void Seconds(double s) { Frames(static_cast<int>(s / kStep + 0.5)); }

    /// Trace events since the last call, as "event" or "event field=value", for the events
    /// named in `keep` (all when empty).
    std::vector<std::string> Events(const std::vector<std::string>& keep = {}) {
        std::vector<std::string> out;
        for (const std::string& line : Trace::EndCapture()) {
            const auto json = nlohmann::ordered_json::parse(line);
            const std::string event = json["event"];
            if (!keep.empty() && std::find(keep.begin(), keep.end(), event) == keep.end()) continue;
            std::string text = event;
            for (auto it = json.begin(); it != json.end(); ++it) {
                if (it.key() == "frame" || it.key() == "t" || it.key() == "event") continue;
                text +=
                    " " + it.key() + "=" + (it->is_string() ? it->get<std::string>() : it->dump());
            }
            out.push_back(text);
        }
        Trace::BeginCapture();
        return out;
    }
    /// The frame numbers at which `event` was traced since the last call.
    std::vector<double> Times(const std::string& event) {
        std::vector<double> out;
        for (const std::string& line : Trace::EndCapture()) {
            const auto json = nlohmann::ordered_json::parse(line);
            if (json["event"] == event) out.push_back(json["t"].get<double>());
        }
        Trace::BeginCapture();
        return out;
    }

    Engine engine;
    std::unique_ptr<IntScriptableData> units;
    std::unique_ptr<MoneyData> money;
    std::unique_ptr<ObjectDataBank> timeline;
    std::vector<std::unique_ptr<ObjectData>> objects;
    std::unique_ptr<GemsData> gems;
    EvolutionUnitManager* manager = nullptr;
    Player* player = nullptr;
    GameController* controller = nullptr;
    GameObject* body = nullptr;
};

}  // namespace em::test
