// The links behind the lines of the two contents pages, written by hand. The
// program reads them as `contents_links`; the text converter checks the
// contents pages and the articles' page counts against the same table.
//
// Line L of contents page p belongs to entry 17 * p + L + 1; entry 0 stands
// for the two pixel rows above page 0's first line, entry 17 is page 0's last
// line and also the rows above page 1's first line.
#pragma once

#include "content/content.h"

namespace content {

inline constexpr ContentsLink contents_link_table[contents_link_count] = {
    {0, 1},     // page 0, rows above line 0
    {0, 1},     // page 0 line 0: heading
    {2, 2},     {3, 8},   {9, 17},  {18, 21}, {22, 27}, {28, 28},
    {29, 31},   {32, 39}, {40, 46}, {47, 58}, {59, 60},  // page 0 lines 1-11
    {0, 1},     // page 0 line 12: empty
    {0, 1},     // page 0 line 13: heading
    {61, 64},   {65, 76}, {77, 86},                      // page 0 lines 14-16
    {87, 91},   {92, 92}, {93, 94}, {95, 96},            // page 1 lines 0-3
    {0, 1},     // page 1 line 4: empty
    {0, 1},     // page 1 line 5: heading
    {97, 101},  {102, 104},                              // page 1 lines 6-7
    {0, 1},     // page 1 line 8: empty
    {0, 1},     {0, 1},   {0, 1},   {0, 1},   {0, 1},   {0, 1},
    {0, 1},     {0, 1},   // page 1 lines 9-16: no text
};

}  // namespace content
