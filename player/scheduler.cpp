/*
 * Drives the replay from the timer interrupt. start_player saves the old vector and installs
 * timer_tick; stop_player puts that vector back, so it must come second. Each interrupt adds
 * tick_increment to a 32-bit accumulator: a carry runs the tick, and phase, counted from there,
 * picks the interrupts that fade and update the voices.
 */
#include "player/scheduler.h"

#include "platform/interrupts.h"
#include "platform/ports.h"
#include "player/gus.h"
#include "player/player.h"
#include "player/player_state.h"

namespace player {

namespace {

void program_pit(uint16_t divisor) {
  // The mode goes first; the counter then takes its divisor low byte before high byte.
  platform::port_out8(pit_mode_port, pit_mode_square_wave);
  platform::port_out8(pit_counter0_port, static_cast<uint8_t>(divisor & 0xFF));
  platform::port_out8(pit_counter0_port, static_cast<uint8_t>(divisor >> 8));
}

}  // namespace

void set_player_defaults() {
  player_state.row = 64;
  player_state.order_position = 0;
  player_state.speed = 6;
  player_state.tick_countdown = 1;
}

void set_tick_rate(uint16_t rate) {
  player_state.tick_increment = tick_increment_for(rate);
}

void start_player() {
  // Interrupts stay off so that timer_tick cannot run on a half-set vector, divisor or
  // accumulator.
  platform::disable_interrupts();
  player_state.chain_countdown = chain_interval;

  const uint16_t channels = player_state.channel_count < channel_count_max
                                ? player_state.channel_count
                                : channel_count_max;
  for (uint16_t c = 0; c < channels; ++c) {
    player_state.channels[c].frequency = 0;
    player_state.channels[c].volume = 0;
  }

  player_state.old_timer_vector = platform::read_vector(timer_vector);
  platform::write_vector(timer_vector, platform::handler_address(&timer_tick));
  program_pit(pit_player_divisor);
  set_tick_rate(default_tick_rate);
  player_state.tick_accumulator = 0;
  player_state.phase = phase_after_start;

  gus_out8(Gf1Port::mix_control, mix_output_on);
  platform::enable_interrupts();
}

void stop_player() {
  platform::disable_interrupts();
  gus_out8(Gf1Port::mix_control, mix_output_off);
  program_pit(0);  // 0 = 65,536: the BIOS rate
  platform::write_vector(timer_vector, player_state.old_timer_vector);
  platform::enable_interrupts();

  // All voices the card runs, whatever the module used.
  stop_voices(active_voice_count);
}

void timer_tick() {
  // Acknowledged before the work, so that further interrupts can arrive during a long tick.
  platform::port_out8(pic_command_port, pic_end_of_interrupt);
  platform::enable_interrupts();

  PlayerState& state = player_state;
  ++state.phase;
  // An increment of 0x40000000 carries on every fourth interrupt; the remainder is kept, so uneven
  // rates average out.
  const uint32_t before = state.tick_accumulator;
  state.tick_accumulator = before + state.tick_increment;
  if (state.tick_accumulator < before) {
    // The addition carried out of bit 31: this interrupt is a tick.
    state.phase = 0;
    run_tick();
  } else if (state.phase == fade_phase) {
    fade_restarting_voices();
  } else if (state.phase == update_phase) {
    update_voices();
  }

  // One interrupt in chain_interval reaches the old handler; the countdown is reloaded first
  // because timer interrupts may nest inside that call.
  --state.chain_countdown;
  if (state.chain_countdown == 0) {
    state.chain_countdown = chain_interval;
    platform::chain_interrupt(state.old_timer_vector);
  }
}

}  // namespace player
