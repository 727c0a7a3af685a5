#pragma once
// Skin-colour booths: running through one blends the character's skin to the booth's colour,
// bursts particles of that colour around the player and plays a medium pulse. A booth shows its
// colour on its visual's second material and on its sprays from the moment it wakes; every
// entry repaints again.
//
//   {"type": "SkinColorCustomisator", "mcolor": "#3FA9F5", "visualRenderer": {"ref": "Booth"},
//    "mySprayfx": [{"ref": "SprayL"}, {"ref": "SprayR"}]}

#include <vector>

#include "platform/content/callback_list.h"
#include "platform/core/color.h"
#include "platform/core/component.h"
#include "platform/particles/particle_system.h"
#include "platform/render/renderers.h"
#include "utils/singleton.h"

namespace em {

template <class T>
class TypeBuilder;

class SkinColorCustomisator : public Component {
  public:
    static void Reflect(TypeBuilder<SkinColorCustomisator>& t);

    /// Invoked after the player has been repainted.
    CallbackList<> onColorChange;
    Color mcolor{1, 1, 1, 1};
    /// Its second material (slot 1) shows the colour.
    Ref<MeshRenderer> visualRenderer;
    std::vector<Ref<ParticleSystem>> mySprayfx;

    /// Colours the visual's slot 1 (a visual with one slot is warned about and given a second)
    /// and the sprays, and plays the sprays.
    void OnWake() override;
    /// Plays the sprays that were not running yet when the booth woke (children wake later).
    void OnFirstFrame() override;
    /// A collider tagged "Player": skin tween, medium pulse, burst, onColorChange.
    void OnTriggerEnter(Collider& other) override;
};

/// The burst around the player when the skin changes; its particle effect is on its own object.
class SkinColorExplosion : public Singleton<SkinColorExplosion> {
  public:
    static void Reflect(TypeBuilder<SkinColorExplosion>& t);
    Ref<ParticleSystem> ps;
    void OnFirstFrame() override;
    /// Start colour `c`, then play.
    void Toggle(const Color& c);
};

/// A marker for designers; no behaviour.
class SkinArea : public Component {};

void RegisterSkinColorTypes();

}  // namespace em
