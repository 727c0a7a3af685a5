#pragma once
// The texts of the end screens. The fail screen says why the level was lost: a mining gate
// met with too few years ("Not enough to mine", "20 of 30 years"), or the years running out.
// The win screen breaks the level's earnings into the gems mined on the way and the shaft,
// and has its counting labels count each up to its figure, the total last, which is what the
// level stores.
//
//   {"type": "FailReason", "title": {"ref": "Title"}, "reason": {"ref": "Reason"}}
//   {"type": "WinBreakdown", "money": {"asset": "Money"}, "gain": {"ref": "/Ending"},
//    "gemsText": {"ref": "Gems/Value", "component": "IntDataText"},
//    "shaftText": {"ref": "Shaft/Value", "component": "IntDataText"},
//    "totalText": {"ref": "Total", "component": "IntDataText"}}
// FailReason.Show on entering the fail state; WinBreakdown.TakeShaftStart on entering the
// end of the level, WinBreakdown.Show on entering the win state (after the gain is set).

#include <string>

#include "platform/core/component.h"
#include "platform/particles/particle_system.h"
#include "ui/data_text.h"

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
    /// The counting labels of the two rows and the total; the total starts counting when the
    /// rows' counts are done (its own duration, easing and clock are its own).
    Ref<IntDataText> gemsText, shaftText, totalText;
    /// A burst played as the screen comes up (optional).
    Ref<ParticleSystem> burst;

    /// The money so far came from gems; the shaft's starts now.
    void TakeShaftStart();
    /// Splits the gain into gems and shaft, shows 0 in each label and starts counting them up.
    void Show();
    /// Follows a gem that lands while the screen shows: the gems row and the total count on to
    /// the new gain.
    void OnFrame() override;

    int Gems() const { return gems_; }
    int Shaft() const { return shaft_; }
    int Total() const { return total_; }
    /// Whether every label has reached its figure.
    bool Done() const;

  private:
    void Split(int total);
    /// Seconds of real time the rows' counts take: when the total begins.
    float RowSeconds() const;
    int shaftStart_ = 0;
    bool shaftStarted_ = false;
    int gems_ = 0, shaft_ = 0, total_ = 0;
    bool showing_ = false;
    float elapsed_ = 0.0f;  // real seconds since Show
};

void RegisterEndScreenTypes();

}  // namespace em
