/*
 * Gives each test a reset machine and an empty scratch folder, and turns what the machine observes
 * into values that tests can compare. Two observers stay installed for the whole test and store
 * port accesses and DOS calls while their flags are set; the query methods then filter those
 * stored lists. Traffic builds the expected side of such a comparison. Memory checks work against
 * a snapshot of the memory blocks taken in the constructor, after the program's own block has been
 * resized.
 */
#include "tests/player/player_fixture.h"

#include <unistd.h>

#include <fstream>

#include "platform/dos.h"
#include "platform/ports.h"
#include "player/module_data.h"
#include "player/player_state.h"
#include "tests/support/program_state.h"

namespace player_test {

namespace {

constexpr uint16_t own_block_paragraphs = 0x2000;  // as the program frame leaves it

// The card answers in two groups of sixteen ports, 0x100 apart.
bool card_port(uint16_t port) {
  return (port >= 0x220 && port <= 0x22F) || (port >= 0x320 && port <= 0x32F);
}

Access access_of(const machine::PortAccess& a) {
  return Access{a.output, a.port, a.value, a.width};
}

}  // namespace

// GoogleTest finds this overload by the argument's type and uses it in failure messages.
void PrintTo(const Access& a, std::ostream* out) {
  *out << (a.output ? "out" : "in") << (a.width == 16 ? "16 " : "8 ") << std::hex << "0x" << a.port
       << " = 0x" << a.value << std::dec;
}

void PrintTo(const FileRead& r, std::ostream* out) {
  *out << "read " << r.count << " to " << std::hex << r.segment << ":" << r.offset << std::dec;
}

Traffic& Traffic::out8(uint16_t port, uint8_t value) {
  accesses.push_back({true, port, value, 8});
  return *this;
}
Traffic& Traffic::out16(uint16_t port, uint16_t value) {
  accesses.push_back({true, port, value, 16});
  return *this;
}
Traffic& Traffic::in8(uint16_t port) {
  // The value stays 0, which matches recorded traffic once it has gone through
  // without_read_values().
  accesses.push_back({false, port, 0, 8});
  return *this;
}
Traffic& Traffic::select(uint8_t voice) { return out8(0x322, voice); }
// An 8-bit register value goes to 0x325, while write16() sends a whole word to 0x324.
Traffic& Traffic::write8(uint8_t reg, uint8_t value) { return out8(0x323, reg).out8(0x325, value); }
Traffic& Traffic::write16(uint8_t reg, uint16_t value) {
  return out8(0x323, reg).out16(0x324, value);
}
Traffic& Traffic::read8(uint8_t reg) { return out8(0x323, reg).in8(0x325); }
Traffic& Traffic::delay() {
  for (int i = 0; i < 6; ++i) in8(0x220);
  return *this;
}

std::vector<Access> without_read_values(std::vector<Access> accesses) {
  for (Access& a : accesses) {
    if (!a.output) a.value = 0;
  }
  return accesses;
}

PlayerFixture::PlayerFixture() {
  test_support::reset_program_state();
  platform::dos::resize_memory(platform::dos::own_block(), own_block_paragraphs);
  // Has to follow the resize, so that the snapshot shows the blocks as the loader will find them.
  blocks_at_start_ = machine_->arena();

  previous_directory_ = std::filesystem::current_path();
  directory_ =
      std::filesystem::temp_directory_path() / ("player_tests_" + std::to_string(::getpid()));
  // The process number keeps test programs that run side by side apart. A folder left under the
  // same number is cleared first.
  std::filesystem::remove_all(directory_);
  std::filesystem::create_directories(directory_);
  std::filesystem::current_path(directory_);

  // In place of the TestMachine's own records, which keep every access.
  machine_->set_port_observer([this](const machine::PortAccess& access) {
    if (recording_) accesses_.push_back(access);
  });
  machine_->set_service_observer([this](const machine::ServiceCall& call) {
    if (recording_services_) services_.push_back(call);
  });
}

PlayerFixture::~PlayerFixture() {
  // Leaves the folder before removing it. The error code overload keeps a failed removal from
  // throwing out of the destructor.
  std::filesystem::current_path(previous_directory_);
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
}

void PlayerFixture::start_recording() {
  accesses_.clear();
  recording_ = true;
}

// Keeps what was recorded so far, unlike start_recording(), which drops it.
void PlayerFixture::stop_port_recording() { recording_ = false; }

std::vector<Access> PlayerFixture::recorded() const {
  std::vector<Access> out;
  for (const machine::PortAccess& a : accesses_) out.push_back(access_of(a));
  return out;
}

std::vector<TimedAccess> PlayerFixture::recorded_timed() const {
  std::vector<TimedAccess> out;
  for (const machine::PortAccess& a : accesses_) {
    // The difference is unsigned, so mark_interrupts() must not come after the first recorded
    // access.
    out.push_back({a.timer_interrupts - interrupt_mark_, access_of(a)});
  }
  return out;
}

std::vector<Access> PlayerFixture::card_traffic_tail(size_t count) const {
  std::vector<Access> card;
  for (const machine::PortAccess& a : accesses_) {
    // Filtering comes before the cut, so timer or other port traffic does not use up the count.
    // With fewer card accesses than asked for, the result is simply shorter.
    if (card_port(a.port)) card.push_back(access_of(a));
  }
  if (card.size() > count)
    card.erase(card.begin(), card.end() - static_cast<std::ptrdiff_t>(count));
  return card;
}

void PlayerFixture::start_service_recording() {
  services_.clear();
  recording_services_ = true;
}

std::vector<uint16_t> PlayerFixture::allocations() const {
  std::vector<uint16_t> out;
  for (const machine::ServiceCall& call : services_) {
    // The high byte of AX is the DOS function number, and BX holds the paragraphs requested.
    if (call.interrupt == 0x21 && (call.ax >> 8) == 0x48) out.push_back(call.bx);
  }
  return out;
}

std::vector<FileRead> PlayerFixture::file_reads() const {
  std::vector<FileRead> out;
  for (const machine::ServiceCall& call : services_) {
    if (call.interrupt == 0x21 && (call.ax >> 8) == 0x3F) {
      out.push_back({call.cx, call.segment, call.dx});
    }
  }
  return out;
}

void PlayerFixture::write_file(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::ofstream out(directory_ / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> PlayerFixture::memory_bytes(platform::FarPtr base, uint32_t offset,
                                                 uint32_t count) {
  const std::span<uint8_t> memory = machine_->memory();
  // Adds the offset to the linear address, so a range may run past 64 KB without wrapping in its
  // segment.
  const size_t start = platform::linear_address(base) + offset;
  return {memory.begin() + static_cast<std::ptrdiff_t>(start),
          memory.begin() + static_cast<std::ptrdiff_t>(start + count)};
}

std::vector<uint8_t> PlayerFixture::card_bytes(uint32_t address, uint32_t count) {
  // The reads use the same ports that tests record, so recording pauses here and afterwards
  // returns to its earlier state.
  const bool was_recording = recording_;
  recording_ = false;
  std::vector<uint8_t> out;
  out.reserve(count);
  for (uint32_t k = 0; k < count; ++k) {
    const uint32_t a = address + k;
    platform::port_out8(0x323, 0x43);
    // The low 16 address bits go to register 0x43 and the rest to 0x44. Address 983,025 is
    // 0xEFFF1, sent as 0xFFF1 and 0x0E.
    platform::port_out16(0x324, static_cast<uint16_t>(a & 0xFFFF));
    platform::port_out8(0x323, 0x44);
    platform::port_out8(0x325, static_cast<uint8_t>(a >> 16));
    out.push_back(platform::port_in8(0x327));
  }
  recording_ = was_recording;
  return out;
}

void PlayerFixture::leave_free_paragraphs(uint16_t paragraphs) {
  const uint16_t own = platform::dos::own_block();
  // Asks for more than can exist, so that the call fails and reports the largest possible size.
  const platform::dos::MemoryResult largest = platform::dos::resize_memory(own, 0xFFFF);
  // The extra paragraph is for the header DOS puts before the free block. With 0x9000 available
  // and 0x0800 to leave, the program takes 0x87FF.
  const uint16_t size = static_cast<uint16_t>(largest.largest_paragraphs - paragraphs - 1);
  ASSERT_TRUE(platform::dos::resize_memory(own, size).ok);
}

std::vector<uint16_t> PlayerFixture::module_blocks() const {
  std::vector<uint16_t> sizes;
  for (const machine::ArenaBlock& block : machine_->arena()) {
    bool at_start = false;
    for (const machine::ArenaBlock& before : blocks_at_start_) {
      // A segment that was free at the start does not count as known, because the loader's new
      // block may begin exactly there.
      at_start = at_start || (before.segment == block.segment && before.owner != 0);
    }
    if (block.owner != 0 && !at_start) sizes.push_back(block.paragraphs);
  }
  return sizes;
}

}  // namespace player_test
