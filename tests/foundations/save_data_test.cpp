/*
 * Checks that SaveData carries values both ways between the data bank and Prefs. Registering an
 * accessor or an asset loads the stored value, or the given default when none is stored, and
 * subscribes a handler that writes later changes back; the tests observe this through Prefs and
 * through handler counts. Each test builds an Engine before it touches a value, and bank keys come
 * from UniqueKey because the bank outlives a test. The later tests call the typed getters and
 * setters directly, with no registration.
 */
#include "foundations/save_data.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "common/temp_folder.h"
#include "foundations/bank_test_util.h"
#include "foundations/typed_data.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/engine/engine.h"

namespace em {
namespace {

using test::MakeAsset;
using test::UniqueKey;

TEST(SaveData, ARegisteredAssetLoadsOnceThenWritesEveryChangeBack) {
    struct Case {
        bool stored;
        int storedValue;
        int defaultValue;
        int loaded;
    };
    // Nothing stored gives the default 3, a stored 9 wins over it, and a stored 0 also wins: zero
    // is a value, not a sign of absence.
    const Case cases[] = {{false, 0, 3, 3}, {true, 9, 3, 9}, {true, 0, 3, 0}};
    for (const Case& c : cases) {
        Engine engine;
        const std::string name = UniqueKey("Level");
        // Has to come before the registration below, which is the moment the stored value is read.
        if (c.stored) Prefs::SetInt(name, c.storedValue);
        auto asset = MakeAsset<IntScriptableData>(name);
        asset->OnAssetEnable();
        SaveData::RegisterSavedDataBank(*asset, c.defaultValue);
        EXPECT_EQ(asset->Value(), c.loaded);
        // The fallback of -1 is none of the expected values, so a key that was never written can't
        // pass.
        EXPECT_EQ(Prefs::GetInt(name, -1), c.loaded) << "the first write always writes back";
        asset->SetValue(5);
        EXPECT_EQ(Prefs::GetInt(name, -1), 5);
        IntDataAccessor(name).SetValue(6);  // through another handle: the mirror carries it
        EXPECT_EQ(Prefs::GetInt(name, -1), 6);
    }
}

TEST(SaveData, RegistersAnAccessorOrAnAssetOnlyOnce) {
    Engine engine;
    const std::string key = UniqueKey("Volume");
    FloatDataAccessor volume(key);
    SaveData::RegisterSavedDataAccessor(volume, 0.5f);
    // The repeat is ignored as a whole: it adds no handler, and its default of 0.25 does not
    // replace 0.5.
    SaveData::RegisterSavedDataAccessor(volume, 0.25f);
    EXPECT_EQ(volume.OnValueChange().HandlerCount(), 1u);
    EXPECT_FLOAT_EQ(volume.Value(), 0.5f);
    volume.SetValue(0.75f);
    EXPECT_FLOAT_EQ(Prefs::GetFloat(key), 0.75f);

    auto asset = MakeAsset<BoolScriptableData>(UniqueKey("Sound"));
    asset->OnAssetEnable();
    SaveData::RegisterSavedDataBank(*asset, true);
    SaveData::RegisterSavedDataBank(*asset, false);
    // An asset's write-back hangs on its raw change event, while an accessor's hangs on the typed
    // one counted above.
    EXPECT_EQ(asset->OnRawValueChange().HandlerCount(), 1u);
    EXPECT_TRUE(asset->Value());
    EXPECT_EQ(Prefs::GetInt(asset->Name()), 1);

    // Start-up forgets the lists, not the subscriptions: registering again adds a second one.
    SaveData::OnGameLoad();
    EXPECT_EQ(SaveData::RegisteredDataAccessorCount(), 0u);
    EXPECT_EQ(SaveData::RegisteredScriptableDataCount(), 0u);
    SaveData::RegisterSavedDataAccessor(volume, 0.5f);
    EXPECT_EQ(volume.OnValueChange().HandlerCount(), 2u);
}

// Components die with each scene load and new ones often take their memory: a new accessor
// must not pass for the dead one, or its value would never be saved.
TEST(SaveData, ANewAccessorInADeadOnesPlaceIsANewRegistration) {
    Engine engine;
    const std::string key = UniqueKey("Best");
    // The optional supplies fixed storage, so the second emplace destroys the first accessor and
    // builds the next at the same address.
    std::optional<IntDataAccessor> slot;
    slot.emplace(key);
    SaveData::RegisterSavedDataAccessor(*slot, 1);
    const void* address = &*slot;
    slot.emplace(UniqueKey("Other"));
    // Without the same address the checks below would prove nothing, so a difference ends the test
    // here.
    ASSERT_EQ(static_cast<const void*>(&*slot), address);
    // The address matches a registered accessor, so the answer must depend on more than the
    // address.
    EXPECT_FALSE(SaveData::IsRegistered(*slot));
    SaveData::RegisterSavedDataAccessor(*slot, 2);
    EXPECT_EQ(slot->Value(), 2);
    EXPECT_EQ(Prefs::GetInt(slot->dataKey), 2);
}

// Unlike the plain forms, the form with a key name does not look for an earlier registration: two
// calls leave two handlers, which both write the same value to the same key.
TEST(SaveData, TheNamedAndEnumFormsAddAWriteBackPerCall) {
    Engine engine;
    auto asset = MakeAsset<IntScriptableData>(UniqueKey("Coins"));
    asset->OnAssetEnable();
    const std::string key = UniqueKey("CoinsSaved");
    SaveData::RegisterSavedDataBank(*asset, key, 4);
    SaveData::RegisterSavedDataBank(*asset, key, 4);
    EXPECT_EQ(asset->OnRawValueChange().HandlerCount(), 2u);
    EXPECT_FALSE(Prefs::HasKey(asset->Name())) << "the given name is the key";
    asset->SetValue(8);
    EXPECT_EQ(Prefs::GetInt(key), 8);

    // The enum is local to this test, so an entry found for it below must come from the
    // registration here.
    enum class Skin { Plain = 0, Gold = 2 };
    const std::string skinName = UniqueKey("Skin");
    Prefs::SetInt(skinName, 2);
    auto skin = MakeAsset<ScriptableData<Skin>>(skinName);
    skin->OnAssetEnable();
    SaveData::RegisterSavedDataBankEnum(*skin, Skin::Plain);
    EXPECT_EQ(skin->Value(), Skin::Gold);
    ASSERT_NE(SaveData::FindEntry(typeid(Skin)), nullptr) << "added on first registration";
    skin->SetValue(Skin::Plain);
    EXPECT_EQ(Prefs::GetInt(skinName, -1), 0) << "stored as its integer";
}

// Registration logs one error that names the type and the asset, then leaves the asset as it was:
// not even the default is put in, so TryGetValue finds nothing.
TEST(SaveData, ATypeWithoutASavedFormIsReportedAndNotLoaded) {
    Engine engine;
    auto name = MakeAsset<StringScriptableData>(UniqueKey("PlayerName"));
    name->OnAssetEnable();
    // Created just before the registration, so the count of one error further down covers that
    // call and not the set-up.
    LogCapture log;
    SaveData::RegisterSavedDataBank(*name, std::string("Ann"));
    std::string v;
    EXPECT_FALSE(name->TryGetValue(v));
    EXPECT_FALSE(SaveData::IsRegistered(*name));
    ASSERT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "string"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, std::string(name->Name())));
}

