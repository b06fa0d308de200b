// Real ProTracker modules for the integration tests: the music of two
// Debian games, tecnoballz-data and madbomber-data, installed by the test
// set-up (build.sh) and never committed here.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "player/module_format.h"

namespace test_support {

inline const std::filesystem::path tecnoballz_modules = "/usr/share/games/tecnoballz/musics";
inline const std::filesystem::path madbomber_modules = "/usr/share/games/madbomber/music";

// What a test that needs them says when it skips.
inline constexpr const char* debian_modules_missing =
    "tecnoballz-data and madbomber-data are not installed";

// The signature `file` carries at its offset, when the player knows it.
const player::ModuleSignature* known_signature(std::span<const uint8_t> file);

// Every .mod file (in any case) of both folders whose signature the player
// knows (player/module_format.h), sorted by path; empty without the packages.
std::vector<std::filesystem::path> debian_modules();

}  // namespace test_support
