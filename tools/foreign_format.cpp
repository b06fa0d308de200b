// Files that are no ProTracker module, told by their content: the other
// trackers' formats by the magic their files carry, and the usual files that
// end up in the wrong place (pictures, sounds, archives, a web server's
// error page).
#include <array>
#include <cstring>
#include <string_view>

#include "player/module_format.h"
#include "tools/module_check.h"

namespace tools {
namespace {

constexpr const char* save_as_mod =
    "save it from the tracker as a ProTracker MOD with 4, 6 or 8 channels";

struct Magic {
  size_t offset;
  std::string_view bytes;
  const char* name;
  bool is_module;
};

// Checked in this order; the first that matches names the file.
constexpr std::array<Magic, 32> magics = {{
    {0, "Extended Module: ", "an XM module (FastTracker 2)", true},
    {44, "SCRM", "an S3M module (Scream Tracker 3)", true},
    {0, "IMPM", "an IT module (Impulse Tracker)", true},
    {0, "MMD0", "a MED module (MED/OctaMED)", true},
    {0, "MMD1", "a MED module (OctaMED)", true},
    {0, "MMD2", "a MED module (OctaMED)", true},
    {0, "MMD3", "a MED module (OctaMED)", true},
    {0, "MMDC", "a MED module (packed OctaMED)", true},
    {0, "MTM", "an MTM module (MultiTracker)", true},
    {0, "OKTASONG", "an OKT module (Oktalyzer)", true},
    {0, "FAR\xFE", "a FAR module (Farandole Composer)", true},
    {0, "MAS_UTrack_V00", "a ULT module (UltraTracker)", true},
    {44, "PTMF", "a PTM module (PolyTracker)", true},
    {20, "!Scream!", "an STM module (Scream Tracker 2)", true},
    {20, "BMOD2STM", "an STM module (Scream Tracker 2)", true},
    {0, "DBM0", "a DBM module (DigiBooster Pro)", true},
    {0, "DIGI Booster module", "a DIGI module (DigiBooster)", true},
    {0, "AMF", "an AMF module (DSMI)", true},
    {0, "ASYLUM Music Format", "an AMF module (Asylum)", true},
    {0, "PSM ", "a PSM module (Epic MegaGames)", true},
    {0, "MO3", "an MO3 module (compressed)", true},
    {0, "MThd", "a MIDI file", false},
    {0, "\x89PNG\r\n\x1A\n", "a PNG picture", false},
    {0, "GIF8", "a GIF picture", false},
    {0, "\xFF\xD8\xFF", "a JPEG picture", false},
    {0, "OggS", "an Ogg file", false},
    {0, "fLaC", "a FLAC file", false},
    {0, "ID3", "an MP3 file", false},
    {0, "PK\x03\x04", "a ZIP archive", false},
    {0, "\x1F\x8B", "a gzip archive", false},
    {0, "Rar!", "a RAR archive", false},
    {0, "7z\xBC\xAF\x27\x1C", "a 7-Zip archive", false},
}};

bool has(const std::vector<uint8_t>& file, size_t offset,
         std::string_view bytes) {
  return file.size() >= offset + bytes.size() &&
         std::memcmp(file.data() + offset, bytes.data(), bytes.size()) == 0;
}

bool has_protracker_signature(const std::vector<uint8_t>& file) {
  for (const player::ModuleSignature& s : player::module_signatures) {
    if (has(file, player::signature_offset,
            std::string_view(s.text, player::signature_bytes))) {
      return true;
    }
  }
  return false;
}

// A RIFF file names its kind at byte 8.
std::optional<ForeignFormat> riff(const std::vector<uint8_t>& file) {
  if (!has(file, 0, "RIFF") || file.size() < 12) return std::nullopt;
  if (has(file, 8, "WAVE")) return ForeignFormat{"a WAV sound", "", false};
  if (has(file, 8, "RMID")) return ForeignFormat{"a MIDI file", "", false};
  if (has(file, 8, "DSMF")) {
    return ForeignFormat{"a DSM module (Digital Sound Interface Kit)",
                         save_as_mod, true};
  }
  return ForeignFormat{"a RIFF file", "", false};
}

// An IFF file names its kind at byte 8 too: a picture or an 8SVX sample.
std::optional<ForeignFormat> iff(const std::vector<uint8_t>& file) {
  if (!has(file, 0, "FORM") || file.size() < 12) return std::nullopt;
  if (has(file, 8, "ILBM") || has(file, 8, "PBM ")) {
    return ForeignFormat{"an IFF picture", "", false};
  }
  if (has(file, 8, "8SVX")) return ForeignFormat{"an IFF sample", "", false};
  return std::nullopt;
}

// A BMP picture: "BM", two reserved words of 0 and a known header size.
bool looks_like_bmp(const std::vector<uint8_t>& file) {
  if (!has(file, 0, "BM") || file.size() < 18) return false;
  for (size_t i = 6; i < 10; ++i) {
    if (file[i] != 0) return false;
  }
  const uint32_t header = file[14] | file[15] << 8 | file[16] << 16 |
                          static_cast<uint32_t>(file[17]) << 24;
  return header == 12 || header == 40 || header == 52 || header == 56 ||
         header == 108 || header == 124;
}

// A web server's answer in place of the file: an HTML page.
bool looks_like_html(const std::vector<uint8_t>& file) {
  size_t at = 0;
  while (at < file.size() && at < 64 &&
         (file[at] == ' ' || file[at] == '\t' || file[at] == '\r' ||
          file[at] == '\n' || file[at] == 0xEF || file[at] == 0xBB ||
          file[at] == 0xBF)) {
    ++at;
  }
  for (std::string_view start : {"<!doctype html", "<html", "<head"}) {
    if (file.size() < at + start.size()) continue;
    bool same = true;
    for (size_t i = 0; i < start.size() && same; ++i) {
      const uint8_t c = file[at + i];
      same = (c >= 'A' && c <= 'Z' ? c + 32 : c) == start[i];
    }
    if (same) return true;
  }
  return false;
}

}  // namespace

std::optional<ForeignFormat> foreign_format(const std::vector<uint8_t>& file) {
  if (file.empty()) return ForeignFormat{"an empty file", "", false};
  // A file with one of the player's signatures is read as a ProTracker
  // module whatever its first bytes say (its title may begin with anything).
  if (has_protracker_signature(file)) return std::nullopt;
  for (const Magic& m : magics) {
    if (has(file, m.offset, m.bytes)) {
      return ForeignFormat{m.name, m.is_module ? save_as_mod : "", m.is_module};
    }
  }
  if (auto r = riff(file)) return r;
  if (auto f = iff(file)) return f;
  if (looks_like_bmp(file)) return ForeignFormat{"a BMP picture", "", false};
  if (looks_like_html(file)) {
    return ForeignFormat{"a web page (HTML)", "", false};
  }
  return std::nullopt;
}

}  // namespace tools
