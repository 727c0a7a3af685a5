#pragma once
// How a gate looks once the runner has taken it: its labels go at once, so no "+20$" slides
// across the runner's tag, and its coloured panes fade out, so the camera following the runner
// never looks at it through a passed pane. Wired to the gates' onTriggered; one component on a
// gate pair fades both gates of the pair.
//
//   {"type": "PassedGateLook", "panes": [{"ref": "Left/Square"}, {"ref": "Right/Square"}],
//    "labels": [{"ref": "Left/Top"}, {"ref": "Right/Top"}], "fadeSeconds": 0.3}

#include <vector>

#include "platform/core/component.h"
#include "platform/render/renderers.h"

namespace em {

template <class T>
class TypeBuilder;

class PassedGateLook : public Component {
  public:
    static void Reflect(TypeBuilder<PassedGateLook>& t);

    /// The panes that fade, from the colour they have when the fade begins.
    std::vector<Ref<SpriteRenderer>> panes;
    /// The labels hidden the moment the gate is taken.
    std::vector<Ref<GameObject>> labels;
    /// Seconds of game time from the pane's colour to `passedAlpha`.
    float fadeSeconds = 0.3f;
    /// The panes' opacity once faded (0: gone; the posts still show where the gate stood).
    float passedAlpha = 0.0f;

    /// The gate was taken: hides the labels and starts the fade (once; later calls do nothing).
    void Passed();
    bool IsPassed() const { return passed_; }

    void OnWake() override;
    void OnFrame() override;

  private:
    bool passed_ = false;
    bool fading_ = false;
    float elapsed_ = 0.0f;
    std::vector<float> startAlpha_;
};

}  // namespace em
