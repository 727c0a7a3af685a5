#pragma once
// Test-only: a test that needs the process-wide type registry and data bank to itself takes a
// FreshRegistries (or derives its fixture from FreshRegistriesTest). For its lifetime the
// registry holds only the built-in types (GameObject, Component) and every key of the bank is
// empty; afterwards both are put back exactly as they were, whatever the test registered,
// wrote or subscribed. So a test may register its own "GateParameters" or write "Score"
// without meeting another test's in the same process, and a handler a test leaves behind never
// reaches the next one.
//
//   class GateTest : public test::FreshRegistriesTest {};     // as a fixture
//   TEST(Gate, X) { test::FreshRegistries fresh; ... }         // or for one test
//
// Nothing is freed: types registered meanwhile are only hidden (their tables keep their
// addresses), and the bank's slots are emptied, not removed (pointers to them stay valid).
// Take it before anything the test makes that registers, subscribes or writes, so those go
// first. Not for game code: the hooks it uses exist for this header only.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "foundations/data_bank.h"
#include "platform/content/reflection.h"

namespace em::test {

struct RegistryAccessForTests {
    struct Saved {
        std::map<std::string, TypeInfo*, std::less<>> byName;
        std::map<std::type_index, TypeInfo*> byType;
        std::map<std::string, EnumInfo*, std::less<>> enumsByName;
        std::map<std::type_index, EnumInfo*> enumsByType;
    };

    static Saved Save() {
        const TypeRegistry& r = TypeRegistry::Instance();
        return Saved{r.byName_, r.byType_, r.enumsByName_, r.enumsByType_};
    }
    /// Leaves the types the registry makes for itself.
    static void ClearToBuiltins() {
        TypeRegistry& r = TypeRegistry::Instance();
        std::erase_if(r.byName_, [](const auto& entry) { return !IsBuiltin(*entry.second); });
        std::erase_if(r.byType_, [](const auto& entry) { return !IsBuiltin(*entry.second); });
        r.enumsByName_.clear();
        r.enumsByType_.clear();
    }
    static void Restore(Saved saved) {
        TypeRegistry& r = TypeRegistry::Instance();
        r.byName_ = std::move(saved.byName);
        r.byType_ = std::move(saved.byType);
        r.enumsByName_ = std::move(saved.enumsByName);
        r.enumsByType_ = std::move(saved.enumsByType);
    }

  private:
    static bool IsBuiltin(const TypeInfo& info) {
        return info.type == typeid(GameObject) || info.type == typeid(Component);
    }
};

struct BankAccessForTests {
    using Saved = std::vector<std::pair<detail::BankTableBase*, std::shared_ptr<const void>>>;

    static Saved Save() {
        Saved saved;
        for (detail::BankTableBase* table : detail::BankTableBase::All())
            saved.emplace_back(table, table->SaveForTests());
        return saved;
    }
    static void Clear() {
        for (detail::BankTableBase* table : detail::BankTableBase::All())
            table->RestoreForTests(nullptr);
    }
    /// Tables first made after Save (a value type no one had used) are emptied.
    static void Restore(const Saved& saved) {
        for (detail::BankTableBase* table : detail::BankTableBase::All()) {
            const void* from = nullptr;
            for (const auto& [t, copy] : saved)
                if (t == table) from = copy.get();
            table->RestoreForTests(from);
        }
    }
};

/// An empty registry (but for the built-ins) and an empty bank until it goes.
class FreshRegistries {
  public:
    FreshRegistries()
        : registry_(RegistryAccessForTests::Save()), bank_(BankAccessForTests::Save()) {
        RegistryAccessForTests::ClearToBuiltins();
        BankAccessForTests::Clear();
    }
    ~FreshRegistries() {
        BankAccessForTests::Restore(bank_);
        RegistryAccessForTests::Restore(std::move(registry_));
    }
    FreshRegistries(const FreshRegistries&) = delete;
    FreshRegistries& operator=(const FreshRegistries&) = delete;

  private:
    RegistryAccessForTests::Saved registry_;
    BankAccessForTests::Saved bank_;
};

/// A fixture whose tests run with fresh registries. Members of a derived fixture are made after
/// the registries were emptied and destroyed before they are put back.
class FreshRegistriesTest : public ::testing::Test {
  private:
    FreshRegistries fresh_;
};

}  // namespace em::test
