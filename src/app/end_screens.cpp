/*
 * Fills in the lost and won screens. FailReason writes its two texts once per Show, choosing them
 * by how recently a mining gate failed. WinBreakdown notes the money at the shaft's start, splits
 * the level's gain into two rows in Show, then follows a changing gain in OnFrame and the moving
 * row labels in OnLateFrame. TakeShaftStart has to run before Show; without it the shaft's share
 * is 0 and the gems get the whole gain.
 */
#include "app/end_screens.h"

#include <algorithm>

#include "economy/item_data.h"
#include "platform/content/reflection.h"
#include "platform/core/time.h"
#include "platform/core/trace.h"
#include "platform/ui/text.h"
#include "track/ending_gain_manager.h"
#include "track/mining_gate.h"

namespace em {

// ---------------------------------------------------------------------------------------------
// FailReason
// ---------------------------------------------------------------------------------------------

void FailReason::Reflect(TypeBuilder<FailReason>& t) {
    t.Field("title", &FailReason::title)
        .Field("reason", &FailReason::reason)
        .Field("causeWindow", &FailReason::causeWindow)
        .Operation("Show", &FailReason::Show);
}

std::pair<std::string, std::string> FailReason::Texts(int units, int required) {
    if (required < 0) return {"Out of years!", "Take the + gates and keep clear of the - ones"};
    return {"Not enough to mine",
            std::to_string(std::max(units, 0)) + " of " + std::to_string(required) + " years"};
}

void FailReason::Show() {
    // The gate that took the last years is the cause only if it failed just now, in this
    // level (a gate of a level gone reads as no gate).
    const MiningGate::Failure& f = MiningGate::LastFailure();
    // With a window of 0.25, a gate that failed at 12.0 is the cause at 12.1 but not at 12.5. The
    // last test rejects a failure stamped later than now: its negative age would otherwise pass as
    // recent.
    const bool atGate =
        f.gate && Time::Now() - f.time <= static_cast<double>(causeWindow) && Time::Now() >= f.time;
    const auto [head, why] = atGate ? Texts(f.units, f.required) : Texts(0, -1);
    if (Text* t = title.Get()) t->SetText(head);
    if (Text* t = reason.Get()) t->SetText(why);
    if (Trace::Enabled()) Trace::Write("fail_reason", {{"title", head}, {"reason", why}});
}

// ---------------------------------------------------------------------------------------------
// WinBreakdown
// ---------------------------------------------------------------------------------------------

void WinBreakdown::Reflect(TypeBuilder<WinBreakdown>& t) {
    t.Field("money", &WinBreakdown::money)
        .Field("gain", &WinBreakdown::gain)
        .Field("gemsText", &WinBreakdown::gemsText)
        .Field("shaftText", &WinBreakdown::shaftText)
        .Field("totalText", &WinBreakdown::totalText)
        .Field("burst", &WinBreakdown::burst)
        .Operation("TakeShaftStart", &WinBreakdown::TakeShaftStart)
        .Operation("Show", &WinBreakdown::Show);
}

void WinBreakdown::TakeShaftStart() {
    shaftStart_ = money ? money->Value() : 0;
    shaftStarted_ = true;
}

// Callers set shaft_ first, since it is both read and cut here. A total of 100 with a shaft of 30
// leaves 70 for gems; a total of 20 cuts the shaft to 20 and leaves 0. The inner max keeps the
// clamp's upper bound from falling below its lower one.
void WinBreakdown::Split(int total) {
    total_ = total;
    // The shaft's pay is what the money rose by in the shaft; the rest of the level's gain is
    // the gems'. Both stay within the total, so the three figures always add up.
    shaft_ = std::clamp(shaft_, 0, std::max(total_, 0));
    gems_ = std::max(total_ - shaft_, 0);
}

int WinBreakdown::Shown(const Ref<IntDataText>& row, int figure) {
    const IntDataText* l = row.Get();
    return l ? l->GetCurrentValue() : figure;
}

void WinBreakdown::Show() {
    const EndingGainManager* g = gain.Get();
    const int now = money ? money->Value() : 0;
    // Negative if money fell in the shaft; Split raises that to 0.
    shaft_ = shaftStarted_ ? now - shaftStart_ : 0;
    Split(g ? g->GainAmount() : 0);
    // Used up here, so a later Show cannot measure from an earlier level's start.
    shaftStarted_ = false;
    showing_ = true;
    // Each count starts from 0, whatever the label showed in an earlier level.
    for (const auto& [label, figure] : {std::pair{gemsText, gems_}, std::pair{shaftText, shaft_}})
        if (IntDataText* l = label.Get()) {
            l->ShowNow(0);
            l->CountTo(figure);
        }
    if (IntDataText* l = totalText.Get())
        l->ShowNow(Shown(gemsText, gems_) + Shown(shaftText, shaft_));
    if (ParticleSystem* p = burst.Get()) p->Play();
    if (Trace::Enabled())
        Trace::Write("win_breakdown", {{"gems", gems_}, {"shaft", shaft_}, {"total", total_}});
}

void WinBreakdown::OnFrame() {
    if (!showing_) return;
    const EndingGainManager* g = gain.Get();
    // Split stores the new gain in total_, so each change restarts the count once rather than
    // every frame.
    if (!g || g->GainAmount() == total_) return;
    Split(g->GainAmount());
    // A growing gain leaves shaft_ as it was, so only this row counts on: from 100 to 105 with a
    // shaft of 30, gems go from 70 to 75.
    if (IntDataText* l = gemsText.Get()) l->CountTo(gems_);
}

void WinBreakdown::OnLateFrame() {
    if (!showing_) return;
    IntDataText* l = totalText.Get();
    if (!l) return;
    const int sum = Shown(gemsText, gems_) + Shown(shaftText, shaft_);
    if (l->GetCurrentValue() != sum) l->ShowNow(sum);
}

bool WinBreakdown::Done() const {
    for (const Ref<IntDataText>& row : {gemsText, shaftText})
        if (const IntDataText* l = row.Get(); l && l->CountTween().IsActive()) return false;
    // The total is written in OnLateFrame, so it can trail rows that have just finished counting.
    return Shown(totalText, total_) == total_;
}

void RegisterEndScreenTypes() {
    RegisterComponent<FailReason>("FailReason");
    RegisterComponent<WinBreakdown>("WinBreakdown");
}

}  // namespace em
