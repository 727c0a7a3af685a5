/*
 * Ties the player's C++ classes to the type names content uses: groups with a register function of
 * their own are handed to it, and the rest are registered here one by one.
 */
#include "player/player_types.h"

#include "platform/content/content.h"
#include "player/character_animations.h"
#include "player/evolution_unit_manager.h"
#include "player/ground_checker.h"
#include "player/joystick.h"
#include "player/object_data.h"
#include "player/player.h"
#include "player/player_controller.h"
#include "player/ragdoll.h"
#include "player/runner_demo.h"
#include "player/skin_color.h"
#include "player/transform_velocity.h"

namespace em {

void RegisterPlayerTypes() {
    RegisterObjectDataTypes();
    RegisterEvolutionUnitTypes();
    RegisterStruct<JoystickInput>("JoystickInput");
    // The string is what a content object gives as its "type", so renaming one here leaves
    // existing content naming an unknown type.
    RegisterComponent<PlayerController>("PlayerController");
    RegisterComponent<Player>("Player");
    RegisterSkinColorTypes();
    RegisterJoystickTypes();
    RegisterRunnerDemoTypes();
    // Content spells the mode by these strings, so they must stay as they are even if an
    // enumerator is renamed.
    RegisterEnum<Characters::VelocityMode>("VelocityMode",
                                           {{"Transform", Characters::VelocityMode::Transform},
                                            {"Rigidbody", Characters::VelocityMode::Rigidbody},
                                            {"Custom", Characters::VelocityMode::Custom}});
    RegisterComponent<Utils::TransformVelocity>("TransformVelocity");
    RegisterComponent<Characters::CharacterAnimations>("CharacterAnimations");
    RegisterStruct<Utils::Ragdoll::RagdollPart>("RagdollPart");
    RegisterComponent<Utils::Ragdoll>("Ragdoll");
    RegisterComponent<Utils::GroundChecker>("GroundChecker");
}

}  // namespace em
