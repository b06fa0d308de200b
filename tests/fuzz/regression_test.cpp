// Every input kept under regressions/<target>/ runs through its fuzz entry
// again (a crash there ends the test binary), and the seeds that are ours
// run too, so that the entries themselves stay sound in the normal build.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/fuzz/fuzz_entries.h"

namespace {

namespace fs = std::filesystem;

using Entry = void (*)(const uint8_t*, size_t);

std::vector<uint8_t> read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<fs::path> files_in(const fs::path& folder) {
  std::vector<fs::path> files;
  if (fs::is_directory(folder)) {
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.is_regular_file() && entry.path().filename() != "README.md")
        files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

void replay_all(const std::vector<fs::path>& files, Entry entry) {
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    const std::vector<uint8_t> bytes = read_bytes(file);
    entry(bytes.data(), bytes.size());
  }
}

struct Target {
  const char* name;
  Entry entry;
};

void module_entry(const uint8_t* data, size_t size) { fuzz::run_module(data, size); }

const Target targets[] = {
    {"module", module_entry},
    {"picture", fuzz::run_picture},
    {"options", fuzz::run_options},
    {"mouse_script", fuzz::run_mouse_script},
    {"text_source", fuzz::run_text_source},
};

class Regressions : public testing::TestWithParam<Target> {};

TEST_P(Regressions, KeptInputsRunClean) {
  const fs::path folder = fs::path(DM_FUZZ_DIR) / "regressions" / GetParam().name;
  replay_all(files_in(folder), GetParam().entry);
}

INSTANTIATE_TEST_SUITE_P(Targets, Regressions, testing::ValuesIn(targets),
                         [](const auto& target_info) {
                           return std::string(target_info.param.name);
                         });

TEST(Seeds, CommittedSeedsRunClean) {
  replay_all(files_in(fs::path(DM_FUZZ_DIR) / "seeds" / "options"), fuzz::run_options);
  replay_all(files_in(fs::path(DM_FUZZ_DIR) / "seeds" / "mouse_script"), fuzz::run_mouse_script);
}

// Empty and one-byte inputs reach every entry's shortest path.
TEST(Seeds, TinyInputsRunClean) {
  const uint8_t byte = 0;
  for (const Target& target : targets) {
    SCOPED_TRACE(target.name);
    target.entry(&byte, 0);
    target.entry(&byte, 1);
  }
}

}  // namespace
