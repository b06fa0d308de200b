#include "tools/module_check.h"

#include <array>
#include <cstring>

namespace tools {
namespace {

struct Kind {
  char signature[5];
  int channels;
};
constexpr std::array<Kind, 5> kinds = {
    {{"M.K.", 4}, {"FLT4", 4}, {"6CHN", 6}, {"8CHN", 8}, {"OCTA", 8}}};

uint16_t be16(const std::vector<uint8_t>& f, size_t at) {
  return static_cast<uint16_t>((f[at] << 8) | f[at + 1]);
}

bool printable(uint8_t b) { return b >= 0x20 && b < 0x7F; }

std::string grouped(uint64_t n) {
  std::string digits = std::to_string(n);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) {
    digits.insert(static_cast<size_t>(at), ",");
  }
  return digits;
}

}  // namespace

bool check_module(const std::vector<uint8_t>& file, ModuleSummary& summary,
                  std::string& error) {
  summary = ModuleSummary{};
  int channels = 0;
  if (file.size() >= 1084) {
    for (const Kind& kind : kinds) {
      if (std::memcmp(file.data() + 1080, kind.signature, 4) == 0) {
        channels = kind.channels;
      }
    }
  }
  const bool signed_module = channels != 0;
  if (!signed_module) channels = 4;
  const size_t samples = signed_module ? 31 : 15;
  const size_t song_at = 20 + 30 * samples;
  const size_t patterns_at = song_at + 2 + 128 + (signed_module ? 4 : 0);
  if (file.size() < patterns_at) {
    error = grouped(file.size()) + " bytes, shorter than a module's header (" +
            std::to_string(patterns_at) + " bytes with " +
            std::to_string(samples) + " samples)";
    return false;
  }
  if (!signed_module && file.size() >= 1084 && printable(file[1080]) &&
      printable(file[1081]) && printable(file[1082]) && printable(file[1083])) {
    error = "byte 1080: signature \"" +
            std::string(file.begin() + 1080, file.begin() + 1084) +
            "\", which the player does not know (M.K., FLT4, 6CHN, 8CHN and "
            "OCTA: 4, 6 or 8 channels); it would be read as a 15-sample module";
    return false;
  }
  const int song_length = file[song_at];
  if (song_length < 1 || song_length > 128) {
    error = "byte " + std::to_string(song_at) + ": song length " +
            std::to_string(song_length) +
            "; the song plays 1 to 128 order entries";
    return false;
  }
  int highest = 0;
  for (size_t i = 0; i < 128; ++i) {
    const int entry = file[song_at + 2 + i];
    if (entry == 255) {
      error = "byte " + std::to_string(song_at + 2 + i) + ": order entry " +
              std::to_string(i) +
              " is pattern 255, and the pattern count (one "
              "more than the highest entry) would wrap to 0";
      return false;
    }
    if (entry > highest) highest = entry;
  }
  const int patterns = highest + 1;
  const uint32_t pattern_bytes =
      static_cast<uint32_t>(patterns) * channels * 256;
  if (pattern_bytes > max_pattern_bytes) {
    error = std::to_string(patterns) + " patterns of " +
            std::to_string(channels) + " channels are " +
            grouped(pattern_bytes) + " bytes; the magazine has room for " +
            grouped(max_pattern_bytes) + " (" +
            std::to_string(max_pattern_bytes / (channels * 256)) +
            " patterns of " + std::to_string(channels) + " channels)";
    return false;
  }
  uint64_t end = patterns_at + pattern_bytes;
  uint32_t card = 0;
  for (size_t i = 0; i < samples; ++i) {
    const size_t record = 20 + 30 * i;
    const std::string name = "sample " + std::to_string(i + 1) + " (byte " +
                             std::to_string(record) + ")";
    const uint32_t words = be16(file, record + 22);
    const uint32_t length = words > 2 ? words * 2 : 0;
    const uint8_t finetune = file[record + 24];
    const uint8_t volume = file[record + 25];
    uint32_t loop_start = be16(file, record + 26);
    if (signed_module) loop_start *= 2;
    if (length > max_sample_bytes) {
      error = name + ": " + grouped(length) + " bytes; the player loads " +
              "samples of up to " + grouped(max_sample_bytes) + " bytes";
      return false;
    }
    if (finetune > 15) {
      error = name + ": finetune " + std::to_string(finetune) +
              "; it is 0 to 15 (0 to 7, then -8 to -1)";
      return false;
    }
    if (volume > 64) {
      error = name + ": volume " + std::to_string(volume) + "; it is 0 to 64";
      return false;
    }
    if (length > 0 && loop_start > length) {
      error = name + ": its loop starts at byte " + grouped(loop_start) +
              ", past the sample's end (" + grouped(length) + " bytes)";
      return false;
    }
    end += words * 2u;
    if (length > 0) card += length + 1;
  }
  if (card > card_memory_bytes) {
    error = "the samples need " + grouped(card) + " bytes of the card's " +
            grouped(card_memory_bytes);
    return false;
  }
  if (file.size() < end) {
    error = "ends at byte " + grouped(file.size()) + ", but its patterns and " +
            "samples run to byte " + grouped(end) + " (a cut-off file?)";
    return false;
  }
  summary = {channels, static_cast<int>(samples), patterns, song_length, card};
  return true;
}

}  // namespace tools
