// The magazine's tune looked at before the run, with the kit's check: a
// tormiel.mo4 that the magazine cannot play (another tracker's module, a
// picture, an empty file, a folder...) is said in one line instead of a
// silent run without a word. The run goes on either way.
#pragma once

#include <string>

namespace host {

// "" when the current folder has no tormiel.mo4 (the magazine runs silent,
// as it should) or one the player plays; otherwise the line that says what
// is wrong with it, after "diskmag: ".
std::string tune_problem();

}  // namespace host
