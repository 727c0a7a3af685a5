#pragma once
// The texts of the end screens. The fail screen says why the level was lost: a mining gate
// met with too few years ("Not enough to mine", "20 of 30 years"), or the years running out.
// The win screen breaks the level's earnings into the gems mined on the way and the shaft,
// and has its counting labels count each row up to its figure; the total under them, which is
// what the level stores, reads the sum of the rows as they count, so it never shows a figure
// the card has not counted (a "+0$" under rows counting up reads as nothing earned).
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
    /// The counting labels of the two rows, and the total's label, which shows the sum of the
    /// rows' numbers each frame (its own counting settings are not used).
    Ref<IntDataText> gemsText, shaftText, totalText;
    /// A burst played as the screen comes up (optional).
    Ref<ParticleSystem> burst;

    /// The money so far came from gems; the shaft's starts now.
    void TakeShaftStart();
    /// Splits the gain into gems and shaft, shows 0 in each label and starts counting the rows
    /// up.
    void Show();
    /// Follows a gem that lands while the screen shows: the gems row counts on to the new gain.
    void OnFrame() override;
    /// After the counts have moved: the total shows the rows' sum.
    void OnLateFrame() override;

    int Gems() const { return gems_; }
    int Shaft() const { return shaft_; }
    int Total() const { return total_; }
    /// Whether every label shows its figure.
    bool Done() const;

  private:
    void Split(int total);
    /// The number a row's label shows (its figure when there is no label).
    static int Shown(const Ref<IntDataText>& row, int figure);
    int shaftStart_ = 0;
    bool shaftStarted_ = false;
    int gems_ = 0, shaft_ = 0, total_ = 0;
    bool showing_ = false;
};

void RegisterEndScreenTypes();

}  // namespace em
