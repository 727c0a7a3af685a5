/*
 * Checks that a scoped guard gives tests an empty view of process-wide state, both the type
 * registry and the data bank, and restores the earlier contents when it goes out of scope. Each
 * test opens an outer guard to protect the process, fills the state, and opens an inner guard in a
 * nested block. Inside, the old entries must be hidden and new ones usable; after the block the
 * old ones must be back and the new ones gone. Guards nest, so they must end in reverse order,
 * which block scope ensures.
 */
#include "common/fresh_registries.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "foundations/bank_test_util.h"
#include "foundations/scriptable_data.h"
#include "foundations/typed_data.h"

namespace em {
namespace {

using test::Count;
using test::MakeAsset;
using test::Seen;

// Two unrelated types that want the same content name, as two test files' helpers may.
struct FirstClash {
    int a = 0;
    static void Reflect(TypeBuilder<FirstClash>& t) { t.Field("a", &FirstClash::a); }
};
struct SecondClash {
    int b = 0;
    static void Reflect(TypeBuilder<SecondClash>& t) { t.Field("b", &SecondClash::b); }
};
enum class Shade { Light, Dark };

TEST(FreshRegistries, HideTheRegisteredTypesAndPutThemBack) {
    test::FreshRegistries outer;  // so this test leaves the process's registry as it was
    TypeRegistry& registry = TypeRegistry::Instance();
    const TypeInfo& first = RegisterStruct<FirstClash>("Clash");
    // A name belongs to one C++ type, so a second type asking for it is a logic error and not a
    // replacement.
    EXPECT_THROW(RegisterStruct<SecondClash>("Clash"), std::logic_error);
    {
        test::FreshRegistries inner;
        EXPECT_EQ(registry.Find("Clash"), nullptr);
        EXPECT_EQ(registry.Find<FirstClash>(), nullptr);
        EXPECT_NE(registry.Find("Component"), nullptr) << "the built-in types stay";
        EXPECT_NE(registry.Find("GameObject"), nullptr);
        // Works only because the outer "Clash" is hidden; the same call threw just above.
        EXPECT_NO_THROW(RegisterStruct<SecondClash>("Clash"));
        RegisterEnum<Shade>("Shade", {{"Light", Shade::Light}, {"Dark", Shade::Dark}});
    }
    EXPECT_EQ(registry.Find("Clash"), &first) << "the same table, at the same address";
    EXPECT_EQ(registry.Find<SecondClash>(), nullptr);
    EXPECT_EQ(registry.FindEnum(typeid(Shade)), nullptr);
    // Registering the same type again under its name is allowed and returns the existing table.
    EXPECT_EQ(&RegisterStruct<FirstClash>("Clash"), &first);
}

// Its effect shows in the numbers: a value that went through it is three times what was written.
struct Triple : DataPreprocessor<int> {
    int OnValueChange(int v) override { return v * 3; }
};

TEST(FreshRegistries, EmptyTheBankAndPutItBack) {
    test::FreshRegistries outer;
    Seen<int> before;
    Count hits;
    DataProvider<int>::RegisterOnValueChange("Score", before.Handler());
    auto triple = std::make_shared<Triple>();
    Preprocessors<int>::AddPreprocessor("Score", triple);
    DataProvider<int>::SetValue("Score", 5);  // stored as 15
    EventProvider<>::RegisterEvent("Hit", hits.Handler());
    auto level = MakeAsset<IntScriptableData>("Level");  // keeps a pointer to its slot
    level->OnAssetEnable();
    level->SetValue(3);
    {
        test::FreshRegistries inner;
        int value = 0;
        EXPECT_FALSE(DataProvider<int>::TryGetValue("Score", value));
        EXPECT_FALSE(Preprocessors<int>::HasPreprocessor("Score"));
        EXPECT_EQ(EventProvider<int>::Sink("Score").HandlerCount(), 0u);
        EXPECT_EQ(EventProvider<>::Sink("Hit").HandlerCount(), 0u);

        // Left behind on purpose: it dies with this scope and must never be called again.
        Seen<int> leaked;
        DataProvider<int>::RegisterOnValueChange("Score", leaked.Handler());
        // Heard as 1 and not 3, since the preprocessor of the outer bank is hidden too.
        DataProvider<int>::SetValue("Score", 1);
        EXPECT_EQ(leaked.values, (std::vector<int>{1}));
        DataProvider<int>::SetValue("Fresh", 1);
        EventProvider<>::Invoke("Hit");
        // The asset remembers a slot of the outer bank, yet this write must land in the inner one.
        // If it used the old slot, the 3 expected after the block would be 7.
        level->SetValue(7);
        EXPECT_EQ(level->Value(), 7);
    }
    EXPECT_EQ(DataProvider<int>::GetValue("Score"), 15);
    EXPECT_EQ(level->Value(), 3);
    int value = 0;
    EXPECT_FALSE(DataProvider<int>::TryGetValue("Fresh", value));
    // Tripled to 6. The earlier handler hears 15 and 6 but not the inner 1, and its last value
    // shows that the preprocessor works again.
    DataProvider<int>::SetValue("Score", 2);
    EXPECT_EQ(before.values, (std::vector<int>{15, 6})) << "handler and preprocessor are back";
    EventProvider<>::Invoke("Hit");
    EXPECT_EQ(hits.calls, 1);
}

}  // namespace
}  // namespace em
