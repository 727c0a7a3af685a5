#pragma once
// Loads every upgrade's level from the saved progress when the scene starts. Put it before the
// upgrade buttons in the scene, so that they show the stored levels on their first frame.
//
//   {"type": "UpgradeManager", "myUpgradesDatas": [{"asset": "StartUnits"}, {"asset": "GemValue"}]}

#include <vector>

#include "economy/upgrade_data.h"
#include "utils/singleton.h"

namespace em {

template <class T>
class TypeBuilder;

class UpgradeManager : public Singleton<UpgradeManager> {
  public:
    static void Reflect(TypeBuilder<UpgradeManager>& t);

    /// Every upgrade; editor-set.
    std::vector<UpgradeData*> myUpgradesDatas;

    /// Init() on every upgrade, in list order (an empty entry is logged and skipped).
    void OnWake() override;
};

}  // namespace em
