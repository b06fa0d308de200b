#include "player/gus.h"

#include "player/gus_tables.h"

namespace player {

namespace {

// Reading these clears interrupt requests pending on the card.
void clear_pending_requests() {
  static_cast<void>(gus_read8(Gf1Register::dma_control));
  static_cast<void>(gus_read8(Gf1Register::sampling_control));
  static_cast<void>(gus_read8(Gf1Register::irq_source));
}

}  // namespace

void stop_voices(uint16_t count) {
  for (int voice = count - 1; voice >= 0; --voice) {
    gus_select_voice(static_cast<uint8_t>(voice));
    gus_write8(Gf1Register::voice_control, 0x03);
    gus_write8(Gf1Register::ramp_control, 0x03);
  }
}

void gus_init() {
  // No port is touched before the table is complete.
  build_frequency_table();

  gus_write8(Gf1Register::reset, 0x00);  // master reset
  gus_delay();
  gus_write8(Gf1Register::reset, 0x01);  // run; DAC and interrupts off
  gus_delay();

  gus_write8(Gf1Register::dma_control, 0x00);
  gus_write8(Gf1Register::timer_control, 0x00);
  gus_write8(Gf1Register::sampling_control, 0x00);
  gus_write8(Gf1Register::active_voices,
             static_cast<uint8_t>(0xC0 + (active_voice_count - 1)));

  static_cast<void>(gus_in8(Gf1Port::irq_status));
  clear_pending_requests();

  // Every voice of the chip is stopped, although only 20 run.
  stop_voices(gf1_voice_count);

  clear_pending_requests();
  gus_write8(Gf1Register::reset, 0x07);  // run, DAC on, master IRQ enable

  for (uint16_t voice = 0; voice < active_voice_count; ++voice) {
    gus_select_voice(static_cast<uint8_t>(voice));
    gus_write8(Gf1Register::ramp_rate, 0x3F);
    gus_write16(Gf1Register::current_volume, volume_table[0]);
  }
}

}  // namespace player
