#pragma once
// The texts of the end screens. The fail screen says why the level was lost: a mining gate
// met with too few years ("Not enough to mine", "20 of 30 years"), or the years running out.
// The win screen breaks the level's earnings into the gems mined on the way and the shaft,
// and counts each up to its figure, the total last, which is what the level stores.
//
//   {"type": "FailReason", "title": {"ref": "Title"}, "reason": {"ref": "Reason"}}
//   {"type": "WinBreakdown", "money": {"asset": "Money"}, "gain": {"ref": "/Ending"},
//    "gemsText": {"ref": "Gems/Value"}, "shaftText": {"ref": "Shaft/Value"},
//    "totalText": {"ref": "Total"}, "countSeconds": 1.2}
// FailReason.Show on entering the fail state; WinBreakdown.TakeShaftStart on entering the
// end of the level, WinBreakdown.Show on entering the win state (after the gain is set).

#include <string>

#include "platform/core/component.h"
#include "platform/particles/particle_system.h"

namespace em {

template <class T>
class TypeBuilder;
class Text;
class ItemData;
class EndingGainManager;

class FailReason : public Component {
  public:
    static void Reflect(TypeBuilder<FailReason>& t);
    Ref<Text> title, reason;
    /// Seconds of game time within which a failed mining gate counts as the loss's cause (the
    /// gate takes its years one frame after it is met).
    float causeWindow = 0.25f;

    /// Writes the title and the reason for the loss that just happened.
    void Show();
    /// The texts for a loss at a mining gate with `units` of `required`, or (required < 0) for
    /// years run out.
    static std::pair<std::string, std::string> Texts(int units, int required);
};

class WinBreakdown : public Component {
  public:
    static void Reflect(TypeBuilder<WinBreakdown>& t);
    /// The money item whose Value rises with the level's earnings.
    ItemData* money = nullptr;
    /// Where the level's stored gain is measured.
    Ref<EndingGainManager> gain;
    Ref<Text> gemsText, shaftText, totalText;
    /// A burst played as the screen comes up (optional).
    Ref<ParticleSystem> burst;
    /// Seconds each figure takes to count up; the total starts when the shaft's is done.
    float countSeconds = 0.8f;

    /// The money so far came from gems; the shaft's starts now.
    void TakeShaftStart();
    /// Splits the gain into gems and shaft and starts counting them up.
    void Show();
    void OnFrame() override;

    int Gems() const { return gems_; }
    int Shaft() const { return shaft_; }
    int Total() const { return total_; }
    /// Whether the count has reached every figure.
    bool Done() const { return !counting_; }

  private:
    void Write(float elapsed);
    int shaftStart_ = 0;
    bool shaftStarted_ = false;
    int gems_ = 0, shaft_ = 0, total_ = 0;
    bool counting_ = false;
    float elapsed_ = 0.0f;
};

void RegisterEndScreenTypes();

}  // namespace em
