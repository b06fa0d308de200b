#include "platform/machine/gf1.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace machine {
namespace {

namespace bit = gf1::control_bit;

// Register numbers as selected through the register select port. Voice
// registers are written under 0x00..0x0D and read under 0x80..0x8D; global
// registers 0x41..0x4C compare only 7 bits, so 0xC1..0xCC reach them too.
namespace reg {
inline constexpr uint8_t voice_control = 0x00;
inline constexpr uint8_t frequency_control = 0x01;
inline constexpr uint8_t start_high = 0x02;
inline constexpr uint8_t start_low = 0x03;
inline constexpr uint8_t end_high = 0x04;
inline constexpr uint8_t end_low = 0x05;
inline constexpr uint8_t ramp_rate = 0x06;
inline constexpr uint8_t ramp_start = 0x07;
inline constexpr uint8_t ramp_end = 0x08;
inline constexpr uint8_t current_volume = 0x09;
inline constexpr uint8_t current_high = 0x0A;
inline constexpr uint8_t current_low = 0x0B;
inline constexpr uint8_t pan_position = 0x0C;
inline constexpr uint8_t ramp_control = 0x0D;
inline constexpr uint8_t active_voices = 0x0E;
inline constexpr uint8_t irq_source = 0x0F;  // read only, as 0x8F
inline constexpr uint8_t read_flag = 0x80;
inline constexpr uint8_t dma_control = 0x41;
inline constexpr uint8_t dma_address = 0x42;
inline constexpr uint8_t dram_address_low = 0x43;
inline constexpr uint8_t dram_address_high = 0x44;
inline constexpr uint8_t timer_control = 0x45;
inline constexpr uint8_t sampling_control = 0x49;
inline constexpr uint8_t reset = 0x4C;
}  // namespace reg

namespace reset_bit {
inline constexpr uint8_t run = 0x01;
inline constexpr uint8_t dac_enable = 0x02;
inline constexpr uint8_t irq_enable = 0x04;
}  // namespace reset_bit

constexpr uint8_t dma_irq_pending = 0x40;  // in DMA and sampling control reads

constexpr bool is_global(uint8_t number) {
  const uint8_t seven = number & 0x7F;
  return seven >= 0x40 && seven <= 0x4F;
}

constexpr bool is_16bit_global(uint8_t number) {
  return number == reg::dma_address || number == reg::dram_address_low;
}

// An 8-bit register reads the same byte through both data ports.
constexpr uint16_t both_bytes(uint8_t value) {
  return static_cast<uint16_t>(value << 8 | value);
}

constexpr uint32_t with_high(uint32_t position, uint16_t high) {
  return (position & 0xFFFF) | (static_cast<uint32_t>(high & 0x1FFF) << 16);
}

constexpr uint32_t with_low(uint32_t position, uint16_t low) {
  return (position & ~uint32_t{0xFFFF}) | low;
}

// Writing a control register sets bits 6..0; the pending bit is the chip's
// and survives unless the write turns the IRQ enable off.
constexpr uint8_t written_control(uint8_t old_value, uint8_t value) {
  const uint8_t pending =
      (value & bit::irq_enable) ? (old_value & bit::irq_pending) : uint8_t{0};
  return static_cast<uint8_t>((value & 0x7F) | pending);
}

}  // namespace

Gf1::Gf1(const Gf1Options& options)
    : options_(options),
      dram_(allocate_zeroed(gf1::dram_size + gf1::dram_padding)) {}

uint8_t Gf1::read8(uint16_t offset) {
  switch (static_cast<Gf1Port>(offset)) {
    case Gf1Port::irq_status:
      return irq_status();
    case Gf1Port::voice_select:
      return voice_select_;
    case Gf1Port::register_select:
      return register_select_;
    case Gf1Port::data_low:
      return static_cast<uint8_t>(read_register());
    case Gf1Port::data_high:
      return static_cast<uint8_t>(read_register() >> 8);
    case Gf1Port::dram_data:
      return dram_[dram_address_];
    default:
      return 0xFF;  // mix control is write only; the rest is not modelled
  }
}

uint16_t Gf1::read16(uint16_t offset) {
  if (static_cast<Gf1Port>(offset) == Gf1Port::data_low) return read_register();
  const uint8_t low = read8(offset);
  return static_cast<uint16_t>(read8(static_cast<uint16_t>(offset + 1)) << 8 |
                               low);
}

void Gf1::write_register(uint16_t value) {
  const uint8_t number = register_select_;
  if (is_global(number)) {
    write_global_register(number & 0x7F, value);
  } else if (number == reg::active_voices) {
    // 0xC0 | (N - 1); the chip keeps bits 4..0.
    active_voices_ = ((value >> 8) & 0x1Fu) + 1;
  } else if (number <= reg::ramp_control) {
    // The voice memory takes no writes while the chip is held in reset.
    if ((globals_[reg::reset & 0x0F] & reset_bit::run) == 0) return;
    write_voice_register(voices_[voice_select_], number, value);
  }
}

