/*
 * Prepares the files a host run reads and takes apart the ones it leaves. Tests place files with
 * scratch and write_text, run the host, then pass what it wrote to the report, pixel or page
 * functions. The report is searched as plain text, not parsed, so its spacing matters.
 */
#include "tests/host/host_run_support.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "platform/host/screen_image.h"
#include "tests/host/probe_program.h"

namespace host::test {

std::string probe_path() { return HOST_PROBE_PATH; }

std::filesystem::path scratch(const std::string& name) {
  // The process id keeps test programs running side by side out of each other's files.
  const auto dir =
      std::filesystem::path(::testing::TempDir()) / ("host-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  return dir / name;
}

void write_text(const std::filesystem::path& path, const std::string& text) {
  // The temporary stream closes at the end of the statement, so the text is in the file before a
  // child is started.
  std::ofstream(path, std::ios::binary) << text;
}

std::optional<uint64_t> report_number(const std::string& json, const std::string& key) {
  const std::string marker = "\"" + key + "\": ";
  const size_t at = json.find(marker);
  if (at == std::string::npos) return std::nullopt;
  // Reading stops at the first character that is not a digit; a value that does not start with a
  // number throws.
  return std::stoull(json.substr(at + marker.size()));
}

std::string report_ended(const std::string& json) {
  const std::string marker = "\"ended\": \"";
  const size_t at = json.find(marker);
  if (at == std::string::npos) return "";
  const size_t start = at + marker.size();
  return json.substr(start, json.find('"', start) - start);
}

Rgb probe_colour(int entry) {
  return {expand_dac(probe::palette_value(entry, 0)), expand_dac(probe::palette_value(entry, 1)),
          expand_dac(probe::palette_value(entry, 2))};
}

Rgb pixel(const PngImage& image, int x, int y) {
  // Rows follow each other, three bytes a pixel: (10, 20) at width 320 starts at byte 19,230.
  const size_t at = (static_cast<size_t>(y) * image.width + x) * 3;
  return {image.rgb.at(at), image.rgb.at(at + 1), image.rgb.at(at + 2)};
}

std::vector<PageRecord> page_records(const std::string& text) {
  std::vector<PageRecord> records;
  size_t at = 0;
  while (at < text.size()) {
    EXPECT_EQ(text[at], '\f') << "at byte " << at;
    const size_t header_end = text.find('\n', at);
    // Starts one past this record's own form feed; the last record runs to the end of the text.
    const size_t next = std::min(text.find('\f', at + 1), text.size());
    PageRecord record;
    if (std::sscanf(text.substr(at + 1, header_end - at - 1).c_str(), "frame %lu page %d",
                    &record.frame, &record.page) != 2)
      ADD_FAILURE() << "a record's header: " << text.substr(at, header_end - at);
    record.words = text.substr(header_end + 1, next - header_end - 1);
    records.push_back(record);
    at = next;
  }
  return records;
}

}  // namespace host::test
