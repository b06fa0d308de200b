// A new file with the first free number in its name, as a screenshot key
// wants: "tormiel-001.png", "tormiel-002.png", ... never one that exists.
#pragma once

#include <string>
#include <string_view>

namespace host {

struct NumberedFile {
  std::string path;   // the file made, empty; "" on failure
  std::string error;  // why none was made
};

// Creates `folder`/`stem`-NNN`extension` (NNN from 001, more digits past
// 999) with the lowest number whose file does not exist yet, atomically, so
// that nothing is ever overwritten. `folder` "" is the current one.
NumberedFile create_numbered_file(const std::string& folder,
                                  std::string_view stem,
                                  std::string_view extension);

}  // namespace host
