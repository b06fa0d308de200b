// Shared pieces of the tests that run the probe under a host.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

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

// One record of --page-text: "\fframe F page P\n" and the page's lines.
struct PageRecord {
  uint64_t frame = 0;
  int page = -1;
  std::string words;
};
// The records of a --page-text file, in order (a malformed one fails the test).
std::vector<PageRecord> page_records(const std::string& text);

}  // namespace host::test
