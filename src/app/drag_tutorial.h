#pragma once
// The first level's lesson in steering: from the start of the run until the player's first
// drag, a hand drags left and right over the road beside "hold and drag". The first drag, by
// a finger, a recorded script or the autopilot, fades the lesson away and is stored, so the
// first level played again (a retry, a replay after a restart) does not teach it again. Later
// levels never show it.
//
//   {"type": "DragTutorial", "hint": {"ref": "/TutorialCanvas/DragHint", "component":
//    "UIBehaviourBase"}, "hand": {"ref": "/TutorialCanvas/DragHint/Hand", "component":
//    "HandUI"}, "levelID": {"asset": "LevelNumber"}}
//   the run's state listener: {"target": ..., "call": "ShowIfDue"}; mining, the shaft and the
//   end screens: {"call": "HideForNow"}

#include <glm/glm.hpp>

#include "platform/core/component.h"

namespace em {

template <class T>
class TypeBuilder;
class IntScriptableData;
class UIBehaviourBase;
class HandUI;

class DragTutorial : public Component {
  public:
    /// Set to 1 in the preference store by the first drag; absent in older saves (taught then
    /// on the first level, as a new player is).
    static constexpr const char* kDraggedKey = "Tutorial_Dragged";

    static void Reflect(TypeBuilder<DragTutorial>& t);

    /// The panel holding the hand and its caption, faded in and out.
    Ref<UIBehaviourBase> hint;
    /// The scripted hand on it, restarted as the panel opens (optional).
    Ref<HandUI> hand;
    /// The 0-based level number; the lesson is for level 0.
    IntScriptableData* levelID = nullptr;
    /// How far the finger moves sideways while down to count as a drag, in screen widths.
    float dragDistance = 0.03f;
    /// Real seconds from the run's start to the lesson's fade-in: the menu fades out first.
    /// A drag before then counts, and the lesson never shows.
    float showDelay = 0.3f;

    /// Shows the lesson on the first level until the player has dragged once.
    void ShowIfDue();
    /// Fades the lesson out while steering means nothing (mining, the shaft, the end screens);
    /// the next ShowIfDue brings it back if the player has not dragged yet.
    void HideForNow();
    void OnFrame() override;

    bool Showing() const { return showing_; }
    /// Whether the player has dragged, here or in an earlier run.
    static bool Taught();

  private:
    void Open();
    void Hide(const char* why);

    bool showing_ = false;
    float openIn_ = 0.0f;      // real seconds until the panel opens; 0 once open
    bool held_ = false;        // the finger is down, pressed at pressAt_
    glm::vec2 pressAt_{0.0f};  // pixels
};

void RegisterDragTutorialType();

}  // namespace em
