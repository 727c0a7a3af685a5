/*
 * Exercises the data bank from the outside: values written through DataProvider, the handler sets
 * EventProvider dispatches to, the preprocessors that change a value on its way in, and the keys
 * all of them share. A write runs the preprocessors, compares the result with the stored value,
 * stores it if it differs, and only then calls the handlers registered for that key and value
 * type. Many tests record calls in a vector and compare the whole sequence, so the order of calls
 * is part of what they fix.
 */
#include "foundations/data_bank.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundations/bank_test_util.h"
#include "platform/core/game_object.h"
#include "platform/engine/engine.h"

namespace em {
namespace {

using test::Count;
using test::Seen;
using test::UniqueKey;

// ---------------------------------------------------------------------------------------------
// Writing and notifying
// ---------------------------------------------------------------------------------------------

TEST(DataProvider, NotifiesOnTheFirstWriteAndOnRealChangesOnly) {
    const std::string key = UniqueKey("Score");
    Seen<int> seen;
    DataProvider<int>::RegisterOnValueChange(key, seen.Handler());
    DataProvider<int>::SetValue(key, 0);  // reading before gave 0 too, yet this is a change
    DataProvider<int>::SetValue(key, 0);
    DataProvider<int>::SetValue(key, 6);
    DataProvider<int>::SetValue(key, 6);
    EXPECT_EQ(seen.values, (std::vector<int>{0, 6}));
}

TEST(DataProvider, SamenessFollowsTheValueType) {
    // NaN is the same as NaN, or a handler writing its value back would never stop.
    const std::string f = UniqueKey("F");
    Seen<float> floats;
    DataProvider<float>::RegisterOnValueChange(f, floats.Handler());
    for (float v : {1.5f, 1.5f, std::nanf(""), std::nanf(""), -0.0f, 0.0f})
        DataProvider<float>::SetValue(f, v);
    // Only the count is compared, since a NaN in the vector would make == fail even against the
    // right sequence.
    EXPECT_EQ(floats.values.size(), 3u) << "1.5, NaN, -0 (0 equals -0)";

    const std::string s = UniqueKey("S");
    Seen<std::string> strings;
    DataProvider<std::string>::RegisterOnValueChange(s, strings.Handler());
    std::string a = "abc", b = "ab";
    b += 'c';  // equal content, another string
    DataProvider<std::string>::SetValue(s, a);
    DataProvider<std::string>::SetValue(s, b);
    DataProvider<std::string>::SetValue(s, "");
    DataProvider<std::string>::SetValue(s, "");
    EXPECT_EQ(strings.values, (std::vector<std::string>{"abc", ""}));
}

TEST(DataProvider, HandlesAreReferencesThatMayBeEmpty) {
    Engine engine;
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    const std::string key = UniqueKey("Target");
    Seen<Ref<Transform>> seen;
    DataProvider<Ref<Transform>>::RegisterOnValueChange(key, seen.Handler());

    struct Case {
        Ref<Transform> write;
        bool notifies;
        bool nullAssignment;
    };
    const Case cases[] = {
        {nullptr, true, false},              // first write: always
        {nullptr, false, false},             // empty over empty
        {&a->GetTransform(), true, true},    // one side empty
        {&a->GetTransform(), false, false},  // the same object
        {&b->GetTransform(), true, false},   // another object
        {nullptr, true, true},               // empty over a value
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const size_t before = seen.values.size();
        // Asked before the write, because the answer depends on what the key holds at that moment.
        // Exactly one side must be empty: case 2 puts an object over a stored empty reference and
        // is true, while case 0 meets a key never written and is false.
        EXPECT_EQ(DataProvider<Ref<Transform>>::IsNullAssignment(key, cases[i].write),
                  cases[i].nullAssignment)
            << "case " << i;
        DataProvider<Ref<Transform>>::SetValue(key, cases[i].write);
        EXPECT_EQ(seen.values.size() - before, cases[i].notifies ? 1u : 0u) << "case " << i;
    }
    EXPECT_FALSE(DataProvider<int>::IsNullAssignment(key, 3)) << "plain values are never null";
}

TEST(DataProvider, AValueIsReadableBeforeAnyHandlerRuns) {
    const std::string key = UniqueKey("Readable");
    int readInside = -1;
    auto read = [&](const int&) { readInside = DataProvider<int>::GetValue(key); };
    DataProvider<int>::RegisterOnValueChange(key, Handler<int>::Callable(read));
    DataProvider<int>::SetValue(key, 42);
    EXPECT_EQ(readInside, 42);
}

TEST(DataProvider, ReadingAnEmptyKeyFailsNamingTheKey) {
    const std::string key = UniqueKey("Nothing");
    int out = 7;
    EXPECT_FALSE(DataProvider<int>::TryGetValue(key, out));
    EXPECT_EQ(out, 7);
    try {
        // Unlike TryGetValue, which returns false and leaves out at 7, this has to throw; reaching
        // FAIL means it returned.
        DataProvider<int>::GetValue(key);
        FAIL() << "no throw";
    } catch (const KeyNotFoundError& e) {
        EXPECT_EQ(e.Key().Name(), key);
        EXPECT_NE(std::string(e.what()).find(key), std::string::npos) << e.what();
    }
}

TEST(DataProvider, EachValueTypeHasItsOwnSlots) {
    const std::string key = UniqueKey("Shared");
    DataProvider<int>::SetValue(key, 3);
    float f = 0;
    // The name alone does not find a value: the int 3 sits under the same key, yet the float read
    // finds nothing, and the float write after it leaves the int as it was.
    EXPECT_FALSE(DataProvider<float>::TryGetValue(key, f));
    DataProvider<float>::SetValue(key, 2.5f);
    EXPECT_EQ(DataProvider<int>::GetValue(key), 3);
}

// ---------------------------------------------------------------------------------------------
// Handler sets
// ---------------------------------------------------------------------------------------------

TEST(EventProvider, HoldsEachHandlerOnceInTheOrderAdded) {
    const std::string key = UniqueKey("Order");
    std::vector<std::string> calls;
    auto first = [&](const int&) { calls.push_back("first"); };
    auto second = [&](const int&) { calls.push_back("second"); };
    EventProvider<int>::RegisterEvent(key, Handler<int>::Callable(second));
    EventProvider<int>::RegisterEvent(key, Handler<int>::Callable(first));
    // Adds to the same set under the same duplicate rule, so second keeps its first place and is
    // called once.
    EventProvider<int>::RegisterEvent_NoDebug(key, Handler<int>::Callable(second));
    EventProvider<int>::Invoke(key, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"second", "first"}));

