#pragma once
// Floating texts ("+25", "x2") that pop at a world point for a moment. TextFeedbackPool makes
// `poolSize` of them when it wakes and only shows and hides them afterwards; the text returned
// last is the next one shown. Each shows for 0.35 s of game time (slow motion stretches it).
//
//   TextFeedbackPool::Instance()->SpawnTextFeedback(point, "+25");
//
//   {"type": "TextFeedbackPool", "prefab": {"template": "templates/feedback/floating_text.json"},
//    "poolSize": 50}

#include <cstdint>
#include <glm/vec3.hpp>
#include <string_view>
#include <vector>

#include "platform/content/template_ref.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "utils/singleton.h"

namespace em {

template <class T>
class TypeBuilder;
class TextLabel;
class ClipPlayer;
class TextFeedbackPool;

/// One pooled floating text: a world-space label and the clip player whose default clip pops it.
class TextFeedback : public Component {
  public:
    static void Reflect(TypeBuilder<TextFeedback>& t);

    /// The label; editor-set.
    Ref<TextLabel> moneyText;

    /// Shows `text` and plays the pop.
    void Init(std::string_view text);
    /// Hides the text and hands it back to the pool.
    void Despawn();

    /// Finds the clip player and hides this object.
    void OnWake() override;

  private:
    friend class TextFeedbackPool;
    Ref<ClipPlayer> myAnimation;   // the clip player on this object, found when it wakes
    Ref<TextFeedbackPool> owner_;  // the pool that made it; else the scene's pool
};

class TextFeedbackPool : public Singleton<TextFeedbackPool> {
  public:
    static void Reflect(TypeBuilder<TextFeedbackPool>& t);

    /// Seconds of game time a text shows.
    static constexpr float kShowTime = 0.35f;

    /// The floating-text template (its root carries a TextFeedback); editor-set.
    TemplateRef prefab;
    /// Texts made when the pool wakes.
    int poolSize = 50;

    /// Shows `text` at world point `pos` for kShowTime. With every text showing (an empty free
    /// list) it logs a warning and shows nothing; the pool never grows.
    void SpawnTextFeedback(const glm::vec3& pos, std::string_view text);
    /// Puts `textFeedback` back on the free list (once: a text already there is not added again).
    void BackInPool(TextFeedback* textFeedback);

    /// Texts showing now.
    int ShowingCount() const { return static_cast<int>(showing_.size()); }
    /// Free texts; the last one is shown next.
    const std::vector<Ref<TextFeedback>>& InactiveTextFeedbackList() const {
        return inactiveTextFeedbackList;
    }

    /// Makes the texts, as children of this object.
    void OnWake() override;
    /// Ends the texts whose time is up.
    void OnFrame() override;
    /// The showing texts stay as they are: their countdown ended with the component.
    void OnDisable() override;

  private:
    struct Showing {
        Ref<TextFeedback> text;
        double dueTime;  // scaled game time
        int64_t frame;   // shown in this frame; never ends in it
    };
    std::vector<Ref<TextFeedback>> inactiveTextFeedbackList;
    std::vector<Showing> showing_;  // the order they were shown
    bool warnedEmpty_ = false;      // the empty free list was reported; cleared by a return
};

}  // namespace em
