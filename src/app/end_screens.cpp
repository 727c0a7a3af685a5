#include "app/end_screens.h"

#include <algorithm>
#include <cmath>

#include "economy/item_data.h"
#include "economy/unit_conversion.h"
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
        .Field("countSeconds", &WinBreakdown::countSeconds)
        .Operation("TakeShaftStart", &WinBreakdown::TakeShaftStart)
        .Operation("Show", &WinBreakdown::Show);
}

void WinBreakdown::TakeShaftStart() {
    shaftStart_ = money ? money->Value() : 0;
    shaftStarted_ = true;
}

void WinBreakdown::Show() {
    const EndingGainManager* g = gain.Get();
    total_ = g ? g->GainAmount() : 0;
    const int now = money ? money->Value() : 0;
    // The shaft's pay is what the money rose by in the shaft; the rest of the level's gain is
    // the gems'. Both stay within the total, so the three figures always add up.
    shaft_ = shaftStarted_ ? std::clamp(now - shaftStart_, 0, std::max(total_, 0)) : 0;
    gems_ = std::max(total_ - shaft_, 0);
    shaftStarted_ = false;
    counting_ = true;
    elapsed_ = 0.0f;
    Write(0.0f);
    if (ParticleSystem* p = burst.Get()) p->Play();
    if (Trace::Enabled())
        Trace::Write("win_breakdown", {{"gems", gems_}, {"shaft", shaft_}, {"total", total_}});
}

void WinBreakdown::OnFrame() {
    if (!counting_) return;
    // Real time: the screen counts at the same pace under a slow-motion finish.
    elapsed_ += Time::UnscaledDeltaTime();
    Write(elapsed_);
    if (elapsed_ >= 2.0f * countSeconds) counting_ = false;
}

void WinBreakdown::Write(float elapsed) {
    // Gems and shaft count together, then the total; each eases out onto its figure.
    auto shown = [&](int figure, float start) {
        const float k =
            countSeconds > 0.0f ? std::clamp((elapsed - start) / countSeconds, 0.0f, 1.0f) : 1.0f;
        const float eased = 1.0f - (1.0f - k) * (1.0f - k);
        return k >= 1.0f ? figure
                         : static_cast<int>(std::floor(eased * static_cast<float>(figure)));
    };
    auto put = [](const Ref<Text>& label, int value) {
        if (Text* t = label.Get())
            t->SetText("+" + UnitConversion::ConvertNumber(static_cast<float>(value)) + "$");
    };
    put(gemsText, shown(gems_, 0.0f));
    put(shaftText, shown(shaft_, 0.0f));
    put(totalText, shown(total_, countSeconds));
}

void RegisterEndScreenTypes() {
    RegisterComponent<FailReason>("FailReason");
    RegisterComponent<WinBreakdown>("WinBreakdown");
}

}  // namespace em
