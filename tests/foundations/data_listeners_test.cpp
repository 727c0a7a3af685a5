/*
 * Drives value, event and text listeners through the public handles of their data and checks what
 * they raise, and in which order. Most tests put a component on an inactive object, set its
 * fields, attach recorders to its lists, and only then activate the object, which makes it
 * subscribe. Writes then travel from the asset or key through the component to the recorder, and
 * one comparison at the end checks values, order and the absence of extra calls. Setting the
 * object inactive unsubscribes the component, while the recorder stays attached to it.
 */
#include "foundations/data_listeners.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundations/bank_test_util.h"
#include "foundations/text_links.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/engine/engine.h"

namespace em {
namespace {

using test::MakeAsset;
using test::UniqueKey;

/// A component on an inactive object, so that its fields can be set before it first runs;
/// SetActive(true) on the object starts it.
template <class C>
C* Prepare(GameObject*& object) {
    // The object has to be inactive before the component is added; otherwise the component could
    // start with its asset field still unset.
    object = GameObject::Create(UniqueKey("Listener"));
    object->SetActive(false);
    return object->AddComponent<C>();
}

// Records what a list raises, in order. The handler it adds captures this object's address, so a
// Heard must stay where it is and outlive the last raise of the list.
template <class T>
struct Heard {
    std::vector<T> values;
    template <class L>
    void Listen(L& list) {
        list.AddListener([this](T v) { values.push_back(v); });
    }
};

// ---------------------------------------------------------------------------------------------
// Value listeners
// ---------------------------------------------------------------------------------------------

TEST(ScriptableDataListener, FollowsItsAssetWhileRunning) {
    Engine engine;
    auto units = MakeAsset<IntScriptableData>(UniqueKey("Units"));
    // Enabling the asset adds its own mirror handler to the asset's list, which is why the count
    // at the end of this test is one and not zero.
    units->OnAssetEnable();
    units->SetValue(4);
    GameObject* go = nullptr;
    auto* listener = Prepare<IntScriptableDataListener>(go);
    listener->m_data = units.get();
    listener->raiseOnEnable = true;
    Heard<int> heard;
    heard.Listen(listener->OnChanged);

    go->SetActive(true);
    units->SetValue(5);
    // Writing the value already held raises nothing, so 5 is expected once. The 4 before it comes
    // from raiseOnEnable, and the 6 after it from the second activation.
    units->SetValue(5);
    go->SetActive(false);
    units->SetValue(6);   // not running: not heard
    go->SetActive(true);  // raised again with the stored value
    EXPECT_EQ(heard.values, (std::vector<int>{4, 5, 6}));

    // The object is destroyed while active, so the listener itself has to take its subscription
    // back. A frame runs before the handlers are counted.
    Destroy(go);
    engine.RunFrame(1.0 / 60.0);
    EXPECT_EQ(units->OnValueChange().HandlerCount(), 1u) << "only the mirror is left";
}

TEST(ScriptableDataListener, RaiseOnEnableNeedsAStoredValue) {
    Engine engine;
    auto empty = MakeAsset<IntScriptableData>(UniqueKey("Empty"));
    GameObject* go = nullptr;
    auto* listener = Prepare<IntScriptableDataListener>(go);
    listener->m_data = empty.get();
    listener->raiseOnEnable = true;
    Heard<int> heard;
    heard.Listen(listener->OnChanged);
    go->SetActive(true);
    EXPECT_TRUE(heard.values.empty()) << "nothing stored: nothing raised, not even a 0";
}

TEST(ScriptableDataListener, SetDataMovesTheSubscription) {
    Engine engine;
    auto a = MakeAsset<FloatScriptableData>(UniqueKey("A"));
    auto b = MakeAsset<FloatScriptableData>(UniqueKey("B"));
    b->SetValue(2.0f);
    GameObject* go = nullptr;
    auto* listener = Prepare<FloatScriptableDataListener>(go);
    listener->m_data = a.get();
    listener->raiseOnSet = true;
    Heard<float> heard;
    heard.Listen(listener->OnChanged);
    go->SetActive(true);

    // A null asset is no way to detach: the listener keeps its present asset and goes on following
    // it.
    listener->SetData(nullptr);  // ignored
    EXPECT_EQ(listener->m_data, a.get());
    // raiseOnSet is on, so the 2 stored in b is heard without a write. The subscription to a ends
    // in the same call, which is why the next write, 1 to a, is missing from the expected values.
    listener->SetData(b.get());  // raised at once with b's value
    a->SetValue(1.0f);
    b->SetValue(3.0f);
    EXPECT_EQ(heard.values, (std::vector<float>{2.0f, 3.0f}));
    EXPECT_EQ(a->OnValueChange().HandlerCount(), 0u);

    // While not running, SetData only changes the asset; enabling subscribes.
    go->SetActive(false);
    listener->raiseOnSet = false;
    // With the object inactive the count on a must stay 0: a subscription made here would be heard
    // while not running, and enabling would then add to it.
    listener->SetData(a.get());
    EXPECT_EQ(a->OnValueChange().HandlerCount(), 0u);
    go->SetActive(true);
    // Since a still holds 1 from the earlier write, 4 is a change and is raised.
    a->SetValue(4.0f);
    EXPECT_EQ(heard.values.back(), 4.0f);
}

TEST(ScriptableDataListener, TypedFormsAddTheirOwnLists) {
    Engine engine;
    auto flag = MakeAsset<BoolScriptableData>(UniqueKey("Flag"));
    auto where = MakeAsset<Vector3ScriptableData>(UniqueKey("Where"));
    GameObject* go1 = nullptr;
    GameObject* go2 = nullptr;
    auto* boolListener = Prepare<BoolScriptableDataListener>(go1);
    auto* vecListener = Prepare<Vector3ScriptableDataListener>(go2);
    boolListener->m_data = flag.get();
    vecListener->m_data = where.get();
    // The lists of both listeners write into this one vector, so the comparison also fixes the
    // order between them: OnChanged comes before OnTrue or OnFalse, and before X, Y and Z.
    std::vector<std::string> calls;
    boolListener->OnChanged.AddListener([&](bool v) { calls.push_back(v ? "true" : "false"); });
    boolListener->OnTrue.AddListener([&] { calls.push_back("OnTrue"); });
    boolListener->OnFalse.AddListener([&] { calls.push_back("OnFalse"); });
    vecListener->OnChanged.AddListener([&](glm::vec3 v) { calls.push_back("vec " + ToText(v)); });
    vecListener->OnXChanged.AddListener([&](float x) { calls.push_back("x " + ToText(x)); });
    vecListener->OnYChanged.AddListener([&](float y) { calls.push_back("y " + ToText(y)); });
    vecListener->OnZChanged.AddListener([&](float z) { calls.push_back("z " + ToText(z)); });
    go1->SetActive(true);
    go2->SetActive(true);
    flag->SetValue(true);
    flag->SetValue(false);
    where->SetValue({1, 2, 3});
    EXPECT_EQ(calls, (std::vector<std::string>{"true", "OnTrue", "false", "OnFalse",
                                               "vec (1.00, 2.00, 3.00)", "x 1", "y 2", "z 3"}));
}

TEST(RawScriptableDataListener, ForwardsTheUntypedValue) {
    Engine engine;
    const std::string name = UniqueKey("Label");
    auto label = MakeAsset<StringScriptableData>(name);
    // The accessor further down writes by key and not through this asset. Enabling the asset gives
    // it the mirror that carries such a write to its handlers.
    label->OnAssetEnable();
    label->SetValue("first");
    GameObject* go = nullptr;
    auto* listener = Prepare<RawScriptableDataListener>(go);
    listener->m_data = label.get();
    listener->raiseOnEnable = true;
    std::vector<std::string> heard;
    // The value arrives boxed, and As gives a null pointer when the box holds another type, so the
    // type is checked before the text is read.
    listener->m_event.AddListener([&](BoxedValue v) {
        ASSERT_NE(v.As<std::string>(), nullptr);
        heard.push_back(*v.As<std::string>());
    });
    go->SetActive(true);
    StringDataAccessor(name).SetValue("second");  // any handle, through the mirror
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "second"}));
}

