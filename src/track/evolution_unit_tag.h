#pragma once
// The tag over the player that shows the units with a "$" after them and tints green or red
// on each change, and pulses orange while a mining gate ahead wants more; reached through
// Instance(). SetText and PriceChangeAnimation are wired to
// the units' change in content.
//
//   {"type": "EvolutionUnitTag", "priceText": {"ref": "Label"}, "meshRenderer": {"ref": "Tag"}}
//   PriceChangeAnimation: from EvolutionUnitManager.onUnitsChanged (the change's amount).

#include "platform/core/color.h"
#include "platform/render/renderers.h"
#include "platform/tween/tween_engine.h"
#include "utils/singleton.h"

namespace em {

template <class T>
class TypeBuilder;

class EvolutionUnitTag : public Singleton<EvolutionUnitTag> {
  public:
    static void Reflect(TypeBuilder<EvolutionUnitTag>& t);

    /// The shader colour the tag tints.
    static constexpr const char* BaseColor = "_BaseColor";

    Color neutralColor{1, 1, 1, 1};
    Color positiveColor{0.25f, 0.82f, 0.35f, 1};
    Color negativeColor{0.9f, 0.27f, 0.27f, 1};
    Ref<TextLabel> priceText;
    Ref<MeshRenderer> meshRenderer;
    /// Kept for content; the tint always takes 0.25 s.
    float tweenDuration = 0.8f;
    /// How far a tint goes from the neutral colour toward the positive or negative one, 0..1:
    /// 1 is the full colour; reduced flashing lowers it (GameSettings).
    float tintStrength = 1.0f;
    /// The colour the tag pulses to while a mining gate ahead demands more units than the
    /// player has.
    Color warningColor{1.0f, 0.45f, 0.1f, 1};

    /// The tag starts neutral.
    void OnWake() override;
    /// Shows the player's units and "$".
    void SetText();
    /// Tints to the negative colour for a change below 0, else the positive one (as far as
    /// tintStrength goes), over 0.25 s; the tint stays until the next call, which takes over
    /// from the colour shown then.
    void PriceChangeAnimation(int change);
    /// The colour a change of that sign tints to.
    Color TintFor(int change) const;
    /// Hides the tag (the level has ended: no number hangs over the end screens), or shows it
    /// again neutral with the units as they are now (a new run is about to start).
    void SetShown(bool shown);
    /// On: the tag pulses between its neutral and warning colours (as far as tintStrength
    /// goes) until switched off, when it takes the last change's tint again.
    void SetWarning(bool on);
    bool Warning() const { return warning_; }
    void OnFrame() override;

  private:
    TweenHandle tint_;
    Color tintTarget_{0, 0, 0, 0};
    bool warning_ = false;
    float warningTime_ = 0.0f;
};

}  // namespace em
