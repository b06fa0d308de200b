// A fresh TestMachine per test for the player's tests, with port traffic and
// DOS calls recorded only while a test asks for them (a module upload makes
// millions of port writes), a scratch folder as the current directory (the
// machine's files are read from there) and read-back of card memory through
// the card's own ports.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/far_ptr.h"
#include "platform/machine/machine.h"
#include "tests/support/test_machine.h"

namespace player_test {

struct Access {
  bool output = false;
  uint16_t port = 0;
  uint16_t value = 0;
  uint8_t width = 8;
  bool operator==(const Access&) const = default;
};
void PrintTo(const Access& access, std::ostream* out);

// An access with the number of the timer interrupt it was made in, counted
// from mark_interrupts() (0: before the first).
struct TimedAccess {
  uint64_t interrupt = 0;
  Access access;
};

// A DOS read (3Fh) as the machine saw it.
struct FileRead {
  uint16_t count = 0;
  uint16_t segment = 0;
  uint16_t offset = 0;
  bool operator==(const FileRead&) const = default;
};
void PrintTo(const FileRead& read, std::ostream* out);

// Expected port traffic, in the card's terms.
struct Traffic {
  std::vector<Access> accesses;
  Traffic& out8(uint16_t port, uint8_t value);
  Traffic& out16(uint16_t port, uint16_t value);
  Traffic& in8(uint16_t port);
  Traffic& select(uint8_t voice);                 // 0x322
  Traffic& write8(uint8_t reg, uint8_t value);    // 0x323, 0x325
  Traffic& write16(uint8_t reg, uint16_t value);  // 0x323, 0x324 (16-bit)
  Traffic& read8(uint8_t reg);                    // 0x323, in 0x325
  Traffic& delay();                               // six reads of 0x220
};

// Reads keep their port and width; their values (the card's) become 0.
std::vector<Access> without_read_values(std::vector<Access> accesses);

class PlayerFixture : public testing::Test {
 protected:
  PlayerFixture();
  ~PlayerFixture() override;

  machine::Machine& machine() { return pc_.machine(); }

  // Port traffic from now on (earlier records are dropped).
  void start_recording();
  void stop_port_recording();
  std::vector<Access> recorded() const;
  std::vector<TimedAccess> recorded_timed() const;
  // The last `count` recorded accesses to the card's ports.
  std::vector<Access> card_traffic_tail(size_t count) const;

  // DOS calls from now on.
  void start_service_recording();
  std::vector<uint16_t> allocations() const;  // 48h: paragraphs asked for
  std::vector<FileRead> file_reads() const;

  void write_file(const std::string& name, const std::vector<uint8_t>& bytes);

  std::vector<uint8_t> memory_bytes(platform::FarPtr base, uint32_t offset, uint32_t count);
  // Card memory read back through registers 0x43/0x44 and port 0x327 (not
  // recorded).
  std::vector<uint8_t> card_bytes(uint32_t address, uint32_t count);

  // Grows the program's block so that only `paragraphs` stay free.
  void leave_free_paragraphs(uint16_t paragraphs);
  // Sizes of the program's blocks that it did not have at the start.
  std::vector<uint16_t> module_blocks() const;
  uint16_t open_files() const { return machine_->open_files(); }

  void advance_ms(uint32_t ms) { machine_->advance_ms(ms); }
  void mark_interrupts() { interrupt_mark_ = machine_->timer_interrupts(); }
  uint64_t interrupts_since_start() const { return machine_->timer_interrupts() - interrupt_mark_; }
  uint32_t bios_ticks() const { return machine_->bios_ticks(); }
  uint32_t pit_divisor() const { return machine_->pit_divisor(); }

 private:
  test_support::TestMachine pc_;
  machine::Machine* machine_ = &pc_.machine();
  std::filesystem::path previous_directory_;
  std::filesystem::path directory_;
  bool recording_ = false;
  bool recording_services_ = false;
  uint64_t interrupt_mark_ = 0;
  std::vector<machine::PortAccess> accesses_;
  std::vector<machine::ServiceCall> services_;
  std::vector<machine::ArenaBlock> blocks_at_start_;
};

}  // namespace player_test