// ---------------------------------------------------------------------------------------------
// Event listeners
// ---------------------------------------------------------------------------------------------

TEST(ScriptableEventListener, ForwardsInvocationsWhileRunning) {
    Engine engine;
    auto hit = MakeAsset<ScriptableEvent<>>(UniqueKey("Hit"));
    auto damage = MakeAsset<IntScriptableEvent>(UniqueKey("Damage"));
    GameObject* go = nullptr;
    auto* plain = Prepare<ScriptableEventListener>(go);
    // Added to the same object while it is still inactive, so one SetActive call starts and stops
    // both listeners together.
    auto* typed = go->AddComponent<IntScriptableEventListener>();
    plain->m_event = hit.get();
    typed->m_event = damage.get();
    int hits = 0;
    Heard<int> amounts;
    plain->OnInvoked.AddListener([&] { ++hits; });
    amounts.Listen(typed->OnInvoked);
    go->SetActive(true);
    hit->Invoke();
    damage->Invoke(3);
    go->SetActive(false);
    hit->Invoke();
    damage->Invoke(4);
    EXPECT_EQ(hits, 1);
    EXPECT_EQ(amounts.values, (std::vector<int>{3}));
}

// ---------------------------------------------------------------------------------------------
// Text links
// ---------------------------------------------------------------------------------------------