    // Subscribed twice, unsubscribed once: gone.
    EventProvider<int>::UnregisterEvent(key, Handler<int>::Callable(second));
    calls.clear();
    EventProvider<int>::Invoke(key, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));

    // The same method on another object is another handler.
    Seen<int> a, b;
    // Identity is the pair of method and object, so removing a's handler leaves b's in place
    // although both use the same On.
    EventProvider<int>::RegisterEvent(key, a.Handler());
    EventProvider<int>::RegisterEvent(key, b.Handler());
    EventProvider<int>::UnregisterEvent(key, a.Handler());
    EventProvider<int>::Invoke(key, 9);
    EXPECT_TRUE(a.values.empty());
    EXPECT_EQ(b.values, (std::vector<int>{9}));

    EventProvider<int>::UnregisterEvent(UniqueKey("NoSuchKey"), a.Handler());  // nothing to do
    EventProvider<int>::Invoke(UniqueKey("NoSuchKey"), 1);
}

// A dispatch calls the handlers the set held when it began: changes made by handlers apply to
// the next dispatch only.
TEST(EventProvider, ADispatchCallsTheSetAsItWasWhenItBegan) {
    const std::string key = UniqueKey("Copy");
    std::vector<std::string> calls;
    // Declared before any is assigned, because the lambdas reach one another and themselves by
    // reference: selfRemover must name the very object that was registered in order to remove it.
    std::function<void(const int&)> selfRemover, adder, late, victim, remover;
    selfRemover = [&](const int&) {
        calls.push_back("selfRemover");
        EventProvider<int>::UnregisterEvent(key, Handler<int>::Callable(selfRemover));
    };
    remover = [&](const int&) {
        calls.push_back("remover");
        EventProvider<int>::UnregisterEvent(key, Handler<int>::Callable(victim));
    };
    victim = [&](const int&) { calls.push_back("victim"); };
    late = [&](const int&) { calls.push_back("late"); };
    adder = [&](const int&) {
        calls.push_back("adder");
        EventProvider<int>::RegisterEvent(key, Handler<int>::Callable(late));
    };
    for (auto* h : {&selfRemover, &remover, &victim, &adder})
        EventProvider<int>::RegisterEvent(key, Handler<int>::Callable(*h));

    EventProvider<int>::Invoke(key, 1);
    // remover has already dropped victim from the set, yet victim still runs because it was there
    // when the dispatch began; late was added during it and has to wait.
    EXPECT_EQ(calls, (std::vector<std::string>{"selfRemover", "remover", "victim", "adder"}));
    calls.clear();
    EventProvider<int>::Invoke(key, 2);
    // selfRemover and victim are gone now, and late comes last because it was appended. adder
    // registers late again in this pass, which adds no second entry.
    EXPECT_EQ(calls, (std::vector<std::string>{"remover", "adder", "late"}));
}