void Gf1::write_voice_register(gf1::Gf1Voice& voice, uint8_t number,
                               uint16_t value) {
  const auto high = static_cast<uint8_t>(value >> 8);
  switch (number) {
    case reg::voice_control:
      voice.wave_control = written_control(voice.wave_control, high);
      break;
    case reg::frequency_control:
      voice.frequency_control = value;
      break;
    case reg::start_high:
      voice.start = with_high(voice.start, value);
      break;
    case reg::start_low:  // the chip keeps 4 of the 9 fraction bits
      voice.start = with_low(voice.start, value & 0xFFE0);
      break;
    case reg::end_high:
      voice.end = with_high(voice.end, value);
      break;
    case reg::end_low:
      voice.end = with_low(voice.end, value & 0xFFE0);
      break;
    case reg::ramp_rate:
      voice.ramp_rate = high;
      break;
    case reg::ramp_start:
      voice.ramp_start = high;
      break;
    case reg::ramp_end:
      voice.ramp_end = high;
      break;
    case reg::current_volume:
      voice.volume = static_cast<uint16_t>(value >> 4);
      break;
    case reg::current_high:
      voice.position = with_high(voice.position, value);
      break;
    case reg::current_low:
      voice.position = with_low(voice.position, value);
      break;
    case reg::pan_position:
      voice.pan = high & 0x0F;
      break;
    case reg::ramp_control:
      voice.ramp_control = written_control(voice.ramp_control, high);
      break;
    default:
      break;
  }
}

void Gf1::write_global_register(uint8_t number, uint16_t value) {
  uint16_t& stored = globals_[number & 0x0F];
  if (number == reg::dram_address_low) {
    set_dram_address_low(value);
    return;
  }
  if (is_16bit_global(number)) {
    stored = value;
    return;
  }
  const auto high = static_cast<uint8_t>(value >> 8);
  switch (number) {
    case reg::dram_address_high:
      set_dram_address_high(high);  // address bits 19..16
      break;
    case reg::reset: {
      // Any write with the run bit clear, and the first write after one,
      // leaves the DAC and IRQ enables clear: leave reset with 0x01 first.
      uint8_t bits = high & (reset_bit::run | reset_bit::dac_enable |
                             reset_bit::irq_enable);
      if ((high & reset_bit::run) == 0 || (stored & reset_bit::run) == 0) {
        bits &= reset_bit::run;
      }
      stored = bits;
      if ((high & reset_bit::run) == 0) {
        globals_[reg::dma_control & 0x0F] = 0;
        globals_[reg::timer_control & 0x0F] = 0;
        for (gf1::Gf1Voice& voice : voices_) {
          voice.wave_control &= static_cast<uint8_t>(~bit::irq_pending);
          voice.ramp_control &= static_cast<uint8_t>(~bit::irq_pending);
        }
      }
      break;
    }
    default:
      stored = high;  // DMA, timers, sampling, joystick: kept, not acted on
      break;
  }
}

uint16_t Gf1::read_register() {
  const uint8_t number = register_select_;
  if (is_global(number)) return read_global_register(number & 0x7F);
  if ((number & 0xF0) != reg::read_flag) return 0xFFFF;
  switch (number & 0x0F) {
    case reg::active_voices:
      return both_bytes(static_cast<uint8_t>(0xE0 | (active_voices_ - 1)));
    case reg::irq_source:
      return both_bytes(irq_source());
    default:
      return read_voice_register(voices_[voice_select_], number & 0x0F);
  }
}

// Bits the chip does not keep read back as 1.
uint16_t Gf1::read_voice_register(const gf1::Gf1Voice& voice,
                                  uint8_t number) const {
  switch (number) {
    case reg::voice_control:
      return both_bytes(voice.wave_control);
    case reg::frequency_control:
      return voice.frequency_control | 0x0001;
    case reg::start_high:
      return static_cast<uint16_t>(0xE000 | (voice.start >> 16));
    case reg::start_low:
      return static_cast<uint16_t>(voice.start | 0x001F);
    case reg::end_high:
      return static_cast<uint16_t>(0xE000 | (voice.end >> 16));
    case reg::end_low:
      return static_cast<uint16_t>(voice.end | 0x001F);
    case reg::ramp_rate:
      return both_bytes(voice.ramp_rate);
    case reg::ramp_start:
      return both_bytes(voice.ramp_start);
    case reg::ramp_end:
      return both_bytes(voice.ramp_end);
    case reg::current_volume:
      return static_cast<uint16_t>(voice.volume << 4 | 0x000F);
    case reg::current_high:
      return static_cast<uint16_t>(0xE000 | (voice.position >> 16));
    case reg::current_low:
      return static_cast<uint16_t>(voice.position);
    case reg::pan_position:
      return both_bytes(static_cast<uint8_t>(0xF0 | voice.pan));
    case reg::ramp_control:
      return both_bytes(voice.ramp_control);
    default:
      return 0xFFFF;
  }
}

