// A minute of the whole magazine, headless, against libopenmpt rendering the
// same minute of the same module, side by side: 4-channel modules from
// Debian's game data and 6- and 8-channel ones made from them.
//
// The magazine: each iteration starts the diskmag binary in a folder holding
// the module and a mouse script, lets it run 4,206 retraces (60.0 s of
// machine time) with --record-audio and takes the child's CPU time (user +
// system, its start included) as the iteration's time. Without the card and
// without the recording are there for comparison.
//
// The reference: libopenmpt (a reference replayer, not an implementation of
// the magazine) loads the module from memory and renders 60 s of it at its
// defaults (48,000 Hz stereo, 16 bits, repeating the song), in this process,
// timed by this thread's CPU time. At the end a table gives each module's
// CPU milliseconds and the ratio: libopenmpt's time over the magazine's.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#if DM_WITH_LIBOPENMPT
#include <libopenmpt/libopenmpt.hpp>

#include "player/module_format.h"
#include "tests/support/debian_modules.h"
#endif

namespace {

namespace fs = std::filesystem;

constexpr const char* minute_frames = "4206";
constexpr double machine_seconds = 60.0;

// Real 4-channel ProTracker modules from Debian's game data: a small one
// with short samples, and one with 230 KB of samples to upload.
const std::array<fs::path, 3> source_modules = {
    test_support::tecnoballz_modules / "tecnoballz.mod",
    test_support::madbomber_modules / "astraltr.mod",
    test_support::tecnoballz_modules / "area1-game.mod",
};
constexpr std::size_t modules_used = 2;

constexpr std::size_t header_bytes = player::header_size;
constexpr std::size_t order_table_at = player::order_offset_31;
constexpr std::size_t tag_at = player::signature_offset;
constexpr std::size_t row_bytes_4 = 4 * player::bytes_per_cell;
constexpr std::size_t rows = player::rows_per_pattern;

using Bytes = std::vector<uint8_t>;

std::optional<Bytes> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The same module with 6 ("6CHN") or 8 ("8CHN") channels: every row of
// pattern p holds its own four cells, then the first 2 or 4 cells of the
// same row of pattern p + 1 (the last pattern takes the first), so that all
// channels play the module's own music.
std::optional<Bytes> widen(const Bytes& mod, std::size_t channels) {
  if (mod.size() < header_bytes ||
      std::string(mod.begin() + tag_at, mod.begin() + tag_at + 4) != "M.K.") {
    return std::nullopt;
  }
  if (channels == 4) return mod;
  std::size_t patterns = 0;
  for (std::size_t i = 0; i < player::order_count; ++i) {
    patterns = std::max<std::size_t>(patterns, mod[order_table_at + i] + 1u);
  }
  const std::size_t pattern_bytes = rows * row_bytes_4;
  if (mod.size() < header_bytes + patterns * pattern_bytes) return std::nullopt;
  Bytes out(mod.begin(), mod.begin() + header_bytes);
  out[tag_at] = static_cast<uint8_t>('0' + channels);
  out[tag_at + 1] = 'C';
  out[tag_at + 2] = 'H';
  out[tag_at + 3] = 'N';
  const std::size_t borrowed = (channels - 4) * 4;
  for (std::size_t p = 0; p < patterns; ++p) {
    const uint8_t* own = mod.data() + header_bytes + p * pattern_bytes;
    const uint8_t* next = mod.data() + header_bytes + ((p + 1) % patterns) * pattern_bytes;
    for (std::size_t r = 0; r < rows; ++r) {
      out.insert(out.end(), own + r * row_bytes_4, own + (r + 1) * row_bytes_4);
      out.insert(out.end(), next + r * row_bytes_4, next + r * row_bytes_4 + borrowed);
    }
  }
  out.insert(out.end(),
             mod.begin() + static_cast<std::ptrdiff_t>(header_bytes + patterns * pattern_bytes),
             mod.end());
  return out;
}

// A reader's minute: an article opened from the contents, pages turned on
// and back, back to the contents, another article.
constexpr const char* mouse_script =
    "50 move 100 83\n60 press left\n62 release left\n"
    "150 move 12 150\n160 press left\n161 release left\n"
    "300 press left\n301 release left\n"
    "400 move 12 95\n410 press left\n411 release left\n"
    "600 press right\n602 release right\n"
    "700 move 100 100\n710 press left\n711 release left\n"
    "900 move 12 150\n1000 press left\n1001 release left\n"
    "1500 press left\n1501 release left\n"
    "2000 press right\n2002 release right\n"
    "2500 move 100 120\n2510 press left\n2511 release left\n"
    "3000 move 12 150\n3100 press left\n3101 release left\n"
    "3500 press right\n3502 release right\n"
    "3800 move 160 100\n";

void write_file(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// One module in its own folder with the mouse script, as diskmag finds it.
struct Case {
  std::string name;  // "tecnoballz 6ch"
  fs::path folder;
  Bytes module;
};

fs::path scratch_root() {
  static const fs::path root = [] {
    std::string pattern = (fs::temp_directory_path() / "magazine_benchmark_XXXXXX").string();
    return mkdtemp(pattern.data()) != nullptr ? fs::path(pattern) : fs::path();
  }();
  return root;
}

fs::path make_folder(const std::string& name, const Bytes* module) {
  const fs::path folder = scratch_root() / name;
  fs::create_directories(folder);
  const std::string script(mouse_script);
  write_file(folder / "mouse.txt", Bytes(script.begin(), script.end()));
  if (module != nullptr) write_file(folder / "tormiel.mo4", *module);
  return folder;
}

std::vector<Case> make_cases() {
  std::vector<Case> cases;
  if (scratch_root().empty()) return cases;
  std::size_t sources = 0;
  for (const fs::path& candidate : source_modules) {
    if (sources == modules_used) break;
    const std::optional<Bytes> four = read_file(candidate);
    if (!four || !widen(*four, 8)) continue;
    ++sources;
    const std::string stem = candidate.stem().string();
    for (const std::size_t channels : {4, 6, 8}) {
      Case c;
      c.name = stem + " " + std::to_string(channels) + "ch";
      c.module = *widen(*four, channels);
      c.folder = make_folder(stem + "-" + std::to_string(channels), &c.module);
      cases.push_back(std::move(c));
    }
  }
  return cases;
}

double seconds(const timeval& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
}

// Runs diskmag in `dir`; returns the child's CPU seconds, or a negative
// number when it could not run or did not end normally.
double run_minute(const fs::path& dir, bool card, bool record) {
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(126);
    std::vector<const char*> argv = {DISKMAG_PROGRAM, "--headless", "--frames",
                                     minute_frames,   "--mouse",    "mouse.txt"};
    if (!card) argv.push_back("--no-card");
    if (record) {
      argv.push_back("--record-audio");
      argv.push_back("minute.wav");
    }
    argv.push_back(nullptr);
    execv(DISKMAG_PROGRAM, const_cast<char* const*>(argv.data()));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) return -1;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Mean CPU milliseconds of each case, for the table at the end.
std::map<std::string, double>& mean_ms() {
  static std::map<std::string, double> means;
  return means;
}

void finish(benchmark::State& state, const std::string& key, double total_s) {
  const double iterations = static_cast<double>(state.iterations());
  if (iterations == 0) return;
  mean_ms()[key] = 1000 * total_s / iterations;
  state.counters["cpu_ms"] = 1000 * total_s / iterations;
  state.counters["x_realtime"] = machine_seconds * iterations / (total_s > 0 ? total_s : 1e-9);
}

void magazine_minute(benchmark::State& state, const fs::path& folder, const std::string& key,
                     bool card, bool record) {
  double total = 0;
  for (auto _ : state) {
    const double cpu = run_minute(folder, card, record);
    if (cpu < 0) {
      state.SkipWithError("diskmag did not run to its end");
      return;
    }
    total += cpu;
    state.SetIterationTime(cpu);
  }
  finish(state, key, total);
}

#if DM_WITH_LIBOPENMPT
double thread_cpu_s() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void libopenmpt_minute(benchmark::State& state, const Bytes& module, const std::string& key) {
  constexpr int32_t rate_hz = 48'000;
  constexpr std::size_t block_frames = 1024;
  std::vector<int16_t> buffer(2 * block_frames);
  double total = 0;
  for (auto _ : state) {
    const double start = thread_cpu_s();
    openmpt::module player(module);
    player.set_repeat_count(-1);
    std::size_t frames = 0;
    while (frames < static_cast<std::size_t>(machine_seconds * rate_hz)) {
      const std::size_t got = player.read_interleaved_stereo(rate_hz, block_frames, buffer.data());
      if (got == 0) break;
      frames += got;
    }
    benchmark::DoNotOptimize(buffer.data());
    const double cpu = thread_cpu_s() - start;
    total += cpu;
    state.SetIterationTime(cpu);
  }
  finish(state, key, total);
}
#endif

void print_table(const std::vector<Case>& cases) {
  std::printf("\n%-22s %14s %14s %14s %10s\n", "module", "diskmag ms", "no record ms",
              "libopenmpt ms", "ratio");
  for (const Case& c : cases) {
    const auto get = [&](const std::string& what) {
      const auto it = mean_ms().find(what + " " + c.name);
      return it == mean_ms().end() ? 0.0 : it->second;
    };
    const double magazine = get("magazine");
    const double reference = get("libopenmpt");
    std::printf("%-22s %14.1f %14.1f %14.1f %9.2fx\n", c.name.c_str(), magazine, get("unrecorded"),
                reference, magazine > 0 ? reference / magazine : 0.0);
  }
  const auto none = mean_ms().find("magazine without card");
  if (none != mean_ms().end()) std::printf("%-22s %14.1f\n", "no card", none->second);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const std::vector<Case> cases = make_cases();
  if (cases.empty()) {
    std::fprintf(stderr, "no 4-channel module of tecnoballz-data or madbomber-data installed\n");
  }
  for (const Case& c : cases) {
    benchmark::RegisterBenchmark(("Magazine/" + c.name).c_str(),
                                 [&c](benchmark::State& state) {
                                   magazine_minute(state, c.folder, "magazine " + c.name, true,
                                                   true);
                                 })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2);
#if DM_WITH_LIBOPENMPT
    benchmark::RegisterBenchmark(("Libopenmpt/" + c.name).c_str(),
                                 [&c](benchmark::State& state) {
                                   libopenmpt_minute(state, c.module, "libopenmpt " + c.name);
                                 })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2);
#endif
    benchmark::RegisterBenchmark(("MagazineUnrecorded/" + c.name).c_str(),
                                 [&c](benchmark::State& state) {
                                   magazine_minute(state, c.folder, "unrecorded " + c.name, true,
                                                   false);
                                 })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1);
  }
  const fs::path no_card = scratch_root().empty() ? fs::path() : make_folder("none", nullptr);
  if (!no_card.empty()) {
    benchmark::RegisterBenchmark("MagazineWithoutCard",
                                 [&no_card](benchmark::State& state) {
                                   magazine_minute(state, no_card, "magazine without card", false,
                                                   false);
                                 })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  print_table(cases);
  if (!scratch_root().empty()) {
    std::error_code ignored;
    fs::remove_all(scratch_root(), ignored);
  }
  return 0;
}
