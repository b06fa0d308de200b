/*
 * Keeps DOS's chain of memory control blocks inside the emulated address space and serves
 * allocate, free and resize from it. The public calls on blocks check the whole chain through
 * intact() before they follow or change it, since the program can overwrite a control block at any
 * time; the other helpers rely on that check. No copy of the chain is kept elsewhere: read()
 * decodes a control block into an Mcb, and a change takes effect only once write() stores it back.
 */
#include "platform/machine/dos_arena.h"

#include <algorithm>
#include <cstring>

namespace machine {

namespace {

constexpr uint8_t signature_middle = 'M';
constexpr uint8_t signature_last = 'Z';
constexpr uint16_t owner_system = 0x0008;  // DOS's own and the shell's blocks

}  // namespace

DosArena::DosArena(uint8_t* memory, uint16_t first_mcb, uint16_t program_psp,
                   uint16_t program_paragraphs)
    : memory_(memory),
      first_(first_mcb),
      end_(static_cast<uint16_t>(program_psp + program_paragraphs)),
      program_psp_(program_psp) {
  // The system block fills the gap up to the program's control block. With first_mcb 0x60 and
  // program_psp 0x100, program_mcb is 0xFF and the size 0x9E, so 0x60 + 1 + 0x9E leads to 0xFF.
  const uint16_t program_mcb = static_cast<uint16_t>(program_psp - 1);
  write(Mcb{first_mcb, false, owner_system,
            static_cast<uint16_t>(program_mcb - first_mcb - 1)});
  std::memcpy(memory_ + first_mcb * 16u + 8, "COMMAND", 7);
  write(Mcb{program_mcb, true, program_psp_, program_paragraphs});
  std::memcpy(memory_ + program_mcb * 16u + 8, "DISKMAG", 7);
}

uint16_t DosArena::block_paragraphs(uint16_t segment) const {
  if (!intact()) return 0;
  Mcb mcb;
  return find(segment, mcb) ? mcb.size : 0;
}

DosArena::Mcb DosArena::read(uint16_t segment) const {
  const uint8_t* p = memory_ + segment * 16u;
  Mcb mcb;
  mcb.segment = segment;
  mcb.last = p[0] == signature_last;
  mcb.owner = static_cast<uint16_t>(p[1] | p[2] << 8);
  mcb.size = static_cast<uint16_t>(p[3] | p[4] << 8);
  return mcb;
}

// Stores only the first five bytes, words low byte first, so a name at offset 8 survives a later
// change of owner or size.
void DosArena::write(const Mcb& mcb) {
  uint8_t* p = memory_ + mcb.segment * 16u;
  p[0] = mcb.last ? signature_last : signature_middle;
  p[1] = static_cast<uint8_t>(mcb.owner);
  p[2] = static_cast<uint8_t>(mcb.owner >> 8);
  p[3] = static_cast<uint8_t>(mcb.size);
  p[4] = static_cast<uint8_t>(mcb.size >> 8);
}

// A sound chain has a known signature in each block and its last block ends exactly at end_. Each
// step moves up by at least one paragraph, so the walk ends even over garbage.
bool DosArena::intact() const {
  uint32_t segment = first_;
  while (true) {
    if (segment >= end_) return false;
    const uint8_t signature = memory_[segment * 16u];
    if (signature != signature_middle && signature != signature_last) {
      return false;
    }
    const Mcb mcb = read(static_cast<uint16_t>(segment));
    // 32 bits keep a damaged size from wrapping: 0x9000 with size 0xFFFF gives 0x19000, which is
    // past end_, where 16 bits would lead back to 0x9000 and loop forever.
    const uint32_t next = segment + 1u + mcb.size;
    if (mcb.last) return next == end_;
    segment = next;
  }
}

void DosArena::join_free_after(Mcb& mcb) {
  while (mcb.owner == 0 && !mcb.last) {
    const Mcb next = read(static_cast<uint16_t>(mcb.segment + 1 + mcb.size));
    if (next.owner != 0) break;
    // The extra paragraph is the absorbed control block itself, which becomes part of the data.
    mcb.size = static_cast<uint16_t>(mcb.size + next.size + 1);
    mcb.last = next.last;
    write(mcb);
  }
}

// Needs a chain that intact() has passed, as nothing here stops a walk that meets no last block.
// On false, mcb holds the last block, not a match.
bool DosArena::find(uint16_t segment, Mcb& mcb) const {
  uint32_t at = first_;
  while (true) {
    mcb = read(static_cast<uint16_t>(at));
    if (at + 1 == segment) return true;
    if (mcb.last) return false;
    at += 1u + mcb.size;
  }
}

DosArena::Answer DosArena::allocate(uint16_t paragraphs, uint16_t owner) {
  if (!intact()) return Answer{false, dos_error_arena_destroyed, 0};
  uint16_t largest = 0;
  uint32_t at = first_;
  while (true) {
    Mcb mcb = read(static_cast<uint16_t>(at));
    if (mcb.owner == 0) {
      join_free_after(mcb);
      if (mcb.size >= paragraphs) {
        // Splitting costs one paragraph for the new control block: 10 free paragraphs with 4 asked
        // leave a free block of 5. One spare paragraph leaves a free block of size 0, which a
        // later join can take back. The remainder inherits the last mark, so it is written before
        // that mark is cleared here.
        if (mcb.size > paragraphs) {
          write(Mcb{static_cast<uint16_t>(at + 1 + paragraphs), mcb.last, 0,
                    static_cast<uint16_t>(mcb.size - paragraphs - 1)});
          mcb.last = false;
          mcb.size = paragraphs;
        }
        mcb.owner = owner;
        write(mcb);
        return Answer{true, static_cast<uint16_t>(at + 1), 0};
      }
      largest = std::max(largest, mcb.size);
    }
    if (mcb.last) break;
    at += 1u + mcb.size;
  }
  return Answer{false, dos_error_insufficient_memory, largest};
}

DosArena::Answer DosArena::free(uint16_t segment) {
  if (!intact()) return Answer{false, dos_error_arena_destroyed, 0};
  Mcb mcb;
  if (!find(segment, mcb)) return Answer{false, dos_error_invalid_block, 0};
  // Neighbours are left alone; a later allocate or resize that walks past joins them.
  mcb.owner = 0;
  write(mcb);
  return Answer{true, 0, 0};
}

DosArena::Answer DosArena::resize(uint16_t segment, uint16_t paragraphs) {
  if (!intact()) return Answer{false, dos_error_arena_destroyed, 0};
  Mcb mcb;
  if (!find(segment, mcb)) return Answer{false, dos_error_invalid_block, 0};
  // The most the block can take: itself and the free blocks right after it.
  uint32_t available = mcb.size;
  bool last = mcb.last;
  uint32_t at = mcb.segment + 1u + mcb.size;
  while (!last) {
    const Mcb next = read(static_cast<uint16_t>(at));
    if (next.owner != 0) break;
    available += 1u + next.size;
    last = next.last;
    at += 1u + next.size;
  }
  // Nothing has been written yet, so a refused resize leaves the block and its free neighbours as
  // they were.
  if (paragraphs > available) {
    return Answer{false, dos_error_insufficient_memory,
                  static_cast<uint16_t>(available)};
  }
  // Growing first takes the whole free run, then the step below returns the excess. A block of 4
  // followed by 5 free paragraphs can reach 10; asked for 6, it leaves a free block of 3.
  if (paragraphs > mcb.size) {  // take the free blocks after it
    mcb.size = static_cast<uint16_t>(available);
    mcb.last = last;
  }
  if (mcb.size > paragraphs) {  // give the rest back as a free block
    write(Mcb{static_cast<uint16_t>(mcb.segment + 1 + paragraphs), mcb.last, 0,
              static_cast<uint16_t>(mcb.size - paragraphs - 1)});
    mcb.last = false;
    mcb.size = paragraphs;
  }
  write(mcb);
  return Answer{true, segment, 0};
}

std::vector<ArenaBlock> DosArena::blocks() const {
  std::vector<ArenaBlock> result;
  if (!intact()) return result;
  uint32_t at = first_;
  while (true) {
    const Mcb mcb = read(static_cast<uint16_t>(at));
    result.push_back(
        ArenaBlock{static_cast<uint16_t>(at + 1), mcb.size, mcb.owner});
    if (mcb.last) break;
    at += 1u + mcb.size;
  }
  return result;
}

}  // namespace machine
