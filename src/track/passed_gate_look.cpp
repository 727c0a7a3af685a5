#include "track/passed_gate_look.h"

#include <algorithm>

#include "platform/content/reflection.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"

namespace em {

void PassedGateLook::Reflect(TypeBuilder<PassedGateLook>& t) {
    t.Field("panes", &PassedGateLook::panes)
        .Field("labels", &PassedGateLook::labels)
        .Field("fadeSeconds", &PassedGateLook::fadeSeconds)
        .Field("passedAlpha", &PassedGateLook::passedAlpha)
        .Operation("Passed", &PassedGateLook::Passed);
}

void PassedGateLook::Passed() {
    if (passed_) return;
    passed_ = true;
    for (const Ref<GameObject>& label : labels)
        if (GameObject* o = label.Get()) o->SetActive(false);
    // The fade starts from the colours the panes have at the next frame: the gate turns its
    // pane to its passed colour right after calling here.
    fading_ = true;
    elapsed_ = -1.0f;
}

void PassedGateLook::OnWake() {
    startAlpha_.reserve(panes.size());  // as the level loads, not at the first gate passed
}

void PassedGateLook::OnFrame() {
    if (!fading_) return;
    if (elapsed_ < 0.0f) {
        startAlpha_.clear();
        for (const Ref<SpriteRenderer>& pane : panes)
            startAlpha_.push_back(pane.Get() ? pane.Get()->color.a : 0.0f);
        elapsed_ = 0.0f;
    } else {
        elapsed_ += Time::DeltaTime();
    }
    const float k = fadeSeconds > 0.0f ? std::clamp(elapsed_ / fadeSeconds, 0.0f, 1.0f) : 1.0f;
    for (size_t i = 0; i < panes.size() && i < startAlpha_.size(); ++i)
        if (SpriteRenderer* pane = panes[i].Get())
            pane->color.a = startAlpha_[i] + (passedAlpha - startAlpha_[i]) * k;
    if (k >= 1.0f) fading_ = false;
}

}  // namespace em
