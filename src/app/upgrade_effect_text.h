#pragma once
// What an upgrade does, in words on its button, from the upgrade's own figures: `format` with
// {0} standing for what one level adds ("+{0} starting years" reads "+5 starting years" for an
// upgrade adding 5 a level), so the text follows the data when the balance changes.
//
//   {"type": "UpgradeEffectText", "upgrade": {"asset": "UpgradeStartUnits"},
//    "label": {"ref": "Effect"}, "format": "+{0} starting years"}

#include <string>

#include "platform/core/component.h"

namespace em {

template <class T>
class TypeBuilder;
class Text;
class UpgradeData;

class UpgradeEffectText : public Component {
  public:
    static void Reflect(TypeBuilder<UpgradeEffectText>& t);
    UpgradeData* upgrade = nullptr;
    Ref<Text> label;
    std::string format = "+{0}";

    void OnEnable() override;
    /// `format` with {0} replaced by the whole number `perLevel` (every {0}; other text kept).
    static std::string Describe(const std::string& format, float perLevel);
};

void RegisterUpgradeEffectTypes();

}  // namespace em
