/*
 * Makes the feedback classes known to the content loader by name: one enum, one struct and the
 * components, the demo driver included. It has to run before content that names them is loaded.
 */
#include "feedback/feedback_types.h"

#include "feedback/feedback_demo.h"
#include "feedback/hit_fx_canvas.h"
#include "feedback/life_feedback.h"
#include "feedback/tamsel_pool.h"
#include "feedback/text_feedback.h"
#include "feedback/time_manager.h"
#include "feedback/vfx_controller.h"
#include "platform/content/content.h"

namespace em {

void RegisterFeedbackTypes() {
    // Content spells an effect kind by these names, so a new FXs value needs its own entry here.
    RegisterEnum<VFXController::FXs>("FXs", {{"HitBlock", VFXController::FXs::HitBlock},
                                             {"Explosion", VFXController::FXs::Explosion},
                                             {"PickHit", VFXController::FXs::PickHit},
                                             {"Money", VFXController::FXs::Money}});
    RegisterStruct<VFXController::FX>("FX");
    // The strings are the "type" names written in content files; renaming one means changing the
    // files that use it.
    RegisterComponent<VFXController>("VFXController");
    RegisterComponent<MyTimeManager>("MyTimeManager");
    RegisterComponent<MatrixManager>("MatrixManager");
    RegisterComponent<HitFXCanvas>("HitFXCanvas");
    RegisterComponent<CalendarTextVisual>("CalendarTextVisual");
    RegisterComponent<HapticHandler>("HapticHandler");
    RegisterComponent<TextFeedback>("TextFeedback");
    RegisterComponent<TextFeedbackPool>("TextFeedbackPool");
    RegisterComponent<PoolableObject>("PoolableObject");
    RegisterComponent<PoolableParticle>("PoolableParticle");
    RegisterComponent<PoolManager>("PoolManager");
    RegisterComponent<ParticleSpawner>("ParticleSpawner");
    RegisterComponent<LifeFeedbackController>("LifeFeedbackController");
    RegisterComponent<DamageFeedback>("DamageFeedback");
    RegisterComponent<DamageFBSetter>("DamageFBSetter");
    // Registered with the rest so that the demo scene can name its driver like any other
    // component.
    RegisterComponent<FeedbackDemo>("FeedbackDemo");
}

}  // namespace em
