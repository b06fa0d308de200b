// The one clock: time moves on by rendering the card's frames, and at each
// millisecond boundary of that stream the PIT steps and due interrupts are
// delivered.
#include <algorithm>
#include <cstring>

#include "platform/machine/machine.h"
#include "platform/machine/machine_state.h"

namespace machine {

// --- Time -------------------------------------------------------------------

uint64_t Machine::now_ticks() const { return state_->now_ticks.load(); }
uint64_t Machine::ms_elapsed() const { return state_->ms_elapsed.load(); }

uint32_t Machine::frame_ticks() const {
  BusGuard guard(*state_);
  const SoundCard* card = state_->card.get();
  const uint32_t ticks = card != nullptr ? card->frame_ticks() : 0;
  return ticks != 0 ? ticks : silent_frame_ticks;
}

// Renders up to `frames` frames, stopping at the next millisecond boundary
// (which it then passes); returns the frames rendered.
uint32_t Machine::render_until_boundary(int16_t* stereo, uint32_t frames) {
  State& s = *state_;
  BusGuard guard(s);
  render_pending();
  uint32_t ticks = s.card != nullptr ? s.card->frame_ticks() : 0;
  if (ticks == 0) ticks = silent_frame_ticks;
  const uint64_t now = s.now_ticks.load(std::memory_order_relaxed);
  const uint64_t to_boundary = s.next_ms_tick - now;
  const uint32_t count = static_cast<uint32_t>(
      std::min<uint64_t>(frames, (to_boundary + ticks - 1) / ticks));
  if (s.card != nullptr) {
    s.card->render(stereo, count);
  } else {
    std::memset(stereo, 0, count * 2 * sizeof(int16_t));
  }
  s.now_ticks.store(now + static_cast<uint64_t>(count) * ticks);
  if (now + static_cast<uint64_t>(count) * ticks >= s.next_ms_tick) {
    millisecond_boundary();
  }
  return count;
}

// Moves time on, frame by frame of the card's grid, to the first frame end
// at or after `tick`, passing the millisecond boundaries on the way; the
// frames are only counted. They are the same frames the card would have
// rendered, since every access to the card renders them first.
void Machine::pass_time(uint64_t tick) {
  State& s = *state_;
  BusGuard guard(s);
  while (true) {
    const uint64_t now = s.now_ticks.load(std::memory_order_relaxed);
    if (now >= tick) break;
    uint32_t ticks = s.card != nullptr ? s.card->frame_ticks() : 0;
    if (ticks == 0) ticks = silent_frame_ticks;
    if (s.pending_frames != 0 && ticks != s.pending_frame_ticks)
      render_pending();
    const uint64_t span = std::min(tick, s.next_ms_tick) - now;
    const uint64_t count = (span + ticks - 1) / ticks;
    s.pending_frames += count;
    s.pending_frame_ticks = ticks;
    const uint64_t reached = now + count * ticks;
    s.now_ticks.store(reached);
    if (reached >= s.next_ms_tick) millisecond_boundary();
  }
}

// Renders the frames time has passed since the card was last rendered and
// hands them to the audio sink.
void Machine::render_pending() {
  State& s = *state_;
  if (s.pending_frames == 0) return;  // read under the bus lock by every caller
  BusGuard guard(s);
  const uint32_t capacity = static_cast<uint32_t>(s.render_buffer.size() / 2);
  while (s.pending_frames > 0) {
    const uint32_t count =
        static_cast<uint32_t>(std::min<uint64_t>(s.pending_frames, capacity));
    if (s.card != nullptr) {
      s.card->render(s.render_buffer.data(), count);
    } else if (s.audio_sink != nullptr) {
      std::memset(s.render_buffer.data(), 0, count * 2 * sizeof(int16_t));
    }
    s.pending_frames -= count;
    if (s.audio_sink != nullptr) {
      s.audio_sink->write(s.render_buffer.data(), count, s.pending_frame_ticks);
    }
  }
}

void Machine::millisecond_boundary() {
  State& s = *state_;
  s.ms_elapsed.fetch_add(1);
  s.next_ms_tick += ticks_per_ms;
  const uint32_t periods = s.pit.step_ms();
  for (uint32_t i = 0; i < periods; ++i) {
    s.pic.raise(0);
    deliver_pending();
  }
}

void Machine::render_audio(int16_t* stereo, uint32_t frames) {
  while (frames > 0) {
    const uint32_t done = render_until_boundary(stereo, frames);
    stereo += 2 * done;
    frames -= done;
  }
}

void Machine::advance_to(uint64_t tick) {
  pass_time(tick);
  BusGuard guard(*state_);
  render_pending();
}

void Machine::advance_ms(uint32_t ms) {
  advance_to((state_->ms_elapsed.load() + ms) * ticks_per_ms);
}

void Machine::switch_off() { state_->switched_off.store(true); }
bool Machine::switched_off() const { return state_->switched_off.load(); }

}  // namespace machine
