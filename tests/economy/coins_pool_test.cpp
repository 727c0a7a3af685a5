/*
 * Runs coin bursts through a real engine and checks both sides of the money: the stored value and
 * the displayed one, which rises as coins land. The fixture builds the scene and each test then
 * makes a pool, launches coins and steps frames until they land. A listener on the displayed value
 * keeps the size and time of each change once a test turns tracking on. The pop-up tests at the
 * end need no fixture and build their own engine.
 */
#include "economy/coins_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "economy/item_ui_setter.h"
#include "economy/money_manager.h"
#include "economy/money_particle_manager.h"
#include "foundations/bank_test_util.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/core/random.h"
#include "platform/engine/engine.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"

namespace em {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// A scene with a camera, the money counter (its icon top-right), a money manager and a coin
// template kept under an inactive holder so it never wakes.
class CoinsPoolTest : public ::testing::Test {
  protected:
    void SetUp() override {
        app::RegisterGameTypes();
        // A fixed seed makes tumble times and scatter the same in every run.
        Random::InitState(7);
        // A key of its own keeps this test's amount apart from other values in the process-wide
        // bank.
        money = test::MakeAsset<MoneyData>(test::UniqueKey("Money"));
        money->OnAssetEnable();
        // The last displayed value is updated even while tracking is off, so the first recorded
        // change is measured from the right start. The cast to int suits the small whole amounts
        // used here.
        landed = money->onVisualValueChanged.AddListener([this](float v) {
            if (tracking) {
                deltas.push_back(static_cast<int>(v - lastVisual));
                landedAt.push_back(Engine::Current().GetTime().time);
            }
            lastVisual = v;
        });

        GameObject* cam = GameObject::Create("Main Camera");
        // The coins look for their camera themselves; the wake test checks that they end up with
        // this one.
        cam->SetTag("MainCamera");
        cam->GetTransform().SetPosition({0, 4, -8});
        camera = cam->AddComponent<Camera>();

        GameObject* hud = GameObject::Create("Hud");
        hud->AddComponent<Canvas>();
        GameObject* icon = GameObject::Create("Icon", &hud->GetTransform());
        iconRect = icon->AddComponent<RectTransform>();
        // With anchors and pivot in the top-right corner, the offset of -40 and the size of 80 put
        // the icon's centre 80 canvas units in from both edges. The landing test aims there.
        iconRect->anchorMin = iconRect->anchorMax = {1, 1};
        iconRect->pivot = {1, 1};
        iconRect->anchoredPosition = {-40, -40};
        iconRect->sizeDelta = {80, 80};
        GameObject* counter = GameObject::Create("Counter", &hud->GetTransform());
        // Inactive while its fields are set, since adding a component to an active object wakes it
        // at once, before it has an item.
        counter->SetActive(false);
        auto* setter = counter->AddComponent<ItemUISetter>();
        setter->itemData = money.get();
        setter->iconRect = iconRect;
        counter->SetActive(true);

        GameObject* mm = GameObject::Create("MoneyManager");
        manager = mm->AddComponent<MoneyManager>();
        manager->moneyData = money.get();

        GameObject* storage = GameObject::Create("Storage");
        storage->SetActive(false);
        GameObject* proto = GameObject::Create("Coin", &storage->GetTransform());
        proto->AddComponent<SphereCollider>()->radius = 0.15f;
        proto->AddComponent<Rigidbody>();
        proto->AddComponent<Coin3D>()->moneyData = money.get();
        coinTemplate = TemplateRef(proto, "test coin");

        engine.RunFrame(kFrame);  // the manager loads the (empty) balance
        lastVisual = money->VisualValue();
    }

    // The holder stays inactive until the template and count are set, because the wake is what
    // fills the pool. A second call only repoints `pool`; the earlier pool stays in the scene
    // until a test destroys it.
    CoinsPool* MakePool(int count) {
        GameObject* o = GameObject::Create("CoinsPool");
        o->SetActive(false);
        pool = o->AddComponent<CoinsPool>();
        pool->coinPrefab = coinTemplate;
        pool->poolCount = count;
        o->SetActive(true);
        return pool;
    }
    // Coins in the order a burst takes them, so entry i is the coin that gets share i. Call it
    // before launching, as coins in flight leave the idle list.
    std::vector<Coin3D*> Idle() const {
        std::vector<Coin3D*> out;
        for (const auto& c : pool->AvailableCoins())
            out.push_back(c.Get());
        return out;
    }
    // The frame count is truncated, so the run may end up to a frame short of `s`. Callers leave a
    // margin: 3 s covers the longest tumble of 2 s plus 0.4 s of flight.
    void RunSeconds(double s) {
        for (int i = 0; i < static_cast<int>(s / kFrame); ++i)
            engine.RunFrame(kFrame);
    }

