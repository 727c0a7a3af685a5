#pragma once
// Data assets: designer-authored objects that are not part of any scene (balancing tables,
// shared counters, level lists). One file each under content/data/; the file name without
// ".json" is the asset's name, which is also its key in the data bank.
//
// Assets are created when the content loads and live as long as their ContentDatabase, across
// every scene load. Once all of them are loaded and their references resolved, each gets
// OnAssetEnable, in name order.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/object.h"

namespace em {

class DataAsset;

namespace detail {
/// The loader names an asset after its file; nothing else renames one.
void SetAssetName(DataAsset& asset, std::string name);
}  // namespace detail

class DataAsset : public Object {
  public:
    DataAsset() = default;
    ~DataAsset() override;

    /// The file name without ".json": "MoneyData" for data/economy/MoneyData.json.
    std::string_view Name() const override { return name_; }

    /// The enable notification: once per load, after every asset has been loaded and linked.
    virtual void OnAssetEnable() {}
    /// Checks limits the asset's fields must meet, after every asset has been loaded and
    /// linked and before any enable notification; each problem added refuses the content (the
    /// loader names the asset's file).
    virtual void Validate(std::vector<std::string>& /*problems*/) const {}

  private:
    friend void detail::SetAssetName(DataAsset& asset, std::string name);
    std::string name_;
};

/// Process-wide view of the data assets of the loaded content (the newest live database).
class AssetRegistry {
  public:
    /// The asset named `name`, or nullptr.
    static DataAsset* Find(std::string_view name);
    /// The asset named `name` if it is a T; nullptr otherwise (a wrong type is logged).
    template <class T>
    static T* Find(std::string_view name) {
        DataAsset* asset = Find(name);
        T* typed = dynamic_cast<T*>(asset);
        if (asset && !typed)
            Log::Warning("data asset '" + std::string(name) + "' has another type");
        return typed;
    }
    /// Every asset, in name order; empty when no content is loaded.
    static const std::vector<DataAsset*>& All();

    /// Makes `assets` (name-sorted, owned by the caller) the current set until Uninstall.
    static void Install(const std::vector<DataAsset*>& assets);
    /// Removes a set installed earlier; the set installed before it becomes current again.
    static void Uninstall(const std::vector<DataAsset*>& assets);
};

}  // namespace em
