// Machine time: rendering the card's frames, the millisecond grid of the
// timer, the card's ports, switching off, and the lock between threads.
#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/interrupts.h"
#include "platform/ports.h"
#include "tests/support/test_machine.h"

namespace {

using test_support::TestMachine;

// Without a card the machine renders silence, with frames of silent_frame_ticks.
machine::MachineConfig no_card() {
  machine::MachineConfig config;
  config.card_present = false;
  return config;
}

void program_pit(uint16_t divisor) {
  platform::port_out8(0x43, 0x36);
  platform::port_out8(0x40, static_cast<uint8_t>(divisor));
  platform::port_out8(0x40, static_cast<uint8_t>(divisor >> 8));
}

// A card that logs what reaches it and renders a frame counter.
class LoggingCard : public machine::SoundCard {
 public:
  // One access as the card saw it. frames_before is the number of frames rendered by then, which
  // places the access in machine time.
  struct Event {
    bool write;
    uint16_t offset;
    uint16_t value;
    int width;
    uint64_t frames_before;
  };
  // Reads answer a fixed value that a test can recognise, and are logged with value 0.
  uint8_t read8(uint16_t offset) override {
    log.push_back({false, offset, 0, 8, frames});
    return 0x42;
  }
  void write8(uint16_t offset, uint8_t value) override {
    log.push_back({true, offset, value, 8, frames});
  }
  uint16_t read16(uint16_t offset) override {
    log.push_back({false, offset, 0, 16, frames});
    return 0x1234;
  }
  void write16(uint16_t offset, uint16_t value) override {
    log.push_back({true, offset, value, 16, frames});
  }
  uint32_t frame_ticks() const override { return ticks; }
  // Both channels of frame n carry n, cut to 16 bits, so a lost, repeated or swapped frame shows
  // in the samples.
  void render(int16_t* stereo, uint32_t count) override {
    for (uint32_t i = 0; i < count; ++i) {
      stereo[2 * i] = stereo[2 * i + 1] = static_cast<int16_t>(frames++);
    }
  }
  std::vector<Event> log;
  uint64_t frames = 0;
  // 49,392,000 / 1,600 gives 30,870 frames a second, a rate that does not divide evenly into
  // milliseconds.
  uint32_t ticks = 1600;
};

// Checks the numbering that LoggingCard renders: the left sample of each frame must equal the
// count of frames received before it. Once ordered is false it stays so.
class CountingSink : public machine::AudioSink {
 public:
  void write(const int16_t* stereo, uint32_t count, uint32_t ticks) override {
    for (uint32_t i = 0; i < count; ++i) {
      if (stereo[2 * i] != static_cast<int16_t>(frames + i)) ordered = false;
    }
    frames += count;
    total_ticks += static_cast<uint64_t>(count) * ticks;
  }
  uint64_t frames = 0;
  uint64_t total_ticks = 0;
  bool ordered = true;
};

TEST(Time, SilentStreamWithoutACard) {
  TestMachine pc(no_card());
  EXPECT_EQ(pc->frame_ticks(), machine::silent_frame_ticks);
  // Filled with 7, so that the zeros checked below must have been written by the render.
  std::vector<int16_t> out(2 * 441, 7);
  pc->render_audio(out.data(), 441);  // 10 ms at 44,100 Hz
  // 441 x 1,120 is 493,920 ticks, and at 49,392 ticks a millisecond that is exactly 10 ms.
  EXPECT_EQ(pc->now_ticks(), 441u * 1120);
  EXPECT_EQ(pc->ms_elapsed(), 10u);
  for (int16_t sample : out) ASSERT_EQ(sample, 0);
  EXPECT_EQ(platform::port_in8(0x220), 0xFF);  // nothing at 0x220
}

TEST(Time, TheGf1IsPluggedInWhenTheCardIsPresent) {
  TestMachine pc;
  ASSERT_NE(pc->card(), nullptr);
  EXPECT_EQ(pc->frame_ticks(), 80u * 14);  // its power-up voice count
}

TEST(Time, AdvanceSendsEveryFrameToTheSinkInOrder) {
  TestMachine pc;
  pc->plug_card(std::make_unique<LoggingCard>());
  CountingSink sink;
  pc->set_audio_sink(&sink);
  // Nobody asks for audio here: moving the time forward is what renders the frames and hands them
  // to the sink.
  pc->advance_to(machine::ticks_per_second);
  EXPECT_EQ(sink.frames, 30870u);  // 1 s at 49,392,000 / 1,600
  EXPECT_EQ(sink.total_ticks, pc->now_ticks());
  EXPECT_TRUE(sink.ordered);
  EXPECT_EQ(pc->ms_elapsed(), 1000u);
}

TEST(Time, CardPortsReachTheCardRelativeToItsBase) {
  TestMachine pc;
  auto card = std::make_unique<LoggingCard>();
  // Taken before the pointer is moved away. The card object itself stays where it is, so the
  // reference holds while the card is plugged in.
  LoggingCard& log = *card;
  pc->plug_card(std::move(card));
  platform::port_out8(0x220, 0x01);
  platform::port_out8(0x322, 3);
  platform::port_out16(0x324, 0xABCD);
  EXPECT_EQ(platform::port_in8(0x32F), 0x42);
  EXPECT_EQ(platform::port_in16(0x324), 0x1234);
  EXPECT_EQ(platform::port_in8(0x230), 0xFF);  // outside the card
  // Two byte writes, a word write and two reads. The read of 0x230 left no entry.
  ASSERT_EQ(log.log.size(), 5u);
  EXPECT_EQ(log.log[0].offset, 0x000);
  // Offsets count from 0x220: 0x322 - 0x220 = 0x102.
  EXPECT_EQ(log.log[1].offset, 0x102);
  EXPECT_EQ(log.log[2].offset, 0x104);
  EXPECT_EQ(log.log[2].width, 16);
  EXPECT_EQ(log.log[2].value, 0xABCD);
  EXPECT_EQ(log.log[3].offset, 0x10F);
  EXPECT_EQ(log.log[4].width, 16);
}

// Does not own the card, so it is good only while the machine of the test below lives.
LoggingCard* handler_card = nullptr;

TEST(Time, HandlerWritesTakeEffectAtTheMillisecondBoundary) {
  TestMachine pc;
  auto card = std::make_unique<LoggingCard>();
  handler_card = card.get();
  pc->plug_card(std::move(card));
  platform::write_vector(8, platform::handler_address([] {
                           platform::port_out8(0x20, 0x20);
                           platform::port_out8(0x322, 0);
                         }));
  program_pit(1193);
  std::vector<int16_t> out(2 * 200);
  // 200 x 1,600 is 320,000 ticks, or 6.48 ms, so six millisecond boundaries fall inside this one
  // render.
  pc->render_audio(out.data(), 200);  // 6.5 ms of 1,600-tick frames
  std::vector<uint64_t> at;
  for (const auto& e : handler_card->log) {
    if (e.write && e.offset == 0x102) at.push_back(e.frames_before);
  }
  // Boundary k lies in frame ceil(k x 49,392 / 1,600) - 1; the write comes
  // after that frame and before the next.
  ASSERT_EQ(at.size(), 6u);
  for (std::size_t k = 1; k <= at.size(); ++k) {
    // Adding 1,599 rounds the division up. For k = 1, 49,392 / 1,600 is 30.87, so 31 frames come
    // before the write; for k = 2 it is 62.
    EXPECT_EQ(at[k - 1], (k * 49392 + 1599) / 1600) << k;
  }
}

TEST(Time, SwitchingOffEndsTheProgramAtItsNextWait) {
  TestMachine pc;
  pc.switch_off_at_frame(5);
  // The loop has no exit of its own. The retrace poll lets time pass until frame 5 switches the
  // machine off, and run then returns without an exit code.
  const auto code = pc.run([] {
    while (true) platform::port_in8(0x3DA);
  });
  EXPECT_FALSE(code.has_value());
  EXPECT_TRUE(pc.switched_off());
  EXPECT_EQ(pc->frames(), 5u);
}

TEST(TimeDeathTest, SpinningWithoutTimePassingAborts) {
  machine::MachineConfig config;
  config.spin_limit = 1000;
  // The machine is built inside the statement, so it exists only in the child process of the death
  // test. Port 0x21, unlike the retrace status, passes no time when polled, so the spin limit is
  // reached.
  EXPECT_DEATH(
      {
        TestMachine pc(config);
        while (true) platform::port_in8(0x21);
      },
      "spin without yield");
}

// Atomic, because the handler runs on the audio thread while the test's thread reads the count.
std::atomic<int> threaded_calls{0};

// True once the thread `tid` (0 until it has started) of this process is
// asleep; false when it is not within a minute.
bool sleeps_soon(const std::atomic<pid_t>& tid) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (std::chrono::steady_clock::now() < deadline) {
    if (tid != 0) {
      std::ifstream stat("/proc/self/task/" + std::to_string(tid.load()) + "/stat");
      std::string line;
      std::getline(stat, line);
      // pid (name) state ...: the state follows the name's last ')'.
      const size_t name_end = line.rfind(')');
      // The name may contain ')' itself, which is why the last one is sought; the state letter
      // stands two characters on. An empty line, as from a file that could not be read, counts as
      // not asleep and is tried again.
      if (name_end != std::string::npos && name_end + 2 < line.size() && line[name_end + 2] == 'S')
        return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

TEST(Threads, AnAudioThreadWaitsForTheProgramsSti) {
  TestMachine pc(no_card());
  threaded_calls = 0;
  platform::write_vector(8, platform::handler_address([] {
                           ++threaded_calls;
                           platform::port_out8(0x20, 0x20);
                         }));
  program_pit(1193);
  // Must come before the thread starts: the program then holds the lock that the render needs.
  platform::disable_interrupts();
  std::atomic<pid_t> audio_thread{0};
  std::thread audio([&pc, &audio_thread] {
    std::vector<int16_t> out(2 * 441);
    // Published just before the render, so the poll does not mistake a sleep during the thread's
    // start for the wait on the lock.
    audio_thread = static_cast<pid_t>(syscall(SYS_gettid));
    pc->render_audio(out.data(), 441);
  });
  // Until the audio thread sleeps: it waits for the lock.
  EXPECT_TRUE(sleeps_soon(audio_thread));
  EXPECT_EQ(threaded_calls.load(), 0);
  EXPECT_EQ(pc->ms_elapsed(), 0u);  // the render waits for the lock too
  platform::enable_interrupts();
  audio.join();
  // The join makes the count final: 10 ms at divisor 1193 give 10 calls.
  EXPECT_EQ(threaded_calls.load(), 10);
  // Port accesses of the program interleave with the audio thread safely.
  std::thread more([&pc] {
    std::vector<int16_t> out(2 * 441);
    for (int i = 0; i < 10; ++i) pc->render_audio(out.data(), 441);
  });
  // Each write competes with the renders for the lock. The 100 ms rendered meanwhile must lose no
  // interrupt: 10 + 100 = 110.
  for (int i = 0; i < 10000; ++i) platform::port_out8(0x3C9, 0);
  more.join();
  EXPECT_EQ(threaded_calls.load(), 110);
}

}  // namespace