TEST(TextDataLink, PassesTheFormattedValueAtOnceAndOnEveryChange) {
    Engine engine;
    auto money = MakeAsset<IntScriptableData>(UniqueKey("Money"));
    auto level = MakeAsset<IntScriptableData>(UniqueKey("Level"));
    money->OnAssetEnable();
    level->OnAssetEnable();
    level->SetValue(12);
    GameObject* go = nullptr;
    auto* link = Prepare<TextDataLink>(go);
    link->data = money.get();
    // N0 groups thousands and drops decimals, so 1500 becomes "1,500 $".
    link->format = "{0:N0} $";
    Heard<std::string> texts;
    texts.Listen(link->onDataChanged);
    go->SetActive(true);  // nothing stored: the asset reads as 0
    money->SetValue(1500);
    // Changing the asset while running passes the new asset's text at once: level already holds
    // 12, so "12 $" appears before any write to it.
    link->Set(level.get());
    money->SetValue(1600);  // no longer followed
    level->SetValue(13);
    EXPECT_EQ(texts.values, (std::vector<std::string>{"0 $", "1,500 $", "12 $", "13 $"}));

    LogCapture log;
    // A value link formats a single argument, number 0, so {1} refers to nothing. The link then
    // passes the format text on unchanged and logs a warning. The capture is in place before the
    // write that causes it.
    link->format = "{1}";
    level->SetValue(14);
    EXPECT_EQ(texts.values.back(), "{1}");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "{1}"));
}

TEST(TextAccessorLink, WaitsForTheFirstWriteOfAnEmptyKey) {
    Engine engine;
    const std::string key = UniqueKey("Gems");
    GameObject* go = nullptr;
    auto* link = Prepare<TextIntAccessorLink>(go);
    // The link follows a bank key and not an asset. With nothing stored under the key it stays
    // silent on activation, where an asset link would have passed a text for 0.
    link->data = IntDataAccessor(key);
    link->format = "Gems: {0}";
    Heard<std::string> texts;
    texts.Listen(link->onDataChanged);
    go->SetActive(true);
    EXPECT_TRUE(texts.values.empty());
    IntDataAccessor(key).SetValue(2);
    const std::string other = UniqueKey("Other");
    IntDataAccessor(other).SetValue(9);
    // The other key already has a value, so Set passes "Gems: 9" at once, and the later 3 under
    // the first key goes unheard.
    link->Set(IntDataAccessor(other));
    IntDataAccessor(key).SetValue(3);  // no longer followed
    EXPECT_EQ(texts.values, (std::vector<std::string>{"Gems: 2", "Gems: 9"}));
}

}  // namespace
}  // namespace em
