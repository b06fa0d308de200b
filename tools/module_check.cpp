/*
 * Decides whether the player can play a module by running checks in a fixed order, where an empty
 * string means no problem and the first problem ends the checking. The order matters:
 * header_problem makes sure the file reaches its patterns, so the later checks can read the order
 * list and the sample records without testing bounds. orders_problem finds the pattern count,
 * samples_problem adds the samples' bytes, and the sum is held against the file's size last. The
 * summary is filled only when all of them pass.
 */
#include "tools/module_check.h"

#include <cstring>
#include <iterator>

#include "player/module_format.h"

namespace tools {
namespace {

using player::sample_length_max;

// Big-endian, as module files store their words. It does not test bounds: the caller must know
// that both bytes are there.
uint16_t be16(const std::vector<uint8_t>& f, size_t at) {
  return static_cast<uint16_t>((f[at] << 8) | f[at + 1]);
}

// The signatures as a message lists them: "M.K., FLT4, 6CHN, 8CHN and OCTA".
std::string signature_list() {
  std::string list;
  const size_t count = std::size(player::module_signatures);
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) list += i + 1 == count ? " and " : ", ";
    // The length is passed, so the text needs no terminating zero.
    list.append(player::module_signatures[i].text, player::signature_bytes);
  }
  return list;
}

bool printable(uint8_t b) { return b >= 0x20 && b < 0x7F; }

std::string grouped(uint64_t n) {
  std::string digits = std::to_string(n);
  // Works from the right, so an insertion does not shift the places still to come: 1048576 becomes
  // 1048,576 and then 1,048,576.
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) {
    digits.insert(static_cast<size_t>(at), ",");
  }
  return digits;
}

// The file's form as the loader reads it: its channels (4 without a
// signature it knows), its sample count and where its patterns start.
struct ModuleForm {
  int channels = 4;
  bool signed_module = false;
  uint16_t samples = player::sample_count_15;
  size_t song_at = 0;
  size_t patterns_at = 0;
};

ModuleForm form_of(const std::vector<uint8_t>& file) {
  ModuleForm form;
  // A file too short to hold a signature is not searched for one; it gets the 15-sample form, and
  // header_problem judges it by that.
  if (file.size() >= player::header_size) {
    for (const player::ModuleSignature& kind : player::module_signatures) {
      if (std::memcmp(file.data() + player::signature_offset, kind.text,
                      player::signature_bytes) == 0) {
        form.channels = kind.channel_count;
        form.signed_module = true;
        break;
      }
    }
  }
  form.samples =
      form.signed_module ? player::sample_count_max : player::sample_count_15;
  form.song_at = player::song_length_offset(form.samples);
  form.patterns_at =
      form.signed_module ? player::header_size : player::header_size_15;
  return form;
}

// The header: long enough for the form, no signature the player does not
// know, a song length the player takes. "" or what is wrong.
std::string header_problem(const std::vector<uint8_t>& file,
                           const ModuleForm& form) {
  if (file.size() < form.patterns_at) {
    return grouped(file.size()) + " bytes, shorter than a module's header (" +
           std::to_string(form.patterns_at) + " bytes with " +
           std::to_string(form.samples) + " samples)";
  }
  const size_t sig = player::signature_offset;
  // Four printable bytes are taken for a signature. Otherwise they are left as what an old module
  // has at that place, its pattern data, and the file goes on as a 15-sample one.
  if (!form.signed_module && file.size() >= player::header_size &&
      printable(file[sig]) && printable(file[sig + 1]) &&
      printable(file[sig + 2]) && printable(file[sig + 3])) {
    return "byte " + std::to_string(sig) + ": signature \"" +
           std::string(file.begin() + sig, file.begin() + sig + 4) +
           "\", which the player does not know (" + signature_list() +
           ": 4, 6 or 8 channels); it would be read as a 15-sample module";
  }
  const int song_length = file[form.song_at];
  if (song_length < 1 || song_length > 128) {
    return "byte " + std::to_string(form.song_at) + ": song length " +
           std::to_string(song_length) +
           "; the song plays 1 to 128 order entries";
  }
  return "";
}