    // Declared first, so it exists before anything SetUp creates and is destroyed after the other
    // members.
    Engine engine;
    std::unique_ptr<MoneyData> money;
    ListenerId landed = 0;
    bool tracking = false;
    float lastVisual = 0.0f;
    std::vector<int> deltas;
    std::vector<double> landedAt;
    Camera* camera = nullptr;
    RectTransform* iconRect = nullptr;
    MoneyManager* manager = nullptr;
    TemplateRef coinTemplate;
    CoinsPool* pool = nullptr;
};

TEST_F(CoinsPoolTest, TheWakeMakesHiddenIdleCoinsUnderTheHolder) {
    MakePool(20);
    ASSERT_EQ(pool->AvailableCoins().size(), 20u);
    for (Coin3D* c : Idle()) {
        EXPECT_FALSE(c->GetGameObject().ActiveSelf());
        EXPECT_EQ(c->GetTransform().Parent(), &pool->GetTransform());
        // Camera and body are already found while the coin is still hidden, before its first
        // flight.
        EXPECT_EQ(c->MainCam(), camera);
        EXPECT_NE(c->Body(), nullptr);
    }
}

TEST_F(CoinsPoolTest, SharesCarryExactlyTheAmountWithTheRemainderOnTheLastCoin) {
    struct Case {
        int amount, coins;
        std::vector<int> shares;
    };
    // The shares follow integer division, which truncates toward zero, and the last coin takes
    // what is left. For 100 in 3 that is 33, 33 and 33 + 1; for 2 in 5 the share is 0 and the last
    // coin carries both; for -7 in 2 it is -3, then -3 - 1 = -4.
    const Case cases[] = {
        {100, 3, {33, 33, 34}},  {7, 2, {3, 4}},    {5, 1, {5}},
        {2, 5, {0, 0, 0, 0, 2}}, {-7, 2, {-3, -4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.amount) + " in " + std::to_string(c.coins));
        MakePool(c.coins);
        const std::vector<Coin3D*> order = Idle();
        pool->SpawnCoinsAt({0, 1, 0}, c.amount, c.coins, {}, nullptr, 1.0f, 2.0f);
        std::vector<int> shares;
        for (Coin3D* coin : order) {
            // Even a coin whose share is 0 takes off.
            EXPECT_TRUE(coin->InFlight());
            shares.push_back(coin->moneyAmount);
        }
        EXPECT_EQ(shares, c.shares);
        // The coins land and pay first; then the pool goes, with a frame for its destruction to
        // take effect, so the next case starts with a single pool.
        RunSeconds(3.0);
        Destroy(&pool->GetGameObject());
        engine.RunFrame(kFrame);
    }
}

TEST_F(CoinsPoolTest, TheBurstStoresAtOnceAndTheCounterRisesCoinByCoinInFrontOfTheCamera) {
    MakePool(20);
    tracking = true;
    // Taken while all 20 are idle, so the pointers also cover the two coins that will fly.
    const std::vector<Coin3D*> coins = Idle();
    std::vector<glm::vec3> landingSpots;
    // At the moment the displayed value changes, the coin that caused it has ended its flight but
    // is not hidden yet. Idle coins are inactive and the others still fly, so the test picks out
    // just the landing coin and reads where it arrived.
    const ListenerId spot = money->onVisualValueChanged.AddListener([&](float) {
        for (Coin3D* c : coins)
            if (c->GetGameObject().ActiveSelf() && !c->InFlight())
                landingSpots.push_back(c->GetTransform().Position());
    });
    const double start = engine.GetTime().time;
    pool->SpawnCoinsAt({0, 1, 0}, 7, 2, {}, nullptr, 1.0f, 2.0f);
    EXPECT_EQ(money->Value(), 7);
    EXPECT_EQ(Prefs::GetInt(MoneyManager::kMoneyKey), 7) << "stored when the burst starts";
    EXPECT_FLOAT_EQ(money->VisualValue(), 0.0f) << "the counter waits for the coins";

    RunSeconds(3.0);
    // Tumble times are random, so the share of 4 may land before the share of 3; sorting makes the
    // check independent of that order.
    std::vector<int> sorted = deltas;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{3, 4}));
    EXPECT_FLOAT_EQ(money->VisualValue(), 7.0f);
    for (double t : landedAt) {
        // Two frames of slack on either side allow for landings being seen only at frame steps:
        // the window is about 1.37 s to 2.43 s after the start.
        EXPECT_GE(t - start, 1.0 + 0.4 - 2 * kFrame) << "a tumble of 1-2 s, then 0.4 s of flight";
        EXPECT_LE(t - start, 2.0 + 0.4 + 2 * kFrame);
    }
    // Each coin lands at the fixed depth in front of the camera, under the icon.
    ASSERT_EQ(landingSpots.size(), 2u);
    const glm::vec2 icon = iconRect->ScreenRect().Center();
    for (const glm::vec3& p : landingSpots) {
        // The z of a screen point is its depth from the camera, so this checks the landing
        // distance along with the position under the icon.
        const glm::vec3 screen = camera->WorldToScreenPoint(p);
        EXPECT_NEAR(screen.z, 3.0f, 1e-3f);
        EXPECT_NEAR(screen.x, icon.x, 0.5f);
        EXPECT_NEAR(screen.y, icon.y, 0.5f);
    }
    // The listener refers to locals of this test while the asset belongs to the fixture, so it has
    // to go before they do.
    money->onVisualValueChanged.RemoveListener(spot);
    EXPECT_EQ(pool->AvailableCoins().size(), 20u) << "landed coins are idle again";
    EXPECT_EQ(pool->AvailableCoins().back().Get()->GetGameObject().ActiveSelf(), false);
}

