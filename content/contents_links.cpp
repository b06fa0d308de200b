/*
 * Copies the constexpr link table entry by entry into the array the program reads through
 * content.h's extern declaration.
 */
#include "content/contents_links.h"

namespace content {
namespace {
constexpr const ContentsLink (&t)[contents_link_count] = contents_link_table;
}  // namespace

// A larger count would otherwise leave the extra entries as dead {0, 1} lines.
static_assert(contents_link_count == 35, "the list below copies 35 entries");
const ContentsLink contents_links[contents_link_count] = {
    t[0], t[1], t[2], t[3], t[4],
    t[5], t[6], t[7], t[8], t[9],
    t[10], t[11], t[12], t[13], t[14],
    t[15], t[16], t[17], t[18], t[19],
    t[20], t[21], t[22], t[23], t[24],
    t[25], t[26], t[27], t[28], t[29],
    t[30], t[31], t[32], t[33], t[34],
};

}  // namespace content
