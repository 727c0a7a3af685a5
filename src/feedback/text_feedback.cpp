/*
 * Shows short floating texts from a fixed set made when the pool wakes. SpawnTextFeedback takes a
 * text off the free list, places and shows it, and notes when its time is up. OnFrame ends the due
 * ones through Despawn, which hides the text and returns it to the free list with BackInPool.
 */
#include "feedback/text_feedback.h"

#include <algorithm>

#include "platform/anim/clip_player.h"
#include "platform/content/instantiate.h"
#include "platform/content/reflection.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/render/renderers.h"

namespace em {

// TextFeedback --------------------------------------------------------------------------------

void TextFeedback::Reflect(TypeBuilder<TextFeedback>& t) {
    t.Field("moneyText", &TextFeedback::moneyText).Operation("Despawn", &TextFeedback::Despawn);
}

void TextFeedback::OnWake() {
    myAnimation = GetGameObject().GetComponent<ClipPlayer>();
    GetGameObject().SetActive(false);
}

void TextFeedback::Init(std::string_view text) {
    // Without a label the object is still shown and the clip still plays.
    if (TextLabel* label = moneyText.Get()) label->text.assign(text);
    GetGameObject().SetActive(true);
    if (ClipPlayer* clip = myAnimation.Get()) clip->PlayDefault();
}

// A text whose maker is gone, or that no pool made, goes to the scene's pool instead; with neither
// it is just hidden.
void TextFeedback::Despawn() {
    GetGameObject().SetActive(false);
    if (TextFeedbackPool* pool = owner_.Get())
        pool->BackInPool(this);
    else if (TextFeedbackPool::HasInstance())
        TextFeedbackPool::Instance()->BackInPool(this);
}

// TextFeedbackPool ----------------------------------------------------------------------------

void TextFeedbackPool::Reflect(TypeBuilder<TextFeedbackPool>& t) {
    t.Field("prefab", &TextFeedbackPool::prefab)
        .Field("poolSize", &TextFeedbackPool::poolSize, {0, 10000});
}

void TextFeedbackPool::OnWake() {
    if (!prefab) {
        if (poolSize > 0) Log::Error("TextFeedbackPool: no prefab is set; no texts made", this);
        return;
    }
    // A negative poolSize counts as 0 here: cast to size_t unclamped, it would ask for an enormous
    // reservation.
    inactiveTextFeedbackList.reserve(static_cast<size_t>(std::max(poolSize, 0)));
    showing_.reserve(static_cast<size_t>(std::max(poolSize, 0)));
    for (int i = 0; i < poolSize; ++i) {
        GameObject* clone = Instantiate(prefab, &GetTransform());
        if (!clone) return;
        TextFeedback* text = clone->GetComponent<TextFeedback>();
        if (!text) {
            Log::Error("TextFeedbackPool: template '" + prefab.Path() +
                           "' has no TextFeedback on its root; no texts made",
                       this);
            // The copy has no owner yet and would otherwise stay in the scene as a stray child.
            Destroy(clone);
            return;
        }
        text->owner_ = this;
        inactiveTextFeedbackList.emplace_back(text);
    }
}

void TextFeedbackPool::SpawnTextFeedback(const glm::vec3& pos, std::string_view text) {
    TextFeedback* feedback = nullptr;
    while (!feedback && !inactiveTextFeedbackList.empty()) {
        feedback = inactiveTextFeedbackList.back().Get();  // destroyed ones are dropped
        inactiveTextFeedbackList.pop_back();
    }
    if (!feedback) {
        // Every text is showing (or none was made): nothing to show it with. Said once until a
        // text comes back, so a burst does not flood the log.
        if (!warnedEmpty_)
            Log::Warning("TextFeedbackPool: no free floating text; '" + std::string(text) +
                             "' and any more until one comes back are not shown",
                         this);
        warnedEmpty_ = true;
        return;
    }
    // Placed while still hidden, so it becomes active at its new point.
    feedback->GetTransform().SetPosition(pos);
    feedback->Init(text);
    showing_.push_back({feedback, Time::Now() + kShowTime, Time::FrameCount()});
}

void TextFeedbackPool::BackInPool(TextFeedback* textFeedback) {
    if (!textFeedback) return;
    // A text listed twice could be handed out for two messages at once, the second overwriting the
    // first.
    for (const Ref<TextFeedback>& t : inactiveTextFeedbackList)
        if (t.Get() == textFeedback) return;
    inactiveTextFeedbackList.emplace_back(textFeedback);
    warnedEmpty_ = false;
}

void TextFeedbackPool::OnFrame() {
    if (showing_.empty()) return;
    const double now = Time::Now();
    const int64_t frame = Time::FrameCount();
    // Survivors are moved down in place, in order: with three showing and the first one due, the
    // second goes to slot 0, the third to slot 1, and the resize leaves 2. As kept cannot pass i,
    // no unread entry is overwritten.
    size_t kept = 0;
    // Despawn may reach back into the lists: collect first, then despawn.
    for (size_t i = 0; i < showing_.size(); ++i) {
        const Showing s = showing_[i];
        if (!s.text) continue;
        if (s.frame == frame || now < s.dueTime) {
            showing_[kept++] = s;
            continue;
        }
        s.text->Despawn();
    }
    showing_.resize(kept);
}

void TextFeedbackPool::OnDisable() {
    showing_.clear();
}

}  // namespace em
