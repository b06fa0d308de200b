// The player's two static records.
#include "player/module_data.h"
#include "player/player_state.h"

namespace player {

PlayerState player_state{};
ModuleData module{};

}  // namespace player
