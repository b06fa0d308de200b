// Two hours of machine time with the magazine open: a seeded random mouse
// over the arrows, the contents lines and elsewhere, with all three buttons,
// and the magazine's own module playing. Checked as it runs: the page range
// at every retrace, the BIOS clock's rate, memory use after the first minute
// and the music never falling silent once it has begun.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "display/navigation.h"
#include "frame/frame.h"
#include "frame/system_checks.h"
#include "tests/support/program_state.h"
#include "tests/support/test_machine.h"
#include "tests/support/tune_folder.h"

// AddressSanitizer's quarantine keeps freed blocks resident, so the process's
// size there measures the sanitizer; its leak check covers the run instead.
#if defined(__SANITIZE_ADDRESS__)
#define DM_SOAK_QUARANTINE 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DM_SOAK_QUARANTINE 1
#endif
#endif

// The run is one thread: ThreadSanitizer has nothing to find in it and slows
// it most.
#if defined(__SANITIZE_THREAD__)
#define DM_SOAK_SHORT 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define DM_SOAK_SHORT 1
#endif
#endif

namespace {

namespace fs = std::filesystem;

constexpr double retraces_per_second =
    static_cast<double>(machine::dot_clock_hz) / machine::dots_per_frame;
constexpr uint64_t retraces_in(double seconds) {
  return static_cast<uint64_t>(seconds * retraces_per_second);
}

// The player runs the PIT at 1,193,182 / 1193 Hz and passes every 55th
// interrupt on to the BIOS: its clock then ticks 18.1846 times a second
// (0.12 % slower than the BIOS's own 18.2065).
constexpr double expected_bios_ticks_per_second = 1'193'182.0 / 1193.0 / 55.0;

uint64_t resident_bytes() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (f == nullptr) return 0;
  unsigned long size = 0, resident = 0;
  const int got = std::fscanf(f, "%lu %lu", &size, &resident);
  std::fclose(f);
  return got == 2 ? resident * static_cast<uint64_t>(sysconf(_SC_PAGESIZE)) : 0;
}

bool same_arena(const std::vector<machine::ArenaBlock>& a,
                const std::vector<machine::ArenaBlock>& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) {
           return x.segment == y.segment && x.paragraphs == y.paragraphs && x.owner == y.owner;
         });
}

// The loudest sample of every second of the card's output.
class SecondPeaks final : public machine::AudioSink {
 public:
  void write(const int16_t* stereo, uint32_t frames, uint32_t frame_ticks) override {
    for (uint32_t i = 0; i < frames * 2; ++i) {
      peak_ = std::max(peak_, std::abs(static_cast<int>(stereo[i])));
      if (i % 2 == 1 && (ticks_ += frame_ticks) >= machine::ticks_per_second) {
        ticks_ -= machine::ticks_per_second;
        end_second();
      }
    }
  }

  uint64_t seconds = 0;
  int64_t first_sound_second = -1;
  int64_t first_silent_second = -1;  // after the first sound
  uint64_t silent_seconds = 0;
  int quietest_peak = 1 << 16;  // after the first sound

 private:
  // Below this a second counts as silence (the module's quietest second
  // peaks far above it).
  static constexpr int silence_peak = 64;

  void end_second() {
    if (first_sound_second < 0 && peak_ > silence_peak) first_sound_second = seconds;
    if (first_sound_second >= 0) {
      quietest_peak = std::min(quietest_peak, peak_);
      if (peak_ <= silence_peak) {
        ++silent_seconds;
        if (first_silent_second < 0) first_silent_second = seconds;
      }
    }
    ++seconds;
    peak_ = 0;
  }

  uint64_t ticks_ = 0;
  int peak_ = 0;
};

// The random reader: every so often the pointer goes to a field and one
// button is held for a while. The right button (back to the contents, or the
// end of the program on a contents page) is pressed only on an article page
// and held for one retrace, so the next poll never sees it on the contents.
class RandomReader {
 public:
  explicit RandomReader(uint32_t seed) : random_(seed) {}

  void step(machine::Machine& m, uint64_t frame) {
    if (frame < next_frame_) return;
    if (buttons_ != 0) {
      buttons_ = 0;
      m.set_mouse_buttons(0);
      next_frame_ = frame + pick(2, 90);
      return;
    }
    const int field = pick(0, 9);
    int x = 0, y = 0;
    if (field < 3) {  // next arrow
      x = pick(2, 21), y = pick(138, 170);
    } else if (field < 5) {  // previous arrow
      x = pick(2, 21), y = pick(78, 110);
    } else if (field < 8) {  // a contents line
      x = pick(42, 304), y = pick(56, 190);
    } else {  // anywhere
      x = pick(0, 319), y = pick(0, 199);
    }
    m.set_mouse_position(x, y);
    const int button = pick(0, 9);
    const bool on_article = display::page_variables.current_page > 1;
    if (button < 2 && on_article) {
      buttons_ = 2;
      ++right_presses;
      next_frame_ = frame + 1;
    } else {
      buttons_ = button < 7 ? 1 : 4;
      next_frame_ = frame + pick(1, 12);
    }
    m.set_mouse_buttons(buttons_);
  }

