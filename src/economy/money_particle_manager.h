#pragma once
// The money pop-up: a screen label that cheers (or jeers) with an amount and plays its fade.
// The end-of-level steps raise it once per mined group. One per scene: a second one to wake
// destroys its own object.
//
//   {"type": "MoneyParticleManager", "text": {"ref": "Popup"}, "animator": {"ref": "Popup"},
//    "positiveColor": "#FFD84A", "negativeColor": "#FF4A4A",
//    "positiveReactions": ["Nice!", "Rich!"], "negativeReactions": ["Ouch!"]}

#include <string>
#include <vector>

#include "platform/anim/animator.h"
#include "platform/core/color.h"
#include "platform/core/component.h"
#include "platform/ui/text.h"

namespace em {

template <class T>
class TypeBuilder;

class MoneyParticleManager : public Component {
  public:
    static void Reflect(TypeBuilder<MoneyParticleManager>& t);

    /// The pop-up label; editor-set.
    Ref<Text> text;
    /// Label colour of gains (value of 1 and more) and of the rest.
    Color positiveColor{1, 0.85f, 0.25f, 1};
    Color negativeColor{1, 0.3f, 0.3f, 1};
    /// Plays the pop-up on its "fade" trigger; editor-set.
    Ref<Animator> animator;
    /// One of these is drawn at random per pop-up, by the sign of the value.
    std::vector<std::string> positiveReactions;
    std::vector<std::string> negativeReactions;

    /// The registered pop-up; none before one woke or once it is destroyed.
    static MoneyParticleManager* Instance() { return _instance.Get(); }

    /// Registers this one, or destroys this object when another is registered and alive.
    void OnWake() override;

    /// Shows a reaction and "value$" on the line below it, then fires "fade". Values below 1
    /// take the negative colour and list. An empty list shows the amount alone (logged).
    void Popup(int value);

  private:
    static inline Ref<MoneyParticleManager> _instance;
};

}  // namespace em
