/*
 * Moves edge-anchored children when the screen becomes tall enough and restores them when it no
 * longer is. Enabling and every frame run the same check, and Apply runs only when the answer
 * differs from inset_. Positions are computed from places recorded once, so margins never add up.
 */
#include "ui/safe_area.h"

#include "platform/content/reflection.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/ui/rect_transform.h"

namespace em {

void SafeArea::Reflect(TypeBuilder<SafeArea>& t) {
    t.Field("minAspect", &SafeArea::minAspect)
        .Field("topMargin", &SafeArea::topMargin)
        .Field("bottomMargin", &SafeArea::bottomMargin);
}

bool SafeArea::WantsInset(glm::ivec2 screen) const {
    // Strictly greater: with minAspect 2, a 1000 x 2000 screen gets no margins.
    return screen.x > 0 && static_cast<float>(screen.y) > minAspect * static_cast<float>(screen.x);
}

void SafeArea::OnEnable() {
    OnFrame();
}

void SafeArea::OnFrame() {
    const bool want = WantsInset(Input::ScreenSize());
    if (want != inset_) Apply(want);
}

void SafeArea::Apply(bool inset) {
    if (!taken_) {  // the layout's own places, taken before the first move
        taken_ = true;
        for (Transform* c : GetTransform().Children())
            if (auto* r = c->GetGameObject().GetComponent<RectTransform>())
                kept_.push_back({r, r->anchoredPosition});
    }
    inset_ = inset;
    for (const Kept& k : kept_) {
        RectTransform* r = k.rect.Get();
        if (!r) continue;
        glm::vec2 at = k.position;
        // A child stretched vertically from 0 to 1 meets neither test and keeps its place.
        if (inset && r->anchorMin.y >= 1.0f) at.y -= topMargin;
        if (inset && r->anchorMax.y <= 0.0f) at.y += bottomMargin;
        r->anchoredPosition = at;
    }
}

}  // namespace em
