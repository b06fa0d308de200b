// DOS's memory arena: a chain of memory control blocks in conventional
// memory, kept in the address space as DOS keeps it (signature 'M', or 'Z' for
// the last block; owner word, 0 when free; size in paragraphs), so a program
// that overwrites one finds the arena destroyed.
//
// Allocation is first fit; free neighbours are joined while the chain is
// walked. A failed call answers as DOS does: error 7 (control blocks
// destroyed), 8 (insufficient memory, with the largest size possible) or 9
// (not a block's address).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/machine/machine.h"

namespace machine {

inline constexpr uint16_t dos_error_arena_destroyed = 7;
inline constexpr uint16_t dos_error_insufficient_memory = 8;
inline constexpr uint16_t dos_error_invalid_block = 9;

class DosArena {
 public:
  struct Answer {
    bool ok = false;
    uint16_t value = 0;    // segment, or error code
    uint16_t largest = 0;  // after error 8: the largest size possible
  };

  // Lays out the chain from `first_mcb`: a block owned by DOS and the
  // resident shell below, then the program's block at `program_psp` (its
  // control block right before it) of `program_paragraphs`, which is the
  // last: the chain ends at program_psp + program_paragraphs.
  DosArena(uint8_t* memory, uint16_t first_mcb, uint16_t program_psp,
           uint16_t program_paragraphs);

  uint16_t program_psp() const { return program_psp_; }
  // The first paragraph past the chain (the top of memory).
  uint16_t end() const { return end_; }
  // The size of the block whose data starts at `segment`; 0 when the chain
  // has no such block.
  uint16_t block_paragraphs(uint16_t segment) const;

  Answer allocate(uint16_t paragraphs, uint16_t owner);
  Answer free(uint16_t segment);
  Answer resize(uint16_t segment, uint16_t paragraphs);
  std::vector<ArenaBlock> blocks() const;

 private:
  struct Mcb {
    uint16_t segment = 0;
    bool last = false;
    uint16_t owner = 0;
    uint16_t size = 0;
  };
  Mcb read(uint16_t segment) const;
  void write(const Mcb& mcb);
  // Checks the chain; false when a control block is damaged.
  bool intact() const;
  // Joins the free blocks that follow `mcb` into it, when it is free.
  void join_free_after(Mcb& mcb);
  // The block whose data starts at `segment`, if the chain has one.
  bool find(uint16_t segment, Mcb& mcb) const;

  uint8_t* memory_;
  uint16_t first_;
  uint16_t end_;
  uint16_t program_psp_ = 0;
};

}  // namespace machine
