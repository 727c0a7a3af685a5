#pragma once
// Keeps a canvas's edge elements clear of a tall phone's notch and rounded corners: on a
// screen taller than `minAspect` (height / width), the children of this object anchored to the
// top edge move down by `topMargin` and those anchored to the bottom edge up by `bottomMargin`
// (canvas units). On other screens they stay where the layout put them; a screen that changes
// shape moves them back.
//
//   {"type": "SafeArea", "minAspect": 2.0, "topMargin": 90, "bottomMargin": 50}

#include <vector>

#include <glm/vec2.hpp>

#include "platform/core/component.h"

namespace em {

template <class T>
class TypeBuilder;
class RectTransform;

class SafeArea : public Component {
  public:
    static void Reflect(TypeBuilder<SafeArea>& t);
    float minAspect = 2.0f;
    float topMargin = 90.0f;
    float bottomMargin = 50.0f;

    void OnEnable() override;
    void OnFrame() override;

    /// Whether the margins are applied now.
    bool Inset() const { return inset_; }
    /// Whether a screen of that size gets the margins.
    bool WantsInset(glm::ivec2 screen) const;

  private:
    void Apply(bool inset);
    struct Kept {
        Ref<RectTransform> rect;
        glm::vec2 position;
    };
    std::vector<Kept> kept_;
    bool inset_ = false;
    bool taken_ = false;
};

}  // namespace em