TEST_F(CoinsPoolTest, ABurstWithoutCoinsShowsTheMoneyAtOnce) {
    MakePool(3);
    for (int coins : {0, -2}) {
        SCOPED_TRACE(coins);
        // Read anew on each pass because the amounts add up: the display goes 0, 50, 100.
        const float before = money->VisualValue();
        pool->SpawnCoinsAt({0, 1, 0}, 50, coins, {}, nullptr, 1.0f, 2.0f);
        EXPECT_FLOAT_EQ(money->VisualValue(), before + 50.0f);
        EXPECT_EQ(pool->AvailableCoins().size(), 3u);
    }
    EXPECT_EQ(money->Value(), 100);
}

TEST_F(CoinsPoolTest, ABurstLargerThanTheIdleCoinsGrowsThePool) {
    MakePool(2);
    // Five coins from a pool of two: three more are made and all five fly, which leaves none idle
    // for the single coin below.
    pool->SpawnCoinsAt({0, 1, 0}, 10, 5, {}, nullptr, 1.0f, 2.0f);
    EXPECT_EQ(pool->CoinCount(), 5);
    pool->SpawnCoinAt({0, 1, 0}, glm::quat(1, 0, 0, 0), 4, {0, 1, 0}, 1.0f, nullptr);
    EXPECT_EQ(pool->CoinCount(), 6) << "every coin is flying, so one more is made";
    RunSeconds(3.0);
    EXPECT_FLOAT_EQ(money->VisualValue(), 14.0f);
    EXPECT_EQ(pool->AvailableCoins().size(), 6u) << "pools never shrink";
}

TEST_F(CoinsPoolTest, ACoinStoppedInFlightStillPaysAndGoesBackToThePool) {
    MakePool(2);
    const std::vector<Coin3D*> order = Idle();
    pool->SpawnCoinsAt({0, 1, 0}, 9, 2, {}, nullptr, 1.0f, 2.0f);
    // One frame puts the coins in mid-tumble before one of them is stopped.
    engine.RunFrame(kFrame);
    order[1]->GetGameObject().SetActive(false);
    EXPECT_FLOAT_EQ(money->VisualValue(), 5.0f) << "the last coin carried 4 + the remainder 1";
    EXPECT_FALSE(order[1]->InFlight());
    // Only the stopped coin is back; the other is still flying with its 4.
    ASSERT_EQ(pool->AvailableCoins().size(), 1u);
    EXPECT_EQ(pool->AvailableCoins().front().Get(), order[1]);
    RunSeconds(3.0);
    EXPECT_FLOAT_EQ(money->VisualValue(), 9.0f) << "paid once each";
}

TEST_F(CoinsPoolTest, EachCoinDrawsSpherePointRotationScatterAndStrengthInThatOrder) {
    MakePool(2);
    const std::vector<Coin3D*> order = Idle();
    // A copy of the shared stream, so drawing from it predicts the pool's draws without using them
    // up. Each draw must match the pool's in kind and order, or every later value is off.
    RandomStream expected = Random::Shared();
    const glm::vec3 p = expected.InsideUnitSphere();
    const glm::quat r0 = expected.Rotation();
    // The scatter and the strength: their values are not checked, but they must be drawn to keep
    // the copy in step.
    expected.Value();
    expected.Range(1.0f, 2.0f);
    expected.Range(1.0f, 2.0f);  // the first coin's tumble time, drawn as its flight starts
    const glm::quat r1 = expected.Rotation();  // the last coin draws no sphere point
    const glm::vec3 at{1, 2, 3};
    pool->SpawnCoinsAt(at, 10, 2, {}, nullptr, 1.0f, 2.0f);
    const glm::vec3 first = order[0]->GetTransform().Position();
    // The first coin starts at the burst point plus the sphere point scaled by 0.5, so at most
    // half a unit away.
    EXPECT_NEAR(glm::length(first - (at + 0.5f * p)), 0.0f, 1e-5f);
    // A quaternion and its negative are the same rotation, hence the absolute value of the dot
    // product.
    EXPECT_NEAR(std::abs(glm::dot(order[0]->GetTransform().Rotation(), r0)), 1.0f, 1e-5f);
    EXPECT_NEAR(glm::length(order[1]->GetTransform().Position() - at), 0.0f, 1e-5f);
    EXPECT_NEAR(std::abs(glm::dot(order[1]->GetTransform().Rotation(), r1)), 1.0f, 1e-5f);
}