// Changes made in a nested dispatch of the same key, after the outer one has begun, reach
// neither dispatch that began before them.
TEST(EventProvider, NestedDispatchesEachSeeTheSetAsTheyBegan) {
    const std::string key = UniqueKey("NestedSets");
    std::vector<std::string> calls;
    std::function<void(const int&)> a, b, c, d;
    a = [&](const int& v) {
        calls.push_back("a" + std::to_string(v));
        // Only the value 1 changes the set and starts the nested dispatch; without this check the
        // call with 2 would dispatch again without end.
        if (v != 1) return;
        EventProvider<int>::UnregisterEvent(key, Handler<int>::Callable(b));
        EventProvider<int>::Invoke(key, 2);  // sees a and c
    };
    b = [&](const int& v) { calls.push_back("b" + std::to_string(v)); };
    c = [&](const int& v) {
        calls.push_back("c" + std::to_string(v));
        if (v == 2) EventProvider<int>::RegisterEvent(key, Handler<int>::Callable(d));
    };
    d = [&](const int& v) { calls.push_back("d" + std::to_string(v)); };
    for (auto* h : {&a, &b, &c})
        EventProvider<int>::RegisterEvent(key, Handler<int>::Callable(*h));
    EventProvider<int>::Invoke(key, 1);
    // The outer dispatch holds a, b, c. a1 removes b and starts the inner one, which holds a and
    // c: a2, c2. c2 adds d too late for both, and the outer one goes on with b1, c1.
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "a2", "c2", "b1", "c1"}));
    calls.clear();
    EventProvider<int>::Invoke(key, 3);
    EXPECT_EQ(calls, (std::vector<std::string>{"a3", "c3", "d3"}));
}

TEST(EventProvider, ANestedWriteOfTheSameKeyNotifiesOnlyWhenItChangesTheValue) {
    const std::string key = UniqueKey("Nested");
    std::vector<std::string> calls;
    // The first handler clamps the value to 10 by writing again; the second sees both writes,
    // the nested one first, and the outer dispatch still passes the outer value.
    auto clamp = [&](const int& v) {
        calls.push_back("clamp " + std::to_string(v));
        if (v > 10) DataProvider<int>::SetValue(key, 10);
        DataProvider<int>::SetValue(key, std::min(v, 10));  // equal now: no notification
    };
    auto watch = [&](const int& v) { calls.push_back("watch " + std::to_string(v)); };
    DataProvider<int>::RegisterOnValueChange(key, Handler<int>::Callable(clamp));
    DataProvider<int>::RegisterOnValueChange(key, Handler<int>::Callable(watch));
    DataProvider<int>::SetValue(key, 25);
    // The write of 10 runs a full inner dispatch before the outer one moves on: clamp 10, whose
    // own write is equal and silent, then watch 10. The last value passed to watch is therefore 25
    // while the bank holds 10, so a handler that needs the current value has to read it from the
    // bank.
    EXPECT_EQ(calls, (std::vector<std::string>{"clamp 25", "clamp 10", "watch 10", "watch 25"}));
    EXPECT_EQ(DataProvider<int>::GetValue(key), 10);
}

TEST(EventProvider, AnExceptionFromAHandlerLeavesTheWriteWithTheValueStored) {
    const std::string key = UniqueKey("Throws");
    Seen<int> before, after;
    auto thrower = [](const int& v) {
        // Throws for 2 only, so that the same registration lets the later write of 3 through.
        if (v == 2) throw std::runtime_error("handler failed");
    };
    DataProvider<int>::RegisterOnValueChange(key, before.Handler());
    DataProvider<int>::RegisterOnValueChange(key, Handler<int>::Callable(thrower));
    DataProvider<int>::RegisterOnValueChange(key, after.Handler());
    EXPECT_THROW(DataProvider<int>::SetValue(key, 2), std::runtime_error);
    // The value is stored before the handlers run and is not rolled back, so 2 stays although the
    // handler behind the thrower was not told of it.
    EXPECT_EQ(DataProvider<int>::GetValue(key), 2);
    EXPECT_EQ(before.values, (std::vector<int>{2}));
    EXPECT_TRUE(after.values.empty());
    // The dispatch copy was unwound: the next write reaches everyone exactly once.
    DataProvider<int>::SetValue(key, 3);
    EXPECT_EQ(before.values, (std::vector<int>{2, 3}));
    // The missed 2 is not delivered later; this handler gets 3 alone.
    EXPECT_EQ(after.values, (std::vector<int>{3}));
}