uint16_t Gf1::read_global_register(uint8_t number) {
  const uint16_t stored = globals_[number & 0x0F];
  if (is_16bit_global(number)) return stored;
  switch (number) {
    case reg::dma_control:
    case reg::sampling_control:
      // Bit 6 reads as the pending DMA / sampling IRQ; with no DMA modelled
      // none is ever pending, so the read has nothing to clear.
      return both_bytes(static_cast<uint8_t>(stored & ~dma_irq_pending));
    case reg::dram_address_high:
      return both_bytes(static_cast<uint8_t>(0xF0 | stored));
    case 0x40:
    case 0x4A:
    case 0x4D:
    case 0x4E:
    case 0x4F:
      return 0xFFFF;  // no register there
    default:
      return both_bytes(static_cast<uint8_t>(stored));
  }
}

// The lowest voice with a wave or ramp IRQ pending, in bits 4..0, with bit 7
// clear for a wave IRQ and bit 6 clear for a ramp IRQ; reading acknowledges
// them. 0xFF when nothing is pending.
uint8_t Gf1::irq_source() {
  for (uint32_t number = 0; number < voices_.size(); ++number) {
    gf1::Gf1Voice& voice = voices_[number];
    const bool wave = voice.wave_control & bit::irq_pending;
    const bool ramp = voice.ramp_control & bit::irq_pending;
    if (!wave && !ramp) continue;
    voice.wave_control &= static_cast<uint8_t>(~bit::irq_pending);
    voice.ramp_control &= static_cast<uint8_t>(~bit::irq_pending);
    return static_cast<uint8_t>(0x20 | number | (wave ? 0 : 0x80) |
                                (ramp ? 0 : 0x40));
  }
  return 0xFF;
}

// IRQ status port: bit 5 a wave IRQ, bit 6 a ramp IRQ pending on any voice.
// The timers, MIDI and DMA, whose bits would be 2, 3, 0, 1 and 7, are not
// modelled.
uint8_t Gf1::irq_status() const {
  uint8_t status = 0;
  for (const gf1::Gf1Voice& voice : voices_) {
    if (voice.wave_control & bit::irq_pending) status |= 0x20;
    if (voice.ramp_control & bit::irq_pending) status |= 0x40;
  }
  return status;
}

void Gf1::render(int16_t* stereo, uint32_t frames) {
  // The coupling sees every frame, silent ones too: a level that the output
  // drops (a reset, the line out switched off) swings the other way and
  // fades as well.
  render_dac(stereo, frames);
  if (options_.coupled_output)
    line_output_.couple(stereo, frames, active_voices_, options_.mixing);
}

void Gf1::render_dac(int16_t* stereo, uint32_t frames) {
  const uint8_t reset_value = static_cast<uint8_t>(globals_[reg::reset & 0x0F]);
  if ((reset_value & reset_bit::run) == 0) {
    // Held in reset the chip neither plays nor moves its voices.
    std::fill(stereo, stereo + 2 * static_cast<size_t>(frames), int16_t{0});
    return;
  }
  // Without the DAC, or with the line output muted, the voices run unheard.
  const bool audible = (reset_value & reset_bit::dac_enable) && line_out_on();

  constexpr uint32_t block_frames = 256;
  int32_t mix[2 * block_frames];
  while (frames > 0) {
    const uint32_t count = std::min(frames, block_frames);
    std::fill(mix, mix + 2 * count, 0);
    int32_t level[2] = {0, 0};
    for (uint32_t number = 0; number < active_voices_; ++number) {
      gf1::render_voice(voices_[number], number, dram_.get(), frame_count_,
                        count, mix, level, options_.mixing);
    }
    if (audible) {
      // Saturation to 16 bits at the end of each frame; no other gain.
      uint32_t i = 0;
#if defined(__SSE2__)
      // Four frames a round; the signed pack saturates as the clamp does.
      const __m128i levels =
          _mm_set_epi32(level[1], level[0], level[1], level[0]);
      for (; options_.mixing != gf1::MixingPath::scalar && i + 8 <= 2 * count;
           i += 8) {
        const __m128i a = _mm_add_epi32(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(mix + i)), levels);
        const __m128i b = _mm_add_epi32(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(mix + i + 4)),
            levels);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(stereo + i),
                         _mm_packs_epi32(a, b));
      }
#endif
      for (; i < 2 * count; ++i) {
        stereo[i] = static_cast<int16_t>(
            std::clamp(mix[i] + level[i & 1], int32_t{-32768}, int32_t{32767}));
      }
    } else {
      std::fill(stereo, stereo + 2 * count, int16_t{0});
    }
    frame_count_ += count;
    stereo += 2 * count;
    frames -= count;
  }
}

}  // namespace machine
