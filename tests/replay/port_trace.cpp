/*
 * Turns port accesses into text lines and builds the lines a test expects in the same form.
 * Recorded and expected traffic both go through line(), so they can be compared as plain strings.
 * Traffic appends in call order and returns itself for chaining. CardRecorder fills its list from
 * the machine's port observer until it is destroyed, so the machine must outlive it.
 */
#include "tests/replay/port_trace.h"

#include <cstdio>

namespace replay_test {

namespace {

constexpr uint16_t card_port(player::Gf1Port port) {
  return static_cast<uint16_t>(player::gus_base_port + static_cast<uint16_t>(port));
}

std::string line(bool output, uint16_t port, uint16_t value, uint8_t width) {
  char text[32];
  if (output) {
    std::snprintf(text, sizeof text, "out%u %03x %02x", unsigned{width}, unsigned{port},
                  unsigned{value});
  } else {
    // Reads carry no value, so they match on port and width alone; the 0 passed by read16() and
    // delay() is never printed.
    std::snprintf(text, sizeof text, "in%u %03x", unsigned{width}, unsigned{port});
  }
  return text;
}

bool is_card_port(uint16_t port) { return port >= 0x220 && port < 0x330; }

}  // namespace

std::string describe(const machine::PortAccess& access) {
  return line(access.output, access.port, access.value, access.width);
}

Traffic& Traffic::select(uint8_t voice) {
  lines_.push_back(line(true, card_port(player::Gf1Port::voice_select), voice, 8));
  return *this;
}

// The register is selected before its data is written; 8-bit data goes to the high data port,
// 16-bit data to the low one.
Traffic& Traffic::write8(player::Gf1Register r, uint8_t value) {
  lines_.push_back(
      line(true, card_port(player::Gf1Port::register_select), static_cast<uint8_t>(r), 8));
  lines_.push_back(line(true, card_port(player::Gf1Port::data_high), value, 8));
  return *this;
}

Traffic& Traffic::write16(player::Gf1Register r, uint16_t value) {
  lines_.push_back(
      line(true, card_port(player::Gf1Port::register_select), static_cast<uint8_t>(r), 8));
  lines_.push_back(line(true, card_port(player::Gf1Port::data_low), value, 16));
  return *this;
}

Traffic& Traffic::read16(player::Gf1Register r) {
  lines_.push_back(
      line(true, card_port(player::Gf1Port::register_select), static_cast<uint8_t>(r), 8));
  lines_.push_back(line(false, card_port(player::Gf1Port::data_low), 0, 16));
  return *this;
}

Traffic& Traffic::delay() {
  for (int i = 0; i < 6; ++i) {
    lines_.push_back(line(false, card_port(player::Gf1Port::mix_control), 0, 8));
  }
  return *this;
}

// Bits 19 to 7 go to the high register and the low seven bits to the top of the low one: 0x12345
// gives 0x246 and 0x8A00.
Traffic& Traffic::address(player::Gf1Register high, player::Gf1Register low, uint32_t address) {
  write16(high, static_cast<uint16_t>((address & 0xFFFFF) >> 7));
  return write16(low, static_cast<uint16_t>((address & 0x7F) << 9));
}

// The ramp is stopped first, and its start is never above its end; a fall is shown by 0x40 in the
// control value. Equal values take the falling branch.
Traffic& Traffic::ramp(uint16_t from, uint16_t to) {
  write8(player::Gf1Register::ramp_control, 0x03);
  if (from < to) {
    write16(player::Gf1Register::ramp_start, from);
    write16(player::Gf1Register::ramp_end, to);
    return write8(player::Gf1Register::ramp_control, 0x00);
  }
  write16(player::Gf1Register::ramp_start, to);
  write16(player::Gf1Register::ramp_end, from);
  return write8(player::Gf1Register::ramp_control, 0x40);
}

CardRecorder::CardRecorder(machine::Machine& pc) : pc_(pc) {
  pc_.set_port_observer([this](const machine::PortAccess& access) {
    if (is_card_port(access.port)) {
      lines_.push_back(describe(access));
    }
  });
}

// The observer holds `this`, so it must be removed before the recorder goes.
CardRecorder::~CardRecorder() { pc_.set_port_observer(nullptr); }

std::vector<std::string> CardRecorder::take() {
  std::vector<std::string> taken;
  taken.swap(lines_);
  return taken;
}

}  // namespace replay_test
