#include "platform/content/data_asset.h"

#include <gtest/gtest.h>

#include "common/fresh_registries.h"
#include "content_test_types.h"

namespace em {
namespace {

using test::CallLog;
using test::IntData;

// good/data: Bonus (links Money), Money (links data/progress/Score), Score. Each enable
// notification logs the default value of the asset it links: reading 5 for Money from Bonus,
// which comes first, shows that every asset was loaded and linked before any was enabled.
TEST(DataAsset, EnableNotificationComesAfterEveryAssetIsLoaded) {
    test::FreshRegistries fresh;
    CallLog().clear();
    auto db = test::LoadFixture("good");
    ASSERT_TRUE(db);
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"enable Bonus linked=Money linkedDefault=5",
                                                   "enable Money linked=Score linkedDefault=7",
                                                   "enable Score linked=none linkedDefault=-"}));
    EXPECT_EQ(AssetRegistry::Find<IntData>("Money")->value, 5);
    // An asset's template link reaches the prototype.
    EXPECT_EQ(AssetRegistry::Find<IntData>("Money")->spawn.Prototype(),
              db->Template("templates/gem.json").Prototype());
}

TEST(DataAsset, RegistryFindsByNameAndTypeWhileTheContentLives) {
    test::FreshRegistries fresh;
    {
        auto db = test::LoadFixture("good");
        ASSERT_TRUE(db);
        ASSERT_EQ(AssetRegistry::All().size(), 3u);
        EXPECT_EQ(AssetRegistry::All()[2]->Name(), "Score");  // the name, not data/progress/
        EXPECT_EQ(AssetRegistry::Find("Score"), db->FindAsset("Score"));
        EXPECT_NE(AssetRegistry::Find<IntData>("Money"), nullptr);
        EXPECT_EQ(AssetRegistry::Find<test::OtherData>("Money"), nullptr);  // wrong type
        EXPECT_EQ(AssetRegistry::Find("Nope"), nullptr);

        // A newer database takes over while it lives; the older one comes back after.
        auto other = test::LoadFixture("assets_only");
        ASSERT_TRUE(other);
        EXPECT_EQ(AssetRegistry::Find("Money"), nullptr);
        EXPECT_NE(AssetRegistry::Find("Lives"), nullptr);
        other.reset();
        EXPECT_EQ(AssetRegistry::Find("Money"), db->FindAsset("Money"));
    }
    EXPECT_TRUE(AssetRegistry::All().empty());
}

TEST(DataAsset, FailedLoadsInstallAndEnableNothing) {
    test::FreshRegistries fresh;
    test::RegisterTestTypes();
    CallLog().clear();
    LoadResult result = ContentDatabase::Load(test::FixtureRoot("broken/data_file_as_template"));
    EXPECT_FALSE(result.Ok());
    EXPECT_TRUE(CallLog().empty());
    EXPECT_EQ(AssetRegistry::Find("X"), nullptr);
}

}  // namespace
}  // namespace em