// An earnings burst shows money already counted: it adds nothing, leaves the shared random
// sequence alone, never grows the pool (a burst larger than the idle coins is smaller) and its
// coins land on the counter and go back to be reused.
TEST_F(CoinsPoolTest, AnEarningsBurstShowsCountedMoneyWithIdleCoinsOnly) {
    MakePool(4);
    const RandomStream shared = Random::Shared();
    tracking = true;
    EXPECT_EQ(pool->BurstEarned({0, 1, 0}, 3, nullptr), 3);
    EXPECT_EQ(pool->BurstEarned({0, 1, 0}, 5, nullptr), 1) << "only one coin was idle";
    EXPECT_EQ(pool->BurstEarned({0, 1, 0}, 2, nullptr), 0);
    EXPECT_EQ(pool->CoinCount(), 4);
    // Comparing the next number of two copies shows whether the stream moved, without moving it.
    RandomStream after = Random::Shared(), before = shared;
    EXPECT_EQ(after.NextUint(), before.NextUint()) << "the shared sequence was not drawn from";
    RunSeconds(1.5);  // a short tumble and the flight
    EXPECT_EQ(pool->AvailableCoins().size(), 4u);
    EXPECT_EQ(money->Value(), 0);
    EXPECT_FLOAT_EQ(money->VisualValue(), 0.0f);
    EXPECT_TRUE(deltas.empty()) << "landing coins of counted money change nothing";
    EXPECT_EQ(pool->BurstEarned({0, 1, 0}, 4, nullptr), 4) << "landed coins are reused";
    EXPECT_EQ(pool->CoinCount(), 4);
}

// The pop-up -----------------------------------------------------------------------------

TEST(MoneyPopupTest, TextAndColourFollowTheSignOfTheValue) {
    Engine engine;
    GameObject* o = GameObject::Create("Popup");
    o->SetActive(false);
    auto* popup = o->AddComponent<MoneyParticleManager>();
    popup->text = o->AddComponent<Text>();
    // With one reaction per list the expected text is known however a reaction is picked.
    popup->positiveReactions = {"Nice!"};
    popup->negativeReactions = {"Ouch!"};
    o->SetActive(true);
    ASSERT_EQ(MoneyParticleManager::Instance(), popup);
    struct Case {
        int value;
        const char* text;
        bool positive;
    };
    // Zero falls on the negative side, and thousands are shortened as on the counter.
    const Case cases[] = {{45, "Nice!\n45$", true},
                          {1, "Nice!\n1$", true},
                          {0, "Ouch!\n0$", false},
                          {-5, "Ouch!\n-5$", false},
                          {1250, "Nice!\n1.2K$", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        popup->Popup(c.value);
        EXPECT_EQ(popup->text->text, c.text);
        EXPECT_EQ(popup->text->color, c.positive ? popup->positiveColor : popup->negativeColor);
    }
    // With no reaction to show, the text is the bare figure without the line break, and a warning
    // is logged.
    popup->negativeReactions.clear();
    LogCapture log;
    popup->Popup(-1);
    EXPECT_EQ(popup->text->text, "-1$");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "negative reactions"));
}

TEST(MoneyPopupTest, ASecondPopupDestroysItsOwnObject) {
    Engine engine;
    auto* first = GameObject::Create("First")->AddComponent<MoneyParticleManager>();
    GameObject* second = GameObject::Create("Second");
    second->AddComponent<MoneyParticleManager>();
    // The frame lets the second object's destruction take effect; the instance stays with the
    // popup that woke first.
    engine.RunFrame(kFrame);
    EXPECT_EQ(MoneyParticleManager::Instance(), first);
    EXPECT_EQ(Engine::Current().ActiveScene().FindFirstObjectOfType<MoneyParticleManager>(), first);
}

}  // namespace
}  // namespace em
