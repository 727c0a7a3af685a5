#pragma once
// Cursors under the finger: a hand that closes while the finger is down, and any UI element
// that follows the finger. Both convert the finger's screen pixels into their canvas's units,
// so they sit under the finger whatever the canvas scale. A scripted hand plays a drag by
// itself instead (a tutorial showing how to steer).
//
//   {"type": "Image"}, {"type": "HandUI", "openedHand": "hand_open", "closedHand": "hand_closed",
//                       "offSet": [20, -40, 0]}
//   {"type": "Text", "text": "{icon:hand}"}, {"type": "HandUI", "scripted": true,
//                       "openedHand": "{icon:hand}", "closedHand": "{icon:hand}", "dragWidth": 220}

#include <glm/glm.hpp>
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace em {

class Image;
class RectTransform;
class Text;
template <class T>
class TypeBuilder;

/// Places `rect`'s pivot on a screen point (pixels): through its canvas when it is under one,
/// else by its transform's position. False when the element has no rectangle and no canvas.
bool PlaceOnScreenPoint(RectTransform& rect, glm::vec2 screenPoint);

/// The hand shows its pictures on the Image beside it (picture names) or, with no Image, on the
/// Text beside it (texts, such as an icon).
class HandUI : public Component {
  public:
    static void Reflect(TypeBuilder<HandUI>& t);

    /// Picture names shown while no finger is down / from a press to its release.
    std::string openedHand;
    std::string closedHand;
    /// Screen pixels from the finger to where the hand sits.
    glm::vec3 offSet{0.0f};

    /// Plays a drag instead of following the finger: each round the open hand rests at its
    /// place for restSeconds, closes (scaled by pressedScale), drags dragWidth canvas units to
    /// the right, across to the left and back, eased from rest to rest over dragSeconds, and
    /// opens again. The clock is real time, from when the hand is enabled or restarted: slow
    /// motion and a pause do not stop the lesson.
    bool scripted = false;
    float dragWidth = 200.0f;
    float dragSeconds = 1.6f;
    float restSeconds = 0.4f;
    float pressedScale = 0.85f;

    void OnWake() override;
    void OnEnable() override;
    void OnFrame() override;
    /// Starts a scripted hand's lesson over, open at its place (as an enable does).
    void Restart();

    /// Whether the hand shows its closed picture (a scripted one: while it drags).
    bool Closed() const { return closed_; }
    /// A scripted hand's sideways offset from its place, in canvas units, `seconds` into its
    /// lesson, and whether it is pressed then.
    float ScriptedOffset(double seconds) const;
    bool ScriptedPressed(double seconds) const;

  private:
    void Show(bool closed);
    void PlayScript();

    Ref<Image> _image;
    Ref<Text> text_;
    bool closed_ = false;
    glm::vec2 home_{0.0f};  // a scripted hand's place: its anchored position at wake
    glm::vec3 homeScale_{1.0f};
    double clock_ = 0.0;
};

class CursorFollow : public Component {
  public:
    static void Reflect(TypeBuilder<CursorFollow>& t);

    /// The element that follows the finger.
    Ref<RectTransform> rt;

    void OnFrame() override;
};

}  // namespace em
