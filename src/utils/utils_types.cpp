/*
 * Ties the utility types to the strings that content uses for them, such as the "type" entries in
 * the examples of small_components.h. Each string equals its class name, but nothing derives one
 * from the other: renaming a class leaves content working only while its string here stays as it
 * is.
 */
#include "utils/utils_types.h"

#include "platform/content/content.h"
#include "utils/animation_events.h"
#include "utils/contact_listeners.h"
#include "utils/depth_texture.h"
#include "utils/gameobject_pool_ref.h"
#include "utils/mono_singleton.h"
#include "utils/small_components.h"

namespace em {

void RegisterUtilsTypes() {
    RegisterComponent<AnimationEvents>("AnimationEvents");
    RegisterComponent<AnimationSoundEvents>("AnimationSoundEvents");
    RegisterComponent<TriggerEnterListener>("TriggerEnterListener");
    RegisterComponent<TriggerExitListener>("TriggerExitListener");
    RegisterComponent<CollisionEnterListener>("CollisionEnterListener");
    RegisterComponent<InvokeAfterDelay>("InvokeAfterDelay");
    RegisterComponent<AutoOrbitCamera>("AutoOrbitCamera");
    RegisterComponent<DepthTexture>("DepthTexture");
    RegisterComponent<RootMotionRedirect>("RootMotionRedirect");
    // Registered as an asset, unlike its setter on the next line, which is a component.
    RegisterAsset<GameobjectPoolRef>("GameobjectPoolRef");
    RegisterComponent<GameobjectPoolRefSetter>("GameobjectPoolRefSetter");
    RegisterComponent<InitializableAssetReference>("InitializableAssetReference");
}

}  // namespace em
