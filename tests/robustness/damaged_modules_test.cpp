// Damaged modules made from the magazine's own built tune and from the real
// ones of Debian's game data packages, each under the magazine's file name:
// the magazine starts, plays it for a minute of machine time while the mouse
// reads pages, and ends on the right button with exit code 0. Run under ASan
// and UBSan, a case that reaches outside the loader's tables and buffers
// ends the binary. The game modules' cases are skipped when the packages are
// not installed; the built tune's always run.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "content/content.h"
#include "display/navigation.h"
#include "frame/frame.h"
#include "frame/system_checks.h"
#include "player/module_data.h"
#include "tests/robustness/damaged_modules.h"
#include "tests/support/debian_modules.h"
#include "tests/support/program_state.h"
#include "tests/support/test_machine.h"
#include "tests/support/tune_folder.h"

namespace robustness_test {
namespace {

namespace fs = std::filesystem;

Bytes read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool is_protracker(const Bytes& b) {
  const player::ModuleSignature* signature = test_support::known_signature(b);
  return signature != nullptr && signature->channel_count == 4;
}

// The installed four-channel modules, smallest first.
std::vector<Bytes> real_modules() {
  std::vector<Bytes> found;
  for (const fs::path& path : test_support::debian_modules()) {
    Bytes bytes = read_bytes(path);
    if (is_protracker(bytes)) found.push_back(std::move(bytes));
  }
  std::sort(found.begin(), found.end(),
            [](const Bytes& a, const Bytes& b) { return a.size() < b.size(); });
  return found;
}

// About a minute of retraces at 70 Hz.
constexpr uint64_t minute_frames = 4200;

struct Session {
  std::optional<uint8_t> exit_code;
  std::set<uint16_t> pages_seen;
  uint64_t frames = 0;
  bool loaded = false;  // the module was in place when the pages showed
};

// The mouse's height on the first contents page's line that opens an
// article of more than one page.
uint16_t article_line_y() {
  for (uint16_t entry = 0; entry < 17; ++entry) {
    const content::ContentsLink& link = content::contents_links[entry];
    if (link.first_page != 0 && link.last_page > link.first_page)
      return static_cast<uint16_t>(51 + 8 * entry + 5);
  }
  ADD_FAILURE() << "no article of two pages on the first contents page";
  return 60;
}

// The magazine on a fresh machine with the module in its folder. The mouse
// opens an article from the contents, turns its pages forward and
// back for a minute, returns to the contents and ends the run.
Session run_magazine(const Bytes& module) {
  test_support::TuneFolder folder("robustness");
  folder.write_tune(module);
  test_support::reset_program_state();
  test_support::TestMachine pc;
  pc.record_ports(false);
  Session session;
  pc.on_frame([&](uint64_t frame) {
    session.frames = frame;
    if (frame == 10) {
      session.loaded = player::module.module_error == player::ModuleError::ok &&
                       player::module.pattern_memory_allocated;
    }
    session.pages_seen.insert(display::page_variables.current_page);
    const uint64_t step = frame % 200;
    if (frame < minute_frames) {
      if (frame == 50) {
        pc->set_mouse_position(100, article_line_y());
        pc->set_mouse_buttons(1);
      } else if (frame > 50 && step == 100) {
        pc->set_mouse_position(10, (frame / 200) % 2 == 0 ? 150 : 90);  // next / previous arrow
        pc->set_mouse_buttons(1);
      } else {
        pc->set_mouse_buttons(0);
      }
    } else if (frame == minute_frames || frame == minute_frames + 20) {
      pc->set_mouse_buttons(2);  // back to the contents, then the end
    } else {
      pc->set_mouse_buttons(0);
    }
  });
  pc.switch_off_at_frame(minute_frames + 100);
  session.exit_code = pc.run(frame::start_up);
  return session;
}

Session expect_magazine_works(const Bytes& module) {
  const Session session = run_magazine(module);
  EXPECT_EQ(session.exit_code, std::optional<uint8_t>{0}) << "ended at frame " << session.frames;
  EXPECT_GE(session.frames, minute_frames);
  // The contents and at least two pages of the article were shown.
  EXPECT_TRUE(session.pages_seen.count(0));
  EXPECT_GE(std::count_if(session.pages_seen.begin(), session.pages_seen.end(),
                          [](uint16_t p) { return p > 1; }),
            2);
  return session;
}

// Where the undamaged modules come from.
enum class Source { built_tune, game_data };

std::string source_name(const testing::TestParamInfo<Source>& info) {
  return info.param == Source::built_tune ? "BuiltTune" : "GameData";
}

class DamagedModules : public testing::TestWithParam<Source> {
 protected:
  void SetUp() override {
    if (GetParam() == Source::built_tune) {
      modules_ = {read_bytes(DM_MUSIC_MODULE)};
      ASSERT_TRUE(is_protracker(modules_.front())) << DM_MUSIC_MODULE;
      return;
    }
    modules_ = real_modules();
    if (modules_.empty()) GTEST_SKIP() << test_support::debian_modules_missing;
  }
  // The smallest module with at least two patterns and two samples.
  const Bytes& base() const {
    for (const Bytes& m : modules_) {
      const ModuleLayout layout = layout_of(m);
      if (layout.pattern_count >= 2 && layout.sample_starts.size() >= 2) return m;
    }
    return modules_.front();
  }
  void play_all(const std::vector<DamagedModule>& cases) {
    for (const DamagedModule& damaged : cases) {
      SCOPED_TRACE(damaged.name);
      const Session session = expect_magazine_works(damaged.bytes);
      if (damaged.load != Load::any) {
        EXPECT_EQ(session.loaded, damaged.load == Load::loads);
      }
    }
  }
  std::vector<Bytes> modules_;
};

TEST_P(DamagedModules, TheUndamagedModulePlaysThrough) {
  EXPECT_TRUE(expect_magazine_works(base()).loaded);
}

TEST_P(DamagedModules, CutAtEverySectionBoundary) { play_all(cuts(base())); }

TEST_P(DamagedModules, RandomBitFlips) {
  play_all(bit_flips(base(), 4, 40, 1995));
  if (modules_.size() > 1) play_all(bit_flips(modules_.back(), 2, 40, 13));
}

TEST_P(DamagedModules, DamagedFieldsAndCells) { play_all(field_damage(base())); }

INSTANTIATE_TEST_SUITE_P(Sources, DamagedModules,
                         testing::Values(Source::built_tune, Source::game_data), source_name);

// An Extended Module under a ".mod" name: no signature the loader knows.
TEST(NotAModule, AnExtendedModuleUnderTheMagazinesName) {
  const fs::path path = test_support::tecnoballz_modules / "area1-game2.mod";
  if (!fs::exists(path)) GTEST_SKIP() << path.filename() << " is not installed";
  expect_magazine_works(read_bytes(path));
}

}  // namespace
}  // namespace robustness_test
