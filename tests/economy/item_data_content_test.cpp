#include <gtest/gtest.h>

#include <filesystem>

#include "economy/economy_types.h"
#include "foundations/foundations_types.h"
#include "platform/content/content.h"
#include "platform/engine/engine.h"

namespace em {
namespace {

// An item holds nothing until written: an initial value would reset the money on every enable.
TEST(ItemDataContent, InitialValuesAndPreprocessorsAreRefusedNamingTheFile) {
    Engine engine;
    RegisterFoundationsTypes();
    RegisterEconomyTypes();
    LoadResult r = ContentDatabase::Load(std::filesystem::path(EM_SOURCE_DIR) /
                                         "tests/data/economy/item_refused");
    ASSERT_FALSE(r.Ok());
    const std::string all = r.FormatErrors();
    EXPECT_NE(all.find("data/Gold.json"), std::string::npos) << all;
    EXPECT_NE(all.find("_initialisation"), std::string::npos) << all;
    EXPECT_EQ(all.find("data/Money.json"), std::string::npos) << "an empty list is nothing";
}

}  // namespace
}  // namespace em
