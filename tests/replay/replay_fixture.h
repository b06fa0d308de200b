// A small song in memory for the replay's tests: pattern memory allocated as
// the loader would (a DOS block reached through far pointers), sample records
// written straight into the module, and ticks run as the timer interrupt runs
// them (row or tick step, then the fade and update steps on the card).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/machine/machine.h"
#include "player/module_data.h"
#include "player/player_state.h"

namespace replay_test {

// Periods of finetune 0 used throughout.
inline constexpr uint16_t c2 = 428;
inline constexpr uint16_t e2 = 339;
inline constexpr uint16_t g2 = 285;

struct SampleRecord {
  uint32_t dram_address = 0;
  uint16_t length = 2000;
  uint16_t volume = 40;
  uint16_t finetune = 0;
  uint16_t loop_start = 0;
  uint16_t loop_length = 0;
};

// The fields in which two channel records differ, by name; empty when equal.
std::string differences(const player::ChannelState& expected, const player::ChannelState& actual);

class ReplayTest : public ::testing::Test {
 protected:
  ReplayTest();
  ~ReplayTest() override;

  // Pattern memory for `patterns` patterns at `channels` channels; orders
  // 0, 1, 2, ... up to the pattern count, song length = pattern count,
  // restart position 127.
  void make_song(uint16_t channels, uint16_t patterns);
  void set_orders(std::vector<uint8_t> orders, uint8_t restart_position);
  void set_sample(uint16_t number, const SampleRecord& record);
  void set_cell(uint16_t pattern, uint16_t row, uint16_t channel, uint16_t sample, uint16_t period,
                uint8_t effect = 0, uint8_t param = 0);

  // The tick step alone (memory only): run_tick.
  void step();
  // The card work that follows a tick: the fade and the update step.
  void finish_tick();
  // Both.
  void tick();
  void ticks(int count);

  // The pattern and row the last row step read.
  uint16_t played_pattern() const;
  uint16_t played_row() const;

  player::ChannelState& channel(uint16_t c) { return player::player_state.channels[c]; }
  machine::Machine& pc();

 private:
  struct Machine;
  std::unique_ptr<Machine> machine_;
  uint16_t channels_ = 4;
};

}  // namespace replay_test
