// A minute of the whole magazine, headless: machine, card, replay and
// display together, as the diskmag binary runs them. Each iteration starts
// the program in a folder holding its module and a mouse script, lets it run
// 4,206 retraces (60.0 s of machine time) and takes the child's CPU time
// (user + system) as the iteration's time.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* minute_frames = "4206";
constexpr double machine_seconds = 60.0;

// Real 4-channel ProTracker modules from Debian's game data.
constexpr std::array<const char*, 3> source_modules = {
    "/usr/share/games/tecnoballz/musics/tecnoballz.mod",
    "/usr/share/games/madbomber/music/astraltr.mod",
    "/usr/share/games/tecnoballz/musics/area1-game.mod",
};

constexpr std::size_t header_bytes = 1084;  // 31 samples, orders, tag
constexpr std::size_t order_table_at = 952;
constexpr std::size_t tag_at = 1080;
constexpr std::size_t row_bytes_4 = 16;
constexpr std::size_t rows = 64;

std::optional<std::vector<uint8_t>> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The same module with 8 channels ("8CHN"): every row of pattern p holds its
// own four cells, then the four cells of the same row of pattern p + 1 (the
// last pattern takes the first), so all eight channels play.
std::optional<std::vector<uint8_t>> widen_to_8_channels(const std::vector<uint8_t>& mod) {
  if (mod.size() < header_bytes || std::string(mod.begin() + tag_at, mod.begin() + tag_at + 4) != "M.K.") {
    return std::nullopt;
  }
  std::size_t patterns = 0;
  for (std::size_t i = 0; i < 128; ++i) {
    patterns = std::max<std::size_t>(patterns, mod[order_table_at + i] + 1u);
  }
  const std::size_t pattern_bytes = rows * row_bytes_4;
  if (mod.size() < header_bytes + patterns * pattern_bytes) return std::nullopt;
  std::vector<uint8_t> out(mod.begin(), mod.begin() + header_bytes);
  out[tag_at] = '8';
  out[tag_at + 1] = 'C';
  out[tag_at + 2] = 'H';
  out[tag_at + 3] = 'N';
  for (std::size_t p = 0; p < patterns; ++p) {
    const uint8_t* own = mod.data() + header_bytes + p * pattern_bytes;
    const uint8_t* next = mod.data() + header_bytes + ((p + 1) % patterns) * pattern_bytes;
    for (std::size_t r = 0; r < rows; ++r) {
      out.insert(out.end(), own + r * row_bytes_4, own + (r + 1) * row_bytes_4);
      out.insert(out.end(), next + r * row_bytes_4, next + (r + 1) * row_bytes_4);
    }
  }
  out.insert(out.end(), mod.begin() + static_cast<std::ptrdiff_t>(header_bytes + patterns * pattern_bytes),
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

struct Folders {
  fs::path root;
  fs::path eight;
  fs::path four;
  fs::path none;
  std::string problem;
};

void write_file(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Folders make_folders() {
  Folders f;
  std::optional<std::vector<uint8_t>> four;
  for (const char* candidate : source_modules) {
    four = read_file(candidate);
    if (four && widen_to_8_channels(*four)) break;
    four.reset();
  }
  if (!four) {
    f.problem = "no 4-channel module of tecnoballz-data or madbomber-data installed";
    return f;
  }
  std::string pattern = (fs::temp_directory_path() / "magazine_benchmark_XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    f.problem = "no temporary folder";
    return f;
  }
  f.root = pattern;
  f.eight = f.root / "8ch";
  f.four = f.root / "4ch";
  f.none = f.root / "none";
  const std::string script(mouse_script);
  for (const fs::path& dir : {f.eight, f.four, f.none}) {
    fs::create_directory(dir);
    write_file(dir / "mouse.txt", std::vector<uint8_t>(script.begin(), script.end()));
  }
  write_file(f.eight / "tormiel.mo4", *widen_to_8_channels(*four));
  write_file(f.four / "tormiel.mo4", *four);
  return f;
}

const Folders& folders() {
  static const Folders f = make_folders();
  return f;
}

// Runs diskmag in `dir`; returns the child's CPU seconds, or a negative
// number when it could not run or did not end normally.
double run_minute(const fs::path& dir, bool card) {
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    std::freopen("/dev/null", "w", stdout);
    std::vector<const char*> argv = {DISKMAG_PROGRAM, "--headless", "--frames", minute_frames,
                                     "--mouse", "mouse.txt"};
    if (!card) argv.push_back("--no-card");
    argv.push_back(nullptr);
    execv(DISKMAG_PROGRAM, const_cast<char* const*>(argv.data()));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) return -1;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void minute(benchmark::State& state, const fs::path Folders::*which, bool card) {
  const Folders& f = folders();
  if (!f.problem.empty()) {
    state.SkipWithError(f.problem.c_str());
    return;
  }
  double total = 0;
  for (auto _ : state) {
    const double cpu = run_minute(f.*which, card);
    if (cpu < 0) {
      state.SkipWithError("diskmag did not run to its end");
      return;
    }
    total += cpu;
    state.SetIterationTime(cpu);
  }
  state.counters["x_realtime"] =
      machine_seconds * static_cast<double>(state.iterations()) / (total > 0 ? total : 1e-9);
}

void BM_MagazineMinute8Channels(benchmark::State& state) { minute(state, &Folders::eight, true); }
void BM_MagazineMinute4Channels(benchmark::State& state) { minute(state, &Folders::four, true); }
void BM_MagazineMinuteNoCard(benchmark::State& state) { minute(state, &Folders::none, false); }

BENCHMARK(BM_MagazineMinute8Channels)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_MagazineMinute4Channels)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_MagazineMinuteNoCard)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!folders().root.empty()) {
    std::error_code ignored;
    fs::remove_all(folders().root, ignored);
  }
  return 0;
}
