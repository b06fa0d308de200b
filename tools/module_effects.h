// The effects of a module the player leaves out or plays otherwise than
// ProTracker: counted over the cells of the patterns its song plays, for
// one warning line (the module still plays, those effects as listed).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/module_check.h"

namespace tools {

// Empty when every effect the song uses plays as in ProTracker; otherwise
// "effects the player ignores: 7xy tremolo (12 cells), ...; plays
// otherwise: ED0 note delay 0 (2 cells: the note is not played)". `file`
// passed check_module with `summary`.
std::string effects_warning(const std::vector<uint8_t>& file,
                            const ModuleSummary& summary);

}  // namespace tools
