/*
 * Walks both music folders and keeps the modules the player can recognise. The file type and
 * extension are tested first, so only likely files are opened for their header, which is then
 * compared with the player's own signature table.
 */
#include "tests/support/debian_modules.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>

#include "player/module_format.h"

namespace test_support {

namespace fs = std::filesystem;

const player::ModuleSignature* known_signature(std::span<const uint8_t> file) {
  if (file.size() < player::header_size) return nullptr;
  for (const player::ModuleSignature& s : player::module_signatures) {
    if (std::memcmp(s.text, file.data() + player::signature_offset, player::signature_bytes) == 0)
      return &s;
  }
  return nullptr;
}

namespace {

bool has_known_signature(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  uint8_t header[player::header_size] = {};
  // A file shorter than a full header fails this read and counts as unknown.
  if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return false;
  return known_signature(header) != nullptr;
}

}  // namespace

std::vector<fs::path> debian_modules() {
  std::vector<fs::path> found;
  for (const fs::path& root : {tecnoballz_modules, madbomber_modules}) {
    std::error_code error;
    // A folder that can't be opened leaves its iterator at the end, so the other folder is still
    // searched.
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end;
         it.increment(error)) {
      std::string extension = it->path().extension().string();
      std::transform(extension.begin(), extension.end(), extension.begin(),
                     [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      if (it->is_regular_file() && extension == ".mod" && has_known_signature(it->path()))
        found.push_back(it->path());
    }
  }
  // Directory order is unspecified; sorting makes it repeatable.
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace test_support