TEST(EventProvider, ParameterlessEventsAndTheStartUpClear) {
    const std::string key = UniqueKey("Hit");
    Count count;
    EventProvider<>::RegisterEvent(key, count.Handler());
    EventProvider<>::RegisterEvent(key, count.Handler());
    EventProvider<>::Invoke(key);
    EXPECT_EQ(count.calls, 1);
    // Takes no key and drops the handlers, so the Invoke below finds nobody and the count stays at
    // 1.
    EventProvider<>::Initialise();
    EventProvider<>::Invoke(key);
    EXPECT_EQ(count.calls, 1) << "cleared";
    EventSink<> sink = EventProvider<>::Sink(key);
    sink.Subscribe(count.Handler());
    EventProvider<>::Invoke(key);
    EXPECT_EQ(count.calls, 2) << "a sink taken before or after the clear still works";
}

// ---------------------------------------------------------------------------------------------
// Preprocessors
// ---------------------------------------------------------------------------------------------

struct AddN : DataPreprocessor<int> {
    explicit AddN(int n) : n(n) {}
    int OnValueChange(int v) override { return v + n; }
    int n;
};
// Paired with AddN because the two do not commute: 2 gives 9 when 1 is added first, but 7 when
// tripled first, so the result shows the order.
struct Triple : DataPreprocessor<int> {
    int OnValueChange(int v) override { return v * 3; }
};

TEST(Preprocessors, RunInListOrderBeforeTheComparison) {
    const std::string key = UniqueKey("Pre");
    auto add = std::make_shared<AddN>(1);
    auto triple = std::make_shared<Triple>();
    EXPECT_FALSE(Preprocessors<int>::HasPreprocessor(key));
    Preprocessors<int>::AddPreprocessor(key, nullptr);
    EXPECT_FALSE(Preprocessors<int>::HasPreprocessor(key)) << "an empty pointer is ignored";
    Preprocessors<int>::AddPreprocessor(key, add);
    Preprocessors<int>::AddPreprocessor(key, triple);
    Seen<int> seen;
    DataProvider<int>::RegisterOnValueChange(key, seen.Handler());
    DataProvider<int>::SetValue(key, 2);  // (2 + 1) * 3
    // The processed value is compared with the stored one, 9 with 9. Comparing the raw 2 with 9
    // would notify on this repeated write.
    DataProvider<int>::SetValue(key, 2);  // 9 again: no change
    EXPECT_EQ(seen.values, (std::vector<int>{9}));

    Preprocessors<int>::AddPreprocessor(key, add);  // no duplicate check
    EXPECT_EQ(Preprocessors<int>::GetPreprocessors(key).size(), 3u);
    // The list is add, triple, add at this point. Taking out the first add leaves triple, add,
    // which also reverses the order of the two steps: a written 2 would now become 7.
    Preprocessors<int>::RemovePreprocessor(key, add);  // one occurrence, the first
    const auto left = Preprocessors<int>::GetPreprocessors(key);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0], triple);
    EXPECT_EQ(left[1], add);
    Preprocessors<int>::RemovePreprocessor(key, triple);
    Preprocessors<int>::RemovePreprocessor(key, add);
    // HasPreprocessor tells whether the key has been given a list, not whether the list holds
    // anything; the null pointer above did not create one.
    EXPECT_TRUE(Preprocessors<int>::HasPreprocessor(key)) << "an empty list still counts";
}

// ---------------------------------------------------------------------------------------------
// Keys
// ---------------------------------------------------------------------------------------------

TEST(DataKey, IdentityKeysAreEqualOnlyToThemselves) {
    Engine engine;
    GameObject* a = GameObject::Create("Same");
    GameObject* b = GameObject::Create("Same");
    const DataKey byName("Same");
    // Both objects carry the name Same, so only the object behind the key can tell the two apart.
    const DataKey idA = DataKey::Identity(*a), idB = DataKey::Identity(*b);
    EXPECT_EQ(idA, DataKey::Identity(*a));
    EXPECT_NE(idA, idB);
    EXPECT_NE(idA, byName) << "an identity key never equals the name";
    // A DataKey and a KeyView of the same name must hash alike, or a hashed lookup by view could
    // search the wrong bucket.
    EXPECT_EQ(KeyHash{}(byName), KeyHash{}(KeyView("Same")));
    DataProvider<int>::SetValue(idA, 1);
    int v = 0;
    EXPECT_FALSE(DataProvider<int>::TryGetValue(idB, v));
}

}  // namespace
}  // namespace em
