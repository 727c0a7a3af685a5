/*
 * Exercises data assets, accessors, events and the start-up loader against one shared store, where
 * a slot is found by its key together with its value type. The usual path is to make an asset
 * under a fresh name, write through one handle and then read or listen through another, since an
 * asset and an accessor of the same name and type reach one value. Enabling or loading an asset
 * adds its mirror to untyped listeners, its preprocessors and its initial value. Several tests
 * therefore depend on whether a step comes before or after OnAssetEnable.
 */
#include "foundations/scriptable_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundations/bank_test_util.h"
#include "foundations/blackboard.h"
#include "foundations/data_accessor.h"
#include "foundations/scriptable_event.h"
#include "foundations/typed_data.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/engine/engine.h"

namespace em {
namespace {

using test::Count;
using test::MakeAsset;
using test::Seen;
using test::UniqueKey;

// Attaching the result to an asset writes nothing yet. The value reaches the slot when the asset
// is enabled or loaded, so listeners subscribed in between still hear it.
std::shared_ptr<IntInitialisation> InitialInt(int v) {
    auto init = std::make_shared<DefaultIntInitialisation>();
    init->m_initialValue = v;
    return init;
}

// ---------------------------------------------------------------------------------------------
// Assets, accessors and keys
// ---------------------------------------------------------------------------------------------

TEST(ScriptableData, AnEmptyAssetReadsAsTheDefaultUntilWritten) {
    auto asset = MakeAsset<IntScriptableData>(UniqueKey("Units"));
    // Starts at 5, not at the default, so the closing check on 0 proves that TryGetValue filled it
    // in.
    int out = 5;
    EXPECT_EQ(asset->Value(), 0);
    EXPECT_FALSE(asset->TryGetValue(out));
    Seen<int> seen;
    asset->OnValueChange().Subscribe(seen.Handler());
    // Zero is what Value() already returned, so this write tells an empty slot from one that holds
    // 0. A change check that compared only with the default would stay silent here.
    asset->SetValue(0);
    EXPECT_EQ(seen.values, (std::vector<int>{0})) << "the first write notifies, even of 0";
    EXPECT_TRUE(asset->TryGetValue(out));
    EXPECT_EQ(out, 0);
}

TEST(ScriptableData, AnAccessorWithTheAssetsNameIsTheSameSlot) {
    const std::string name = UniqueKey("Money");
    auto asset = MakeAsset<IntScriptableData>(name);
    IntDataAccessor accessor(name);
    Seen<int> viaAsset, viaAccessor;
    asset->OnValueChange().Subscribe(viaAsset.Handler());
    accessor.OnValueChange().Subscribe(viaAccessor.Handler());
    // Each handle writes once, and both lists must end as 7, 8. A listener thus hears its own
    // handle's write and the other's, each exactly once.
    accessor.SetValue(7);
    asset->SetValue(8);
    EXPECT_EQ(viaAsset.values, (std::vector<int>{7, 8}));
    EXPECT_EQ(viaAccessor.values, (std::vector<int>{7, 8}));
    EXPECT_EQ(static_cast<int>(accessor), 8);
    EXPECT_EQ(accessor.ToString(), "8");

    // A float asset of the same name is another slot.
    auto other = MakeAsset<FloatScriptableData>(name);
    // The heap float only supplies an lvalue for the out parameter and dies with the statement.
    // The int slot of this name holds 8 by now, yet the float accessor must find nothing.
    EXPECT_FALSE(FloatDataAccessor(name).TryGetValue(*std::make_unique<float>()));
    other->SetValue(1.5f);
    EXPECT_EQ(asset->Value(), 8);
}

TEST(ScriptableData, AnAssetThatIsItsOwnKeyIsReachableOnlyThroughItself) {
    const std::string name = UniqueKey("Private");
    auto asset = MakeAsset<IntScriptableData>(name);
    // Has to precede the write. With the flag still on, 4 would land under the name and the
    // accessor below would find it.
    asset->UseNameAsKey = false;
    asset->SetValue(4);
    IntDataAccessor byName(name);
    int v = 0;
    EXPECT_FALSE(byName.TryGetValue(v));
    EXPECT_TRUE(asset->Key().IsIdentity());
    // The name is reported even for an identity key, so KeyName() cannot tell the two kinds of key
    // apart; IsIdentity() can.
    EXPECT_EQ(asset->KeyName(), name);
    // Turning the flag on again follows the name.
    asset->UseNameAsKey = true;
    // The key follows the flag at the time of the write, so 5 goes to the named slot, which was
    // empty until now.
    asset->SetValue(5);
    EXPECT_EQ(byName.Value(), 5);
}

TEST(DataAccessor, ReadingAKeyThatHoldsNothingReportsTheKey) {
    const std::string key = UniqueKey("Missing");
    Vector3DataAccessor accessor(key);
    try {
        (void)accessor.Value();
        // FAIL() returns from the test instead of throwing, so the handler below cannot swallow
        // it. Without it, a Value() that returned normally would pass unnoticed.
        FAIL() << "no throw";
    } catch (const KeyNotFoundError& e) {
        EXPECT_EQ(e.Key().Name(), key);
        // The text has to carry the key as well, so that code which logs only what() still shows
        // which slot was empty.
        EXPECT_NE(std::string(e.what()).find(key), std::string::npos);
    }
    glm::vec3 out{};
    EXPECT_FALSE(accessor.TryGetValue(out));
    // A changed key is followed.
    DataProvider<glm::vec3>::SetValue("Elsewhere#v3", glm::vec3(1, 2, 3));
    // The value was stored through the provider before the accessor was pointed at it, so the read
    // below works only if the accessor looks its key up afresh.
    accessor.dataKey = "Elsewhere#v3";
    EXPECT_EQ(accessor.Value(), glm::vec3(1, 2, 3));
}

// ---------------------------------------------------------------------------------------------
// Enabling and the untyped mirror
// ---------------------------------------------------------------------------------------------

TEST(ScriptableData, TheMirrorFeedsUntypedListenersFirstFromAnyHandle) {
    const std::string name = UniqueKey("Mirror");
    auto asset = MakeAsset<IntScriptableData>(name);
    IntDataAccessor accessor(name);
    std::vector<std::string> order;
    // Both lambdas append to the same vector, which is what makes the order between raw and typed
    // calls visible.
    auto raw = [&](const BoxedValue& v) { order.push_back("raw " + v.ToString()); };
    auto typed = [&](const int& v) { order.push_back("typed " + std::to_string(v)); };

    accessor.SetValue(1);  // before the asset is enabled: no mirror yet
    asset->OnRawValueChange().Subscribe(Handler<BoxedValue>::Callable(raw));
    EXPECT_TRUE(order.empty());

    asset->OnAssetEnable();
    asset->OnAssetEnable();  // set semantics: one mirror
    // The typed listener joins after the mirror is in place, and the expected order, raw before
    // typed, is stated for that sequence of subscriptions.
    asset->OnValueChange().Subscribe(Handler<int>::Callable(typed));
    accessor.SetValue(6);
    // The second 6 changes nothing and is not announced. With 6, 6 and 5 written, four entries are
    // expected: one raw and one typed for each real change. A doubled mirror would show as a
    // repeated "raw 6".
    accessor.SetValue(6);
    asset->SetValue(5);
    EXPECT_EQ(order, (std::vector<std::string>{"raw 6", "typed 6", "raw 5", "typed 5"}));
    EXPECT_EQ(asset->RawValue(), BoxedValue(5));
    EXPECT_EQ(asset->ToString(), "5");
    EXPECT_EQ(asset->GetValueType(), std::type_index(typeid(int)));
    BoxedValue mirrored;
    EXPECT_TRUE(asset->TryGetRawValue(mirrored));
    EXPECT_EQ(mirrored, BoxedValue(5));
}

TEST(ScriptableData, EnablingWritesTheInitialValueThroughTheNormalPath) {
    const std::string name = UniqueKey("Lives");
    auto asset = MakeAsset<IntScriptableData>(name);
    asset->_initialisation = InitialInt(3);
    Seen<int> seen;
    // Subscribes before the first enable; later, the initial 3 would be missed.
    asset->OnValueChange().Subscribe(seen.Handler());
    asset->OnAssetEnable();
    asset->SetValue(1);
    asset->OnAssetEnable();  // re-enabled: reset, and a change
    asset->OnAssetEnable();  // the same value: nobody hears
    // Trace: the first enable writes 3, SetValue writes 1, the second enable puts 3 back, and the
    // third finds 3 already there and stays silent.
    EXPECT_EQ(seen.values, (std::vector<int>{3, 1, 3}));

    // No initialisation: enabling leaves the key empty.
    auto bare = MakeAsset<IntScriptableData>(UniqueKey("Bare"));
    bare->OnAssetEnable();
    int v = 0;
    EXPECT_FALSE(bare->TryGetValue(v));
}

// The returned value is the one that gets stored: 250 becomes 100, while 50 would pass unchanged.
struct Clamp : IntPreprocessor {
    int OnValueChange(int v) override { return std::min(v, 100); }
};

TEST(ScriptableData, RepeatedLoadsNeverDuplicateItsPreprocessors) {
    const std::string name = UniqueKey("Clamped");
    auto asset = MakeAsset<IntScriptableData>(name);
    auto clamp = std::make_shared<Clamp>();
    asset->_preprocessors = {clamp};
    asset->_initialisation = InitialInt(500);
    asset->OnAssetEnable();
    asset->Load();
    asset->Load();
    // The size is checked directly because the value could not reveal a duplicate: clamping 500
    // twice gives 100, just as clamping it once does.
    EXPECT_EQ(Preprocessors<int>::GetPreprocessors(name).size(), 1u);
    EXPECT_EQ(asset->Value(), 100) << "the initial value is preprocessed too";
    IntDataAccessor(name).SetValue(250);
    EXPECT_EQ(asset->Value(), 100) << "writes through any handle are preprocessed";
}

TEST(ScriptableData, ADestroyedAssetLeavesNoHandlerBehind) {
    const std::string name = UniqueKey("Gone");
    {
        auto asset = MakeAsset<IntScriptableData>(name);
        asset->OnAssetEnable();
        // The test has subscribed nothing itself, so the single handler can only be the one that
        // enabling added. It has to go when the block ends and the asset dies.
        EXPECT_EQ(IntDataAccessor(name).OnValueChange().HandlerCount(), 1u) << "its mirror";
    }
    IntDataAccessor accessor(name);
    EXPECT_EQ(accessor.OnValueChange().HandlerCount(), 0u);
    accessor.SetValue(2);  // would call into the dead asset otherwise
}

// ---------------------------------------------------------------------------------------------
// Typed operations
// ---------------------------------------------------------------------------------------------

TEST(TypedData, OperationsWriteThroughTheBank) {
    auto i = MakeAsset<IntScriptableData>(UniqueKey("I"));
    i->SetValue(5);
    // Negative steps are allowed and may cross zero: 5 - 7 = -2, then -2 * 3 = -6.
    i->Add(-7);
    EXPECT_EQ(i->Value(), -2);
    i->Multiply(3);
    EXPECT_EQ(i->Value(), -6);
    i->SetValue(INT32_MAX);
    // A plain int addition would overflow here, which is undefined behaviour in C++, so Add has to
    // stop at the limit.
    i->Add(1);
    EXPECT_EQ(i->Value(), INT32_MAX) << "holds at the int limit";

    auto f = MakeAsset<FloatScriptableData>(UniqueKey("F"));
    // The asset is still empty, so Add starts from the default: 0 + 1.5 = 1.5, then 3, then back
    // to 1.5.
    f->Add(1.5f);
    f->Multiply(2);
    f->Multiply(0.5f);
    EXPECT_FLOAT_EQ(f->Value(), 1.5f);

    auto b = MakeAsset<BoolScriptableData>(UniqueKey("B"));
    Seen<bool> flips;
    b->OnValueChange().Subscribe(flips.Handler());
    // An empty bool reads as false, so the first toggle writes true and the second writes false.
    // Both are changes and both are heard.
    b->Toggle();
    b->Toggle();
    EXPECT_EQ(flips.values, (std::vector<bool>{true, false}));

    auto s = MakeAsset<StringScriptableData>(UniqueKey("S"));
    s->SetValue("Ann");
    s->Concatenate(" B.");
    EXPECT_EQ(s->Value(), "Ann B.");
    EXPECT_EQ(s->Format("Hello {0}!"), "Hello Ann B.!");
    EXPECT_EQ(s->Value(), "Ann B.") << "Format leaves the value";
}

TEST(TypedData, ObjectAndTransformOperations) {
    Engine engine;
    GameObject* go = GameObject::Create("Pivot");
    go->GetTransform().SetPosition({1, 2, 3});
    auto v3 = MakeAsset<Vector3ScriptableData>(UniqueKey("V3"));
    auto v2 = MakeAsset<Vector2ScriptableData>(UniqueKey("V2"));
    // Set copies the position, and each asset then changes its own copy. The 3D value goes (1, 2,
    // 3) + (1, 1, 1) = (2, 3, 4); the 2D one keeps x and y, so (1, 2) * (2, -1) = (2, -2).
    v3->Set(&go->GetTransform());
    v2->Set(&go->GetTransform());
    v3->Add({1, 1, 1});
    v2->Multiply({2, -1});
    EXPECT_EQ(v3->Value(), glm::vec3(2, 3, 4));
    EXPECT_EQ(v2->Value(), glm::vec2(2, -2));

    auto s = MakeAsset<StringScriptableData>(UniqueKey("Name"));
    s->FromObject(go);
    EXPECT_EQ(s->Value(), "Pivot (GameObject)");

    LogCapture log;
    // Null is refused with a warning and the stored value stays, hence the unchanged values below
    // and two warnings, one for each call.
    v3->Set(nullptr);
    s->FromObject(nullptr);
    EXPECT_EQ(v3->Value(), glm::vec3(2, 3, 4));
    EXPECT_EQ(s->Value(), "Pivot (GameObject)");
    EXPECT_EQ(log.Count(LogLevel::Warning), 2u);

    // A transform value reads as none once its object is gone.
    auto t = MakeAsset<TransformScriptableData>(UniqueKey("T"));
    t->SetValue(&go->GetTransform());
    EXPECT_EQ(t->Value().Get(), &go->GetTransform());
    // Takes effect at once, without a frame. The go pointer must not be used after this; the
    // asset's value notices the loss by itself and gives null.
    engine.ActiveScene().DestroyImmediate(*go);
    EXPECT_EQ(t->Value().Get(), nullptr);
    EXPECT_EQ(t->ToString(), "");
}

// ---------------------------------------------------------------------------------------------
// Events
// ---------------------------------------------------------------------------------------------

TEST(ScriptableEvent, DispatchesByNameWhateverTheKeySays) {
    const std::string name = UniqueKey("Fade");
    auto event = MakeAsset<ScriptableEvent<>>(name);
    // The flag matters for data assets but not here: the handler registered under the plain name
    // must still be reached.
    event->UseNameAsKey = false;
    Count count;
    EventProvider<>::RegisterEvent(name, count.Handler());
    event->Invoke();
    event->OnInvoked().Subscribe(count.Handler());  // the same handler: still once
    event->Invoke();
    // The first Invoke gives one call and the second gives one more, because registering an equal
    // handler again adds nothing. A duplicate would make this 3.
    EXPECT_EQ(count.calls, 2);

    // A second asset of the same name is the same event.
    auto twin = MakeAsset<ScriptableEvent<>>(name);
    twin->Invoke();
    EXPECT_EQ(count.calls, 3);
    // Removing the handler through one asset also silences its twin, as both share one list of
    // handlers. The count therefore stays at 3.
    event->UnsubscribeInvoked(count.Handler());
    twin->Invoke();
    EXPECT_EQ(count.calls, 3);
}

TEST(ScriptableEvent, TypedEventsReachTypedThenUntypedHandlers) {
    auto event = MakeAsset<IntScriptableEvent>(UniqueKey("Damage"));
    std::vector<std::string> calls;
    auto typed = [&](const int& v) { calls.push_back("typed " + std::to_string(v)); };
    auto raw = [&](const BoxedValue& v) { calls.push_back("raw " + v.ToString()); };
    event->SubscribeInvoked(Handler<int>::Callable(typed));
    event->OnRawInvoked().Subscribe(Handler<BoxedValue>::Callable(raw));
    Count plain;
    // The qualified name picks the parameterless base event, whose handlers are kept apart from
    // those of the int event.
    event->ScriptableEvent<>::OnInvoked().Subscribe(plain.Handler());
    event->Invoke(4);
    event->Invoke(4);  // events are not values: every invoke is heard
    // Typed comes before raw here, the reverse of the order that the data mirror test expects.
    EXPECT_EQ(calls, (std::vector<std::string>{"typed 4", "raw 4", "typed 4", "raw 4"}));
    EXPECT_EQ(plain.calls, 0) << "the value invoke is not the parameterless one";
    event->Invoke();
    EXPECT_EQ(plain.calls, 1);
}

// ---------------------------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------------------------

TEST(BlackboardBootstrap, LoadsTheListedAssetsBoardByBoard) {
    auto level = MakeAsset<IntScriptableData>(UniqueKey("Level"));
    level->_initialisation = InitialInt(1);
    auto speed = MakeAsset<FloatScriptableData>(UniqueKey("Speed"));
    auto init = std::make_shared<DefaultFloatInitialisation>();
    init->m_initialValue = 4.0f;
    speed->_initialisation = init;
    auto board = MakeAsset<Blackboard>("A_Board");
    // The null sits between two real entries, so the loader has to step over it and still reach
    // speed.
    board->dataKeys = {level.get(), nullptr, speed.get()};
    auto unlisted = MakeAsset<IntScriptableData>(UniqueKey("Unlisted"));
    unlisted->_initialisation = InitialInt(9);

    std::vector<DataAsset*> assets = {board.get(), level.get(), speed.get(), unlisted.get()};
    std::sort(assets.begin(), assets.end(),
              [](const DataAsset* a, const DataAsset* b) { return a->Name() < b->Name(); });
    AssetRegistry::Install(assets);
    // Stores a value other than the initial one, so reading 1 afterwards proves that the bank was
    // really reset and not merely left alone.
    level->SetValue(7);
    InitialiseDataBank();
    // The registry was given plain pointers owned by the locals above, so they are taken out again
    // before those locals go.
    AssetRegistry::Uninstall(assets);
    EXPECT_EQ(level->Value(), 1);
    EXPECT_FLOAT_EQ(speed->Value(), 4.0f);
    int v = 0;
    // This asset was in the registry with an initial 9, so its empty slot shows that being on a
    // board is what counts, not being installed.
    EXPECT_FALSE(unlisted->TryGetValue(v)) << "only listed assets are loaded";
}

}  // namespace
}  // namespace em
