#include "player/player_types.h"

#include "platform/content/content.h"
#include "player/evolution_unit_manager.h"
#include "player/object_data.h"
#include "player/player.h"
#include "player/player_controller.h"

namespace em {

void RegisterPlayerTypes() {
    RegisterObjectDataTypes();
    RegisterEvolutionUnitTypes();
    RegisterStruct<JoystickInput>("JoystickInput");
    RegisterComponent<PlayerController>("PlayerController");
    RegisterComponent<Player>("Player");
}

}  // namespace em
