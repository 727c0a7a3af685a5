/*
 * Runs Init on a list of data assets, using a run-time cast to find those that support it, since
 * the list holds plain DataAsset pointers. Initialising reports unsuitable entries but leaves the
 * list alone, while validation also removes them.
 */
#include "utils/mono_singleton.h"

#include "platform/content/reflection.h"

namespace em {

namespace {

void LogNotInitializable(const DataAsset& asset, const Object* context) {
    Log::Error(fmt::format("Scriptable object {0} does not implement interface {1}", asset.Name(),
                           "IInitializable"),
               context);
}

}  // namespace

void InitializableAssetReference::Reflect(TypeBuilder<InitializableAssetReference>& t) {
    t.Field("references", &InitializableAssetReference::references)
        .Operation("Init", &InitializableAssetReference::Init);
}

void InitializableAssetReference::Init() {
    for (DataAsset* asset : references) {
        if (!asset) continue;
        if (auto* initializable = dynamic_cast<IInitializable*>(asset))
            initializable->Init();
        else
            LogNotInitializable(*asset, this);
    }
}

void InitializableAssetReference::OnValidate() {
    std::erase_if(references, [this](DataAsset* asset) {
        // Returning false keeps the entry, so null slots survive validation and are skipped by
        // Init.
        if (!asset || dynamic_cast<IInitializable*>(asset)) return false;
        LogNotInitializable(*asset, this);
        return true;
    });
}

}  // namespace em