// The order list: no entry 255, and patterns that fit the magazine's room
// for them. Sets `patterns`; "" or what is wrong.
std::string orders_problem(const std::vector<uint8_t>& file,
                           const ModuleForm& form, int& patterns) {
  int highest = 0;
  // Goes through the whole order table, including entries past the song length, because the
  // pattern count comes from the highest entry anywhere in it.
  for (size_t i = 0; i < player::order_count; ++i) {
    // The 2 skips the song length and the byte after it.
    const int entry = file[form.song_at + 2 + i];
    if (entry == 255) {
      return "byte " + std::to_string(form.song_at + 2 + i) + ": order entry " +
             std::to_string(i) +
             " is pattern 255, and the pattern count (one "
             "more than the highest entry) would wrap to 0";
    }
    if (entry > highest) highest = entry;
  }
  patterns = highest + 1;
  const uint32_t one_pattern =
      player::pattern_size(static_cast<uint16_t>(form.channels));
  // With 8 channels a pattern is 2,048 bytes: a highest entry of 63 gives 64 patterns and exactly
  // 131,072 bytes, which fits; an entry of 64 gives 133,120 and is refused.
  const uint32_t pattern_bytes = static_cast<uint32_t>(patterns) * one_pattern;
  if (pattern_bytes > max_pattern_bytes) {
    return std::to_string(patterns) + " patterns of " +
           std::to_string(form.channels) + " channels are " +
           grouped(pattern_bytes) + " bytes; the magazine has room for " +
           grouped(max_pattern_bytes) + " (" +
           std::to_string(max_pattern_bytes / one_pattern) + " patterns of " +
           std::to_string(form.channels) + " channels)";
  }
  return "";
}

// The sample records: lengths, finetunes, volumes and loops the player
// takes, and room on the card for all. Adds the samples' bytes to `end`
// and sets `card`; "" or what is wrong.
std::string samples_problem(const std::vector<uint8_t>& file,
                            const ModuleForm& form, uint64_t& end,
                            uint32_t& card) {
  card = 0;
  for (size_t i = 0; i < form.samples; ++i) {
    const size_t record =
        player::sample_record_offset + player::sample_record_size * i;
    const std::string name = "sample " + std::to_string(i + 1) + " (byte " +
                             std::to_string(record) + ")";
    const uint32_t words = be16(file, record + player::sample_length_field);
    // One or two words count as an empty sample: it takes no card memory and its loop is not
    // checked, though its bytes still count in `end`.
    const uint32_t length = words > 2 ? words * 2 : 0;
    const uint8_t finetune = file[record + player::sample_finetune_field];
    const uint8_t volume = file[record + player::sample_volume_field];
    uint32_t loop_start = be16(file, record + player::sample_loop_start_field);
    // Modules with a signature give the loop start in words, those with 15 samples in bytes.
    if (form.signed_module) loop_start *= 2;
    if (length > sample_length_max) {
      return name + ": " + grouped(length) + " bytes; the player loads " +
             "samples of up to " + grouped(sample_length_max) + " bytes";
    }
    if (finetune > 15) {
      return name + ": finetune " + std::to_string(finetune) +
             "; it is 0 to 15 (0 to 7, then -8 to -1)";
    }
    if (volume > 64) {
      return name + ": volume " + std::to_string(volume) + "; it is 0 to 64";
    }
    // A loop start equal to the length passes.
    if (length > 0 && loop_start > length) {
      return name + ": its loop starts at byte " + grouped(loop_start) +
             ", past the sample's end (" + grouped(length) + " bytes)";
    }
    // File bytes and card bytes differ: a sample of 100 words adds 200 to `end` and 201 to `card`,
    // one of a single word adds 2 and nothing.
    end += words * 2u;
    if (length > 0) card += length + 1;
  }
  // Sixteen samples of the greatest length, 65,535 bytes each with the extra one, come to
  // 1,048,560 and fit; a seventeenth does not.
  if (card > card_memory_bytes) {
    return "the samples need " + grouped(card) + " bytes of the card's " +
           grouped(card_memory_bytes);
  }
  return "";
}

}  // namespace

bool check_module(const std::vector<uint8_t>& file, ModuleSummary& summary,
                  std::string& error) {
  // Reset first, so that a refused file leaves zeros and not the values of an earlier one.
  summary = ModuleSummary{};
  // Asked before the module checks, so that a picture or another tracker's file is named as such
  // instead of failing on some odd header byte.
  if (const std::optional<ForeignFormat> other = foreign_format(file)) {
    error = other->name + (other->is_module ? "; " : ", not a module; ") +
            playable_modules;
    if (!other->advice.empty()) error += ": " + other->advice;
    return false;
  }
  const ModuleForm form = form_of(file);
  int patterns = 0;
  uint32_t card = 0;
  error = header_problem(file, form);
  if (error.empty()) error = orders_problem(file, form, patterns);
  // Starts as the end of the patterns; samples_problem moves it past the samples. After a failed
  // check the value means nothing, and the tests on `error` keep it from being used.
  uint64_t end =
      form.patterns_at +
      uint64_t{player::pattern_size(static_cast<uint16_t>(form.channels))} *
          static_cast<uint64_t>(patterns);
  if (error.empty()) error = samples_problem(file, form, end, card);
  // `end` is one past the last byte needed, so a file of exactly that size passes, and so does a
  // longer one.
  if (error.empty() && file.size() < end) {
    error = "ends at byte " + grouped(file.size()) + ", but its patterns and " +
            "samples run to byte " + grouped(end) + " (a cut-off file?)";
  }
  if (!error.empty()) return false;
  summary = {form.channels, static_cast<int>(form.samples), patterns,
             file[form.song_at], card};
  return true;
}

}  // namespace tools
