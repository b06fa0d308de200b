// The player's two static records.
#include "player/player_state.h"

#include "player/module_data.h"

namespace player {

PlayerState player_state{};
ModuleData module{};

}  // namespace player
