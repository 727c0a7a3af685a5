#pragma once
// FeedbackDemo drives content/scenes/feedback_demo.json: a timed run (real seconds, so slow
// motion does not stretch the script) through every piece of feedback, one trace line
// ("feedback_demo") per step with what it did and what it shows.

#include <glm/vec3.hpp>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace em {

template <class T>
class TypeBuilder;
class VFXController;
class MyTimeManager;
class HitFXCanvas;
class LifeFeedbackController;
class TextFeedbackPool;
class HapticHandler;

class FeedbackDemo : public Component {
  public:
    static void Reflect(TypeBuilder<FeedbackDemo>& t);

    Ref<VFXController> vfx;
    Ref<MyTimeManager> timeManager;
    Ref<HitFXCanvas> flash;
    Ref<LifeFeedbackController> lifeBar;
    Ref<TextFeedbackPool> texts;
    Ref<HapticHandler> haptics;
    /// Start over when the run ends (a window left open keeps showing it).
    bool loop = true;
    void OnFirstFrame() override;

  private:
    Sequence Run();
    void Step(const char* step);
};

}  // namespace em
