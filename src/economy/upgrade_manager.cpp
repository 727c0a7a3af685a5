/*
 * Runs Init on each upgrade of an editor-filled list at wake, which loads its level and publishes
 * its value and price; an empty entry does not stop the ones after it.
 */
#include "economy/upgrade_manager.h"

#include <fmt/format.h>

#include "platform/content/reflection.h"
#include "platform/core/log.h"

namespace em {

void UpgradeManager::Reflect(TypeBuilder<UpgradeManager>& t) {
    t.Field("myUpgradesDatas", &UpgradeManager::myUpgradesDatas);
}

void UpgradeManager::OnWake() {
    for (size_t i = 0; i < myUpgradesDatas.size(); ++i) {
        if (UpgradeData* u = myUpgradesDatas[i]) {
            u->Init();
        } else {
            Log::Error(fmt::format("UpgradeManager: myUpgradesDatas[{}] is empty; skipped", i),
                       this);
        }
    }
}

}  // namespace em