  uint64_t right_presses = 0;

 private:
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  std::mt19937 random_;
  uint16_t buttons_ = 0;
  uint64_t next_frame_ = 30;
};

TEST(Soak, TwoHoursOfReadingWithTheMusicPlaying) {
#ifdef DM_SOAK_SHORT
  // Ten minutes of machine time still run every path of the long run.
  const double seconds = 10 * 60;
  std::printf("ThreadSanitizer build: soaking ten minutes of machine time, not two hours\n");
#else
  const double seconds = 2 * 60 * 60;
#endif
  const uint64_t last_frame = retraces_in(seconds);
  const uint64_t minute = retraces_in(60);
  ASSERT_TRUE(fs::is_regular_file(DM_SOAK_MODULE)) << DM_SOAK_MODULE;

  // The program opens its module in the working directory.
  auto folder = std::make_unique<test_support::TuneFolder>("diskmag-soak");
  folder->copy_tune(DM_SOAK_MODULE);

  test_support::reset_program_state();
  test_support::TestMachine pc;
  // A long run records nothing: every record would grow memory.
  pc->set_port_observer(nullptr);
  pc->set_service_observer(nullptr);
  SecondPeaks peaks;
  pc->set_audio_sink(&peaks);
  RandomReader reader(20250415);

  uint64_t bad_polls = 0;
  std::string first_bad;
  uint16_t highest_page = 0;
  uint64_t rss_after_minute = 0, rss_highest = 0;
  std::vector<machine::ArenaBlock> arena_after_minute;
  uint64_t arena_changes = 0;
  uint32_t bios_at_minute = 0;
  uint64_t ms_at_minute = 0;
  pc.on_frame([&](uint64_t frame) {
    const display::PageVariables& p = display::page_variables;
    if (!(p.article_first_page <= p.current_page && p.current_page <= p.article_last_page)) {
      if (bad_polls++ == 0)
        first_bad = "retrace " + std::to_string(frame) + ": " +
                    std::to_string(p.article_first_page) + " <= " + std::to_string(p.current_page) +
                    " <= " + std::to_string(p.article_last_page);
    }
    highest_page = std::max(highest_page, p.current_page);
    reader.step(pc.machine(), frame);
    if (frame == minute) {
      rss_after_minute = resident_bytes();
      arena_after_minute = pc->arena();
      bios_at_minute = pc->bios_ticks();
      ms_at_minute = pc->ms_elapsed();
    } else if (frame > minute && frame % minute == 0) {
      rss_highest = std::max(rss_highest, resident_bytes());
      if (!same_arena(pc->arena(), arena_after_minute)) ++arena_changes;
    }
  });
  pc.switch_off_at_frame(last_frame);

  const auto started = std::chrono::steady_clock::now();
  const auto ended = pc.run(frame::start_up);
  const double cpu_seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  folder.reset();

  EXPECT_FALSE(ended.has_value()) << "the program ended with code " << int(ended.value_or(0))
                                  << "; console: " << pc.console();
  EXPECT_EQ(pc->frames(), last_frame);
  EXPECT_EQ(bad_polls, 0u) << first_bad;
  EXPECT_GT(highest_page, 50u) << "the reader never got far into the issue";
  EXPECT_GT(reader.right_presses, static_cast<uint64_t>(seconds / 100));

  const double machine_seconds = static_cast<double>(pc->ms_elapsed() - ms_at_minute) / 1000.0;
  const double bios_rate = (pc->bios_ticks() - bios_at_minute) / machine_seconds;
  EXPECT_NEAR(bios_rate, expected_bios_ticks_per_second, expected_bios_ticks_per_second * 0.002);

  EXPECT_EQ(arena_changes, 0u);
  // Allocator slack only: a leak of a byte a retrace would be 500 KB.
#ifndef DM_SOAK_QUARANTINE
  EXPECT_LE(rss_highest, rss_after_minute + 256 * 1024)
      << rss_after_minute << " bytes after a minute";
#endif

  EXPECT_GE(peaks.first_sound_second, 0);
  EXPECT_LE(peaks.first_sound_second, 5);
  EXPECT_EQ(peaks.silent_seconds, 0u) << "first silent second: " << peaks.first_silent_second;
  EXPECT_GE(peaks.seconds + 1, static_cast<uint64_t>(seconds));

  std::printf(
      "soaked %.0f s of machine time in %.1f s: %llu retraces, BIOS %.4f ticks/s "
      "(expected %.4f), resident %llu KB after a minute, %llu KB at most later, "
      "quietest second peak %d, right button %llu times, furthest page %u\n",
      machine_seconds + 60, cpu_seconds, static_cast<unsigned long long>(pc->frames()), bios_rate,
      expected_bios_ticks_per_second, static_cast<unsigned long long>(rss_after_minute / 1024),
      static_cast<unsigned long long>(rss_highest / 1024), peaks.quietest_peak,
      static_cast<unsigned long long>(reader.right_presses), highest_page);
}

}  // namespace
