// Shared pieces of the tests that run the probe under a host.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/host/png_reader.h"

namespace host::test {

std::string probe_path();
std::filesystem::path scratch(const std::string& name);
void write_text(const std::filesystem::path& path, const std::string& text);

// A field of the report: a number, or the "ended" string.
std::optional<uint64_t> report_number(const std::string& json, const std::string& key);
std::string report_ended(const std::string& json);

// The RGB the probe's palette entry shows.
struct Rgb {
  uint8_t r, g, b;
};
Rgb probe_colour(int entry);
Rgb pixel(const PngImage& image, int x, int y);
inline bool operator==(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

}  // namespace host::test