// Only a stored 1 reads as true: a stored 2 gives false even when the default is true. The default
// matters only when the key is absent.
TEST(SaveData, BoolsAreOneOrZero) {
    Engine engine;
    struct Case {
        // Serves as a presence flag and as the label in failure messages; the number written to
        // Prefs is storedInt.
        const char* stored;  // nullptr: absent
        int storedInt;
        bool defaultValue;
        bool expected;
    };
    const Case cases[] = {
        {"1", 1, false, true},    {"2", 2, true, false},      {"0", 0, true, false},
        {nullptr, 0, true, true}, {nullptr, 0, false, false},
    };
    for (const Case& c : cases) {
        const std::string key = UniqueKey("Flag");
        if (c.stored) Prefs::SetInt(key, c.storedInt);
        EXPECT_EQ(SaveData::GetBool(key, c.defaultValue), c.expected)
            << (c.stored ? c.stored : "-");
    }
    SaveData::SetBool("FlagKey", true);
    EXPECT_EQ(Prefs::GetInt("FlagKey"), 1);
}

TEST(SaveData, LongsAreDecimalTextAndBadTextIsAParseError) {
    Engine engine;
    const int64_t smallest = std::numeric_limits<int64_t>::min();
    SaveData::SetLong("Long", smallest);
    EXPECT_EQ(Prefs::GetString("Long"), "-9223372036854775808");
    SaveData::LongResult r = SaveData::GetLong("Long", 0);
    EXPECT_TRUE(r.Ok()) << r.error;
    EXPECT_EQ(r.value, smallest);
    // An absent key is no error and yields the default, here one too large for 32 bits so that a
    // narrowing would show.
    r = SaveData::GetLong(UniqueKey("Absent"), 1234567890123LL);
    EXPECT_TRUE(r.Ok());
    EXPECT_EQ(r.value, 1234567890123LL);

    // The whole text must be a plain decimal number: signs, spaces, separators and trailing
    // letters are refused. The last entry is one above the largest int64_t, so overflow is an
    // error too.
    for (const char* bad : {"abc", "12x", "+5", " 5", "1,000", "", "9223372036854775808"}) {
        const std::string key = UniqueKey("BadLong");
        Prefs::SetString(key, bad);
        r = SaveData::GetLong(key, 7);
        EXPECT_FALSE(r.Ok()) << '"' << bad << '"';
        EXPECT_NE(r.error.find(key), std::string::npos) << r.error;
        // After a parse error the value is 0, not the default of 7 that was passed in.
        EXPECT_EQ(r.value, 0);
    }
}

TEST(SaveData, TypedStoreOperationsAndSave) {
    // Named after this process: other test programs on the machine run at the same time.
    const std::filesystem::path dir = test::TempPath("em_save_data");
    // Clears what an earlier run may have left, so the file found below was written by this one.
    std::filesystem::remove_all(dir);
    {
        Engine engine({.seed = 1, .saveDir = dir});
        SaveData::SetInt("I", 3);
        SaveData::SetFloat("F", 0.5f);
        SaveData::SetString("S", "text");
        EXPECT_EQ(SaveData::GetInt("I", 0), 3);
        EXPECT_EQ(SaveData::GetInt("Nope", 4), 4);
        EXPECT_FLOAT_EQ(SaveData::GetFloat("F", 0), 0.5f);
        EXPECT_EQ(SaveData::GetString("S", ""), "text");
        EXPECT_TRUE(SaveData::Save());
        // Looked for while the engine is still alive, so the file can't be the result of its
        // shutdown.
        EXPECT_TRUE(std::filesystem::exists(dir / "preferences.json"));
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace em
