/*
 * Shows a short reaction with a money amount on one shared label and triggers its animation. The
 * first instance to wake becomes the one that Instance() returns, and Popup then picks colour and
 * wording from the value.
 */
#include "economy/money_particle_manager.h"

#include <fmt/format.h>

#include "economy/unit_conversion.h"
#include "platform/content/reflection.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/trace.h"

namespace em {

void MoneyParticleManager::Reflect(TypeBuilder<MoneyParticleManager>& t) {
    t.Field("text", &MoneyParticleManager::text)
        .Field("positiveColor", &MoneyParticleManager::positiveColor)
        .Field("negativeColor", &MoneyParticleManager::negativeColor)
        .Field("animator", &MoneyParticleManager::animator)
        .Field("positiveReactions", &MoneyParticleManager::positiveReactions)
        .Field("negativeReactions", &MoneyParticleManager::negativeReactions)
        .Operation("Popup", &MoneyParticleManager::Popup);
}

void MoneyParticleManager::OnWake() {
    // A destroyed instance reads as none here, so a pop-up waking later can take its place.
    if (MoneyParticleManager* other = _instance.Get(); other && other != this) {
        Destroy(&GetGameObject());
        return;
    }
    _instance = this;
}

void MoneyParticleManager::Popup(int value) {
    // Zero falls on the negative side.
    const bool gain = value >= 1;
    const std::vector<std::string>& reactions = gain ? positiveReactions : negativeReactions;
    std::string line;
    if (reactions.empty()) {
        Log::Warning(fmt::format("MoneyParticleManager: no {} reactions; showing the amount alone",
                                 gain ? "positive" : "negative"),
                     this);
    } else {
        line = reactions[static_cast<size_t>(Random::Range(0, static_cast<int>(reactions.size())))];
    }
    // 1500 becomes "1.5K$", but -1500 becomes "-1500$", since ConvertNumber abbreviates only from
    // 1000 upward.
    const std::string amount = UnitConversion::ConvertNumber(static_cast<float>(value)) + "$";
    if (Text* label = text.Get()) {
        label->color = gain ? positiveColor : negativeColor;
        label->SetText(line.empty() ? amount : line + "\n" + amount);
    }
    // Fired after the label is filled, so the animation starts with the new text and colour in
    // place.
    if (Animator* a = animator.Get()) a->SetTrigger("fade");
    if (Trace::Enabled()) Trace::Write("money_popup", {{"value", value}, {"reaction", line}});
}

}  // namespace em
