// A small program, written against the platform calls only as the magazine
// is, that prints what DOS gives a program at start: its PSP's segment, the
// size of its own block (the largest a resize to FFFFh answers), the top of
// memory from the PSP, and, after it shrinks its block to the magazine's
// 2000h paragraphs, the largest block it may then allocate. Built for both
// PCs (the hosted one and DOS), so that the two lines can be compared.
#pragma once

namespace memory_probe {

[[noreturn]] void run();

}  // namespace memory_probe
