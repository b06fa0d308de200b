// The ByteRun1 packer against the decoder, on the rows that are hard for it.
#include <gtest/gtest.h>

#include "tools/byterun1.h"

namespace {

std::vector<uint8_t> row_of(std::initializer_list<std::pair<int, uint8_t>> runs) {
  std::vector<uint8_t> row;
  for (auto [count, value] : runs) row.insert(row.end(), static_cast<size_t>(count), value);
  return row;
}

struct PackCase {
  const char* name;
  std::vector<uint8_t> row;
  size_t max_packed;  // what a sound packer needs at most
};

std::vector<uint8_t> counting(size_t n) {
  std::vector<uint8_t> row(n);
  for (size_t i = 0; i < n; ++i) row[i] = static_cast<uint8_t>(i * 7 + 1);
  return row;
}

TEST(ByteRun1, PackedRowsUnpackToThemselves) {
  std::vector<uint8_t> pairs;
  for (int i = 0; i < 160; ++i) pairs.insert(pairs.end(), 2, static_cast<uint8_t>(i));
  const PackCase cases[] = {
      {"one colour", row_of({{320, 53}}), 6},  // 128 + 128 + 64
      {"run of 128", row_of({{128, 1}}), 2},
      {"run of 129", row_of({{129, 1}}), 4},
      {"run of 2 alone", row_of({{2, 5}}), 2},
      {"literal of 128", counting(128), 129},
      {"literal of 129", counting(129), 131},
      {"literal of 320", counting(320), 323},
      {"pairs", pairs, 320},
      {"runs between literals",
       row_of({{1, 1}, {1, 2}, {3, 3}, {1, 4}, {2, 5}, {1, 6}, {200, 7}, {1, 8}}), 16},
      {"single byte", row_of({{1, 9}}), 2},
      {"empty", {}, 0},
  };
  for (const PackCase& c : cases) {
    std::vector<uint8_t> packed;
    tools::pack_byterun1(c.row, packed);
    size_t consumed = 0;
    EXPECT_EQ(tools::unpack_byterun1(packed, c.row.size(), &consumed), c.row) << c.name;
    EXPECT_EQ(consumed, packed.size()) << c.name;
    EXPECT_LE(packed.size(), c.max_packed) << c.name;
    // No packet is the no-op -128.
    for (size_t at = 0; at < packed.size();) {
      const auto control = static_cast<int8_t>(packed[at]);
      ASSERT_NE(control, -128) << c.name;
      at += control >= 0 ? 2 + static_cast<size_t>(control) : 2;
    }
  }
}

TEST(ByteRun1, DecoderSkipsNoOpAndCutsAtCount) {
  // -128 consumes only itself; a fill that would pass the count is cut.
  const std::vector<uint8_t> packed = {0x80, 0x01, 'a', 'b', 0xFD, 'c', 0x00, 'd'};
  size_t consumed = 0;
  EXPECT_EQ(tools::unpack_byterun1(packed, 6, &consumed),
            (std::vector<uint8_t>{'a', 'b', 'c', 'c', 'c', 'c'}));
  EXPECT_EQ(consumed, 6u);  // the last packet is never read
  EXPECT_EQ(tools::unpack_byterun1(packed, 3, &consumed), (std::vector<uint8_t>{'a', 'b', 'c'}));
  // Data that end early give what they hold.
  EXPECT_EQ(tools::unpack_byterun1(std::vector<uint8_t>{0x05, 'x'}, 10).size(), 1u);
}

}  // namespace
