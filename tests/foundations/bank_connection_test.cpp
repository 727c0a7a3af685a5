#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/fresh_registries.h"
#include "foundations/bank_test_util.h"
#include "foundations/data_bank.h"
#include "foundations/data_listeners.h"
#include "foundations/text_links.h"
#include "measure/alloc_counter.h"
#include "platform/core/game_object.h"
#include "platform/engine/engine.h"

// The bank is fresh in every test here, so plain key names do.

namespace em {
namespace {

using test::Count;
using test::MakeAsset;
using test::Seen;

size_t IntHandlers(const char* key) {
    return EventProvider<int>::Sink(key).HandlerCount();
}

TEST(BankConnection, OwnsItsHandlerUntilResetDestroyedOrMovedOnto) {
    test::FreshRegistries fresh;
    Seen<int> seen;
    {
        BankConnection kept;
        {
            BankConnection made = EventProvider<int>::Connect("Score", seen.Handler());
            EXPECT_TRUE(made.Connected());
            kept = std::move(made);
        }  // the moved-from connection goes without unsubscribing
        EXPECT_TRUE(kept.Connected());
        DataProvider<int>::SetValue("Score", 1);
        kept.Reset();
        EXPECT_FALSE(kept.Connected());
        DataProvider<int>::SetValue("Score", 2);

        kept = EventProvider<int>::Sink("Score").Connect(seen.Handler());
        DataProvider<int>::SetValue("Score", 3);
        BankConnection other = EventProvider<int>::Connect("Other", seen.Handler());
        other = std::move(kept);  // assigning over a connection releases what it held
        EXPECT_EQ(IntHandlers("Other"), 0u);
        EXPECT_EQ(IntHandlers("Score"), 1u);
    }  // destroyed: unsubscribed
    DataProvider<int>::SetValue("Score", 4);
    EXPECT_EQ(seen.values, (std::vector<int>{1, 3}));
    EXPECT_EQ(IntHandlers("Score"), 0u);
    EXPECT_FALSE(BankConnection().Connected());
    EXPECT_FALSE(EventSink<int>().Connect(seen.Handler()).Connected()) << "a default sink";
}

// The set holds each handler once: whoever connected it last owns it.
TEST(BankConnection, ConnectingAHandlerAgainTakesItsEntryOver) {
    test::FreshRegistries fresh;
    Seen<int> seen;
    EventSink<int> sink = EventProvider<int>::Sink("Score");

    BankConnection first = sink.Connect(seen.Handler());
    BankConnection second = sink.Connect(seen.Handler());
    EXPECT_EQ(sink.HandlerCount(), 1u);
    EXPECT_FALSE(first.Connected());
    first.Reset();
    EXPECT_TRUE(sink.IsSubscribed(seen.Handler())) << "the earlier connection owns nothing";
    second.Reset();
    EXPECT_EQ(sink.HandlerCount(), 0u);

    // A hand subscription is taken over the same way.
    sink.Subscribe(seen.Handler());
    BankConnection taken = sink.Connect(seen.Handler());
    taken.Reset();
    EXPECT_EQ(sink.HandlerCount(), 0u);

    // Unsubscribing by hand empties the connection; it then leaves a later hand subscription.
    BankConnection c = sink.Connect(seen.Handler());
    sink.Unsubscribe(seen.Handler());
    EXPECT_FALSE(c.Connected());
    sink.Subscribe(seen.Handler());
    c.Reset();
    EXPECT_TRUE(sink.IsSubscribed(seen.Handler()));
    sink.Unsubscribe(seen.Handler());
}

// Run under the asan preset: a connection touching a freed set is reported there.
TEST(BankConnection, OutlivingItsSetOrItsSubscriptionDoesNothing) {
    test::FreshRegistries fresh;
    Count count;
    BankConnection c;
    {
        HandlerSet<> set;
        c = set.Connect(count.Handler());
        EXPECT_TRUE(c.Connected());
    }
    EXPECT_FALSE(c.Connected());
    c.Reset();

    // Cleared at start-up: the old connection must not take out the handler added since.
    c = EventProvider<>::Connect("Hit", count.Handler());
    EventProvider<>::Initialise();
    EXPECT_FALSE(c.Connected());
    EventProvider<>::RegisterEvent("Hit", count.Handler());
    c.Reset();
    EventProvider<>::Invoke("Hit");
    EXPECT_EQ(count.calls, 1);

    // The bank put back behind a nested test scope: the same.
    Count inner;
    {
        test::FreshRegistries nested;
        c = EventProvider<>::Connect("Hit", inner.Handler());
    }
    EXPECT_FALSE(c.Connected());
    c.Reset();
    EventProvider<>::Invoke("Hit");
    EXPECT_EQ(count.calls, 2);
    EXPECT_EQ(inner.calls, 0);
    EventProvider<>::UnregisterEvent("Hit", count.Handler());
}

// A handler early in the set destroys the owner of a later one (directly, or from a nested
// dispatch of the same key): the dispatch running must not call the dead owner. A handler
// unsubscribed by hand is still called by that dispatch, as before; a connection's is not.
struct Owner {
    std::vector<std::string>* log;
    BankConnection connection;
    void On(const int&) { log->push_back("owner"); }
};

TEST(BankConnection, ResetDuringADispatchTakesTheHandlerOutOfIt) {
    for (const bool nested : {false, true}) {
        SCOPED_TRACE(nested ? "from a nested dispatch" : "directly");
        test::FreshRegistries fresh;
        std::vector<std::string> log;
        auto owner = std::make_unique<Owner>(Owner{&log, {}});
        std::function<void(const int&)> killer = [&](const int& v) {
            log.push_back("killer " + std::to_string(v));
            if (nested && v == 1) {
                EventProvider<int>::Invoke("Tick", 2);  // kills there
            } else {
                owner.reset();
            }
        };
        EventProvider<int>::RegisterEvent("Tick", Handler<int>::Callable(killer));
        owner->connection =
            EventProvider<int>::Connect("Tick", Handler<int>::Method<&Owner::On>(*owner));
        EventProvider<int>::Invoke("Tick", 1);
        const std::vector<std::string> expected =
            nested ? std::vector<std::string>{"killer 1", "killer 2"}
                   : std::vector<std::string>{"killer 1"};
        EXPECT_EQ(log, expected);
        EXPECT_EQ(IntHandlers("Tick"), 1u);
        EventProvider<int>::UnregisterEvent("Tick", Handler<int>::Callable(killer));
    }
}

TEST(BankConnection, AHandlerMayResetItsOwnConnection) {
    test::FreshRegistries fresh;
    int calls = 0;
    BankConnection self;
    std::function<void()> once = [&] {
        ++calls;
        self.Reset();
    };
    self = EventProvider<>::Connect("Hit", VoidHandler::Callable(once));
    EventProvider<>::Invoke("Hit");
    EventProvider<>::Invoke("Hit");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(EventProvider<>::Sink("Hit").HandlerCount(), 0u);
}

// Resets from inside a dispatch leave a blank where the dispatch reads; the set must count,
// call and reconnect as if the entries were gone, and drop the blanks once the dispatch ends.
TEST(BankConnection, ResetsDuringADispatchLeaveNoTrace) {
    HandlerSet<> set;
    std::vector<std::string> log;
    BankConnection a, c;
    size_t sizeInside = 0;
    bool connectedInside = true;
    bool resetDone = false;
    std::function<void()> onA = [&] { log.push_back("a"); };
    std::function<void()> onC = [&] { log.push_back("c"); };
    std::function<void()> onD = [&] { log.push_back("d"); };
    BankConnection d;
    std::function<void()> onB = [&] {
        log.push_back("b");
        if (std::exchange(resetDone, true)) return;  // resets in the first dispatch only
        a.Reset();
        c.Reset();
        d = set.Connect(Delegate<>::Callable(onD));  // for later dispatches only
        sizeInside = set.Size();
        connectedInside = c.Connected();
        EXPECT_FALSE(set.Remove(Delegate<>()));  // a blank is no handler
    };
    a = set.Connect(Delegate<>::Callable(onA));
    set.Add(Delegate<>::Callable(onB));
    c = set.Connect(Delegate<>::Callable(onC));
    set.Invoke();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(sizeInside, 2u);
    EXPECT_FALSE(connectedInside);
    EXPECT_EQ(set.Size(), 2u);
    d.Reset();

    log.clear();
    a = set.Connect(Delegate<>::Callable(onA));
    HandlerSet<> copy = set;
    EXPECT_EQ(copy.Size(), 2u);
    set.Invoke();
    EXPECT_EQ(log, (std::vector<std::string>{"b", "a"}));
    EXPECT_TRUE(a.Connected());
    a.Reset();
    EXPECT_EQ(set.Size(), 1u);
    EXPECT_TRUE(set.Remove(Delegate<>::Callable(onB)));
    EXPECT_TRUE(set.Empty());
    set.Invoke();  // nothing left to call
    EXPECT_EQ(log, (std::vector<std::string>{"b", "a"}));
}

// Room reserved as a level loads is what a subscriber joining in play takes: no allocation then
// (the set's first connection included). Reserving from inside a dispatch must not move the
// storage the dispatch is reading.
TEST(BankConnection, ReservedRoomIsTakenLaterAndNeverMovesADispatch) {
    HandlerSet<> set;
    std::vector<std::string> log;
    std::function<void()> onA = [&] {
        log.push_back("a");
        set.Reserve(64);
    };
    std::function<void()> onB = [&] { log.push_back("b"); };
    std::function<void()> onC = [&] { log.push_back("c"); };
    set.Add(Delegate<>::Callable(onA));
    set.Add(Delegate<>::Callable(onB));
    set.Reserve(1);
    const long long before = measure::Allocations();
    BankConnection c = set.Connect(Delegate<>::Callable(onC));
    EXPECT_EQ(measure::Allocations(), before) << "joining into reserved room";
    set.Invoke();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
}

// ---------------------------------------------------------------------------------------------
// Components holding connections
// ---------------------------------------------------------------------------------------------

struct Assets {
    std::unique_ptr<IntScriptableData> units = MakeAsset<IntScriptableData>("Units");
    std::unique_ptr<ScriptableEvent<>> hit = MakeAsset<ScriptableEvent<>>("Hit");
    std::unique_ptr<IntScriptableEvent> damage = MakeAsset<IntScriptableEvent>("Damage");
};

struct ListenerCase {
    const char* name;
    std::function<void(GameObject&, Assets&)> attach;
    /// Handlers under the key the component follows (the asset's mirror, once gone, aside).
    std::function<size_t()> handlers;
};

void PrintTo(const ListenerCase& c, std::ostream* os) {
    *os << c.name;
}

class ListenersLeaveNothingBehind : public ::testing::TestWithParam<ListenerCase> {
    test::FreshRegistries fresh_;
};

// The component's assets are unloaded first (content goes before the scene at shut-down), then
// the component: its key must hold nothing, and a new asset of the same name raised afterwards
// must not reach the freed component.
TEST_P(ListenersLeaveNothingBehind, WhenDestroyedAfterTheirAssets) {
    Engine engine;
    auto assets = std::make_unique<Assets>();
    assets->units->OnAssetEnable();
    GameObject* go = GameObject::Create("Listener");
    GetParam().attach(*go, *assets);
    assets.reset();
    EXPECT_EQ(GetParam().handlers(), 1u) << "subscribed while running";
    Destroy(go);
    engine.RunFrame(1.0 / 60.0);
    EXPECT_EQ(GetParam().handlers(), 0u);

    Assets again;
    again.units->OnAssetEnable();
    again.units->SetValue(3);
    again.hit->Invoke();
    again.damage->Invoke(2);
    IntDataAccessor("Gems").SetValue(1);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ListenersLeaveNothingBehind,
    ::testing::Values(
        ListenerCase{"IntScriptableDataListener",
                     [](GameObject& go, Assets& a) {
                         go.SetActive(false);
                         go.AddComponent<IntScriptableDataListener>()->m_data = a.units.get();
                         go.SetActive(true);
                     },
                     [] { return IntHandlers("Units"); }},
        ListenerCase{"RawScriptableDataListener",
                     [](GameObject& go, Assets& a) {
                         go.SetActive(false);
                         go.AddComponent<RawScriptableDataListener>()->m_data = a.units.get();
                         go.SetActive(true);
                     },
                     [] { return EventProvider<BoxedValue>::Sink("Units").HandlerCount(); }},
        ListenerCase{"TextDataLink",
                     [](GameObject& go, Assets& a) {
                         go.SetActive(false);
                         go.AddComponent<TextDataLink>()->data = a.units.get();
                         go.SetActive(true);
                     },
                     [] { return EventProvider<BoxedValue>::Sink("Units").HandlerCount(); }},
        ListenerCase{"ScriptableEventListener",
                     [](GameObject& go, Assets& a) {
                         go.SetActive(false);
                         go.AddComponent<ScriptableEventListener>()->m_event = a.hit.get();
                         go.SetActive(true);
                     },
                     [] { return EventProvider<>::Sink("Hit").HandlerCount(); }},
        ListenerCase{"IntScriptableEventListener",
                     [](GameObject& go, Assets& a) {
                         go.SetActive(false);
                         go.AddComponent<IntScriptableEventListener>()->m_event = a.damage.get();
                         go.SetActive(true);
                     },
                     [] { return IntHandlers("Damage"); }},
        ListenerCase{"TextIntAccessorLink",
                     [](GameObject& go, Assets&) {
                         go.SetActive(false);
                         go.AddComponent<TextIntAccessorLink>()->data = IntDataAccessor("Gems");
                         go.SetActive(true);
                     },
                     [] { return IntHandlers("Gems"); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace em
