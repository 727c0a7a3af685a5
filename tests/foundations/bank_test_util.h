#pragma once
// Helpers for the foundations tests. The data bank is process-wide and never forgets a key, so
// a test works under keys of its own (UniqueKey), or takes a fresh bank for its length
// (common/fresh_registries.h) and uses plain names.

#include <memory>
#include <string>
#include <vector>

#include "foundations/data_bank.h"
#include "platform/content/data_asset.h"

namespace em::test {

/// "prefix#N", never handed out twice in a process.
inline std::string UniqueKey(const std::string& prefix) {
    static int counter = 0;
    return prefix + "#" + std::to_string(++counter);
}

/// A data asset named `name` (as the loader names them), not yet enabled.
template <class A>
std::unique_ptr<A> MakeAsset(const std::string& name) {
    auto asset = std::make_unique<A>();
    detail::SetAssetName(*asset, name);
    return asset;
}

/// Keeps every value it is called with; Handler() is its identity in the bank.
template <class T>
struct Seen {
    std::vector<T> values;
    void On(const T& v) { values.push_back(v); }
    em::Handler<T> Handler() { return em::Handler<T>::template Method<&Seen::On>(*this); }
};

/// Counts parameterless calls.
struct Count {
    int calls = 0;
    void On() { ++calls; }
    VoidHandler Handler() { return VoidHandler::Method<&Count::On>(*this); }
};

}  // namespace em::test
