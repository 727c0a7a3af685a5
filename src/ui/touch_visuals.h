#pragma once
// Cursors under the finger: a hand that closes while the finger is down, and any UI element
// that follows the finger. Both convert the finger's screen pixels into their canvas's units,
// so they sit under the finger whatever the canvas scale.
//
//   {"type": "Image"}, {"type": "HandUI", "openedHand": "hand_open", "closedHand": "hand_closed",
//                       "offSet": [20, -40, 0]}

#include <glm/glm.hpp>
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace em {

class Image;
class RectTransform;
template <class T>
class TypeBuilder;

/// Places `rect`'s pivot on a screen point (pixels): through its canvas when it is under one,
/// else by its transform's position. False when the element has no rectangle and no canvas.
bool PlaceOnScreenPoint(RectTransform& rect, glm::vec2 screenPoint);

class HandUI : public Component {
  public:
    static void Reflect(TypeBuilder<HandUI>& t);

    /// Picture names shown while no finger is down / from a press to its release.
    std::string openedHand;
    std::string closedHand;
    /// Screen pixels from the finger to where the hand sits.
    glm::vec3 offSet{0.0f};

    void OnWake() override;
    void OnFrame() override;

  private:
    Ref<Image> _image;
};

class CursorFollow : public Component {
  public:
    static void Reflect(TypeBuilder<CursorFollow>& t);

    /// The element that follows the finger.
    Ref<RectTransform> rt;

    void OnFrame() override;
};

}  // namespace em
