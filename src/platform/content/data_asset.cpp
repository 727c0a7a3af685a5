#include "platform/content/data_asset.h"

#include <algorithm>

namespace em {

namespace {

// Installed sets, newest last. Databases may die in any order, so a set is removed wherever
// it sits rather than popped.
std::vector<const std::vector<DataAsset*>*>& Installed() {
    static std::vector<const std::vector<DataAsset*>*> sets;
    return sets;
}

const std::vector<DataAsset*>& Current() {
    static const std::vector<DataAsset*> none;
    return Installed().empty() ? none : *Installed().back();
}

}  // namespace

DataAsset::~DataAsset() = default;

void detail::SetAssetName(DataAsset& asset, std::string name) {
    asset.name_ = std::move(name);
}

DataAsset* AssetRegistry::Find(std::string_view name) {
    const auto& all = Current();
    auto it =
        std::lower_bound(all.begin(), all.end(), name,
                         [](const DataAsset* a, std::string_view n) { return a->Name() < n; });
    return it != all.end() && (*it)->Name() == name ? *it : nullptr;
}

const std::vector<DataAsset*>& AssetRegistry::All() {
    return Current();
}

void AssetRegistry::Install(const std::vector<DataAsset*>& assets) {
    Installed().push_back(&assets);
}

void AssetRegistry::Uninstall(const std::vector<DataAsset*>& assets) {
    std::erase(Installed(), &assets);
}

}  // namespace em
