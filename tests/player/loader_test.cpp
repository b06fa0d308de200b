// The module loader on small modules built by the test: both file forms,
// the pattern reads, the sample upload, loops, pans and the failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/module_format.h"
#include "player/module_loader.h"
#include "player/player.h"
#include "player/player_state.h"
#include "tests/player/module_builder.h"
#include "tests/player/player_fixture.h"

namespace {

using player::ModuleError;
using player_test::ModuleSpec;
using player_test::PlayerFixture;
using player_test::sample_of;

// A bare name is enough because the fixture makes its scratch folder the current directory, and
// write_file() puts the file in that same folder.
constexpr const char* file_name = "TEST.MOD";

// Keeps the bytes of the last file built, so a test can compare what the loader left in memory
// with what the file held.
class LoaderTest : public PlayerFixture {
 protected:
  // Stores the bytes in file_ before writing them, so file_bytes() refers to the latest load.
  // Memory limits and recording have to be set up before this call to affect the load.
  player::LoadResult load(const ModuleSpec& spec) {
    file_ = player_test::build_module(spec);
    write_file(file_name, file_);
    return player::load_module(file_name);
  }

  // Pattern memory as the loader left it, `count` bytes from `offset`.
  std::vector<uint8_t> pattern_bytes(uint32_t offset, uint32_t count) {
    // Depends on the address the loader stored, so it has a meaning only after the pattern block
    // has been allocated.
    return memory_bytes(player::module.pattern_memory, offset, count);
  }
  // The range must lie inside file_, as nothing here checks it. After a shortened load, ask only
  // for bytes that survive the cut.
  std::vector<uint8_t> file_bytes(size_t offset, size_t count) const {
    return {file_.begin() + static_cast<std::ptrdiff_t>(offset),
            file_.begin() + static_cast<std::ptrdiff_t>(offset + count)};
  }

  std::vector<uint8_t> file_;
};

// A cell with a recognisable value at every position of every pattern.
std::vector<uint8_t> numbered_patterns(size_t patterns, uint16_t channels) {
  // One pattern is 64 rows of four bytes per channel, hence 256 bytes for each channel.
  std::vector<uint8_t> bytes(patterns * channels * 256);
  for (size_t i = 0; i < bytes.size(); ++i) {
    // i * 13 alone repeats after 256 bytes, which would hide a read that lands on a wrong multiple
    // of 256. The i / 251 term breaks the repeat: byte 0 is 0, byte 256 is 1, and byte 1024, the
    // start of the second 4-channel pattern, is 4.
    bytes[i] = static_cast<uint8_t>((i * 13 + i / 251) & 0xFF);
  }
  return bytes;
}

// When recognised is false, channels only shapes the pattern data in the file. The test then
// expects 4 channels and volume 64 whatever the case says.
struct SignatureCase {
  const char* signature;
  uint16_t channels;
  uint16_t master_volume;
  bool recognised;
};

class SignatureTest : public LoaderTest, public testing::WithParamInterface<SignatureCase> {};

TEST_P(SignatureTest, SetsTheKindOfModule) {
  const SignatureCase c = GetParam();
  ModuleSpec spec;
  spec.signature = c.signature;
  spec.song_length = 2;
  // The higher pattern number comes first, so the pattern count cannot be taken from the last
  // order used. The highest entry is 1, which gives two patterns.
  spec.orders[0] = 1;
  spec.orders[1] = 0;
  spec.channels = c.channels;
  spec.patterns = numbered_patterns(2, c.channels);
  // The first fifteen samples stay at zero length, so sample 16 is the one with data and the one
  // that tells the two forms apart.
  spec.samples.resize(16);
  spec.samples[15] = sample_of(8).with_finetune(3).with_volume(40);

  const player::LoadResult result = load(spec);
  EXPECT_EQ(result.error, ModuleError::ok);
  EXPECT_FALSE(result.failed);

  if (c.recognised) {
    EXPECT_EQ(player::module.has_signature, 1);
    EXPECT_EQ(player::player_state.channel_count, c.channels);
    EXPECT_EQ(player::player_state.master_volume, c.master_volume);
    EXPECT_EQ(player::module.song_length, 2);
    EXPECT_EQ(player::module.order_table[0], 1);
    // With six channels this is 2 * 6 * 256 = 3072 bytes.
    EXPECT_EQ(player::module.pattern_bytes, 2u * c.channels * 256);
    EXPECT_EQ(pattern_bytes(0, 2 * c.channels * 256),
              file_bytes(player::header_size, 2 * c.channels * 256));
    // Sample 16 exists only in the 31-sample form.
    EXPECT_EQ(player::module.sample_table[15].length, 16);
  } else {
    // The same bytes taken as a 15-sample module: orders at 472, patterns
    // from 600, four channels, sample 16 not looked at.
    EXPECT_EQ(player::module.has_signature, 0);
    // "FLT8" shows the rule best: its patterns are built for 8 channels, yet without a recognised
    // signature the loader settles on 4.
    EXPECT_EQ(player::player_state.channel_count, 4);
    EXPECT_EQ(player::player_state.master_volume, 64);
    // In the 31-sample file this byte starts sample 16's record. build_module() put the letter 'p'
    // there, so the song length comes out as 112, below the limit of 128.
    EXPECT_EQ(player::module.song_length, file_[470]);
    for (size_t i = 0; i < 128; ++i) {
      ASSERT_EQ(player::module.order_table[i], file_[472 + i]) << i;
    }
    // Sample 16's volume of 40 falls among the supposed orders, so 41 patterns are wanted, more
    // than the file holds. The load still succeeds, and the comparison stays within the first
    // pattern, which the file does cover.
    EXPECT_EQ(pattern_bytes(0, 1024), file_bytes(600, 1024));
    EXPECT_EQ(player::module.sample_table[15].length, 0);
  }
}

// The lower-case "m.k." fixes that the comparison is case-sensitive. Master volume falls as
// channels rise: 64 for four, 48 for six, 32 for eight.
INSTANTIATE_TEST_SUITE_P(
    Signatures, SignatureTest,
    testing::Values(SignatureCase{"M.K.", 4, 64, true}, SignatureCase{"FLT4", 4, 64, true},
                    SignatureCase{"6CHN", 6, 48, true}, SignatureCase{"8CHN", 8, 32, true},
                    SignatureCase{"OCTA", 8, 32, true}, SignatureCase{"m.k.", 4, 64, false},
                    SignatureCase{"4CHN", 4, 64, false}, SignatureCase{"FLT8", 8, 64, false}));

TEST_F(LoaderTest, FifteenSampleModule) {
  ModuleSpec spec;
  spec.signature = "";
  spec.song_length = 2;
  spec.restart_position = 1;
  spec.orders[0] = 0;
  spec.orders[1] = 1;
  spec.patterns = numbered_patterns(2, 4);
  spec.samples = {sample_of(50).loop(10, 20), sample_of(10).loop(4, 30)};

  ASSERT_EQ(load(spec).error, ModuleError::ok);
  EXPECT_EQ(player::module.has_signature, 0);
  EXPECT_EQ(player::module.song_length, 2);
  EXPECT_EQ(player::module.restart_position, 1);
  EXPECT_EQ(player::module.order_table[1], 1);
  // Patterns begin right after the 128 orders, at 472 + 128 = 600, since this form has no
  // signature field.
  EXPECT_EQ(pattern_bytes(0, 2048), file_bytes(600, 2048));
  // Loop values are bytes here.
  EXPECT_EQ(player::module.sample_table[0].loop_start, 10);
  // The start of 10 and length of 20 are kept as stored, where the 31-sample form would double
  // them from words to bytes.
  EXPECT_EQ(player::module.sample_table[0].loop_length, 20);
  EXPECT_EQ(player::module.sample_table[1].loop_start, 4);
  EXPECT_EQ(player::module.sample_table[1].loop_length, 16);  // cut at 20 bytes
  // The sample length is still in words: 50 words are 100 bytes, and the repeated last byte makes
  // the next free address 101.
  EXPECT_EQ(player::module.sample_table[1].dram_address, 101u);
  EXPECT_EQ(card_bytes(101, 20), player_test::sample_data(spec, 1));
}

// Entry 100 lies far beyond the song length of 3 but still counts. Its 9 makes ten patterns, and
// ten times 1024 is 10,240 bytes. Counting only the played orders would give six.
TEST_F(LoaderTest, PatternCountCountsEveryOrderEntry) {
  ModuleSpec spec;
  spec.song_length = 3;
  spec.orders[0] = 0;
  spec.orders[1] = 5;
  spec.orders[2] = 2;
  spec.orders[100] = 9;
  spec.patterns = numbered_patterns(10, 4);
  start_service_recording();
  ASSERT_EQ(load(spec).error, ModuleError::ok);

  EXPECT_EQ(player::module.pattern_bytes, 10'240u);
  // 10,240 bytes are 640 paragraphs of 16. The second request is the 64 KB sample buffer, so the
  // patterns have to be allocated first.
  EXPECT_EQ(allocations(), (std::vector<uint16_t>{640, 0x1000}));
  EXPECT_EQ(pattern_bytes(0, 10'240), file_bytes(player::header_size, 10'240));
}

// 64 patterns of 8 * 256 bytes make 131,072 bytes, exactly two full 64 KB pieces.
TEST_F(LoaderTest, PatternsOverSixtyFourKilobytesAreReadInPieces) {
  ModuleSpec spec;
  spec.signature = "8CHN";
  spec.channels = 8;
  spec.orders[0] = 63;
  spec.patterns = numbered_patterns(64, 8);
  spec.samples = {sample_of(4)};
  start_service_recording();
  ASSERT_EQ(load(spec).error, ModuleError::ok);

  const uint16_t segment = player::module.pattern_memory.segment;
  // A DOS read count has 16 bits, so 65,536 bytes take one read of 0xFFFF and one of 1. The
  // segment then moves on by 0x1000 paragraphs, which is 64 KB. The exact multiple ends in a read
  // of zero bytes, and that belongs to the expected sequence.
  const std::vector<player_test::FileRead> expected = {
      {0xFFFF, segment, 0},
      {1, segment, 0xFFFF},
      {0xFFFF, static_cast<uint16_t>(segment + 0x1000), 0},
      {1, static_cast<uint16_t>(segment + 0x1000), 0xFFFF},
      {0, static_cast<uint16_t>(segment + 0x2000), 0},
  };
  const std::vector<player_test::FileRead> reads = file_reads();
  // Only a lower bound, because the sample reads follow those of the header and patterns. It also
  // keeps the iterator range below inside the vector.
  ASSERT_GE(reads.size(), 1 + expected.size());
  EXPECT_EQ(reads[0].count, player::header_size);
  EXPECT_EQ(std::vector<player_test::FileRead>(reads.begin() + 1, reads.begin() + 6), expected);
  EXPECT_EQ(pattern_bytes(0, 131'072), file_bytes(player::header_size, 131'072));
}

// Samples of 2 and 4 bytes are treated as empty and take no card memory, while 6 bytes are enough.
// Their bytes are still in the file and must be passed over, or sample 5 would receive the wrong
// data.
TEST_F(LoaderTest, SamplesLieInCardMemoryEachWithItsLastByteRepeated) {
  ModuleSpec spec;
  spec.samples = {sample_of(100), sample_of(0), sample_of(1),
                  sample_of(2),   sample_of(3), sample_of(50)};
  ASSERT_EQ(load(spec).error, ModuleError::ok);

  struct Expected {
    uint32_t address;
    uint16_t length;
  };
  // Each stored sample takes its length plus one: 0 + 200 + 1 = 201, then 201 + 6 + 1 = 208, and
  // 208 + 100 + 1 = 309 is the final upload address.
  const Expected expected[] = {{0, 200}, {0, 0}, {0, 0}, {0, 0}, {201, 6}, {208, 100}};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(player::module.sample_table[i].dram_address, expected[i].address) << i;
    EXPECT_EQ(player::module.sample_table[i].length, expected[i].length) << i;
  }
  EXPECT_EQ(player::module.upload_address, 309u);
  for (const size_t i : {size_t{0}, size_t{4}, size_t{5}}) {
    std::vector<uint8_t> data = player_test::sample_data(spec, i);
    data.push_back(data.back());
    EXPECT_EQ(card_bytes(expected[i].address, static_cast<uint32_t>(data.size())), data) << i;
  }
}

TEST_F(LoaderTest, RecordFieldsAndLoops) {
  ModuleSpec spec;
  spec.samples = {
      sample_of(1000).with_finetune(7).with_volume(64).loop(900, 200),
      sample_of(100).with_finetune(15).with_volume(0).loop(0, 1),
      sample_of(100).with_finetune(8).with_volume(33).loop(10, 40),
      sample_of(0).with_volume(12).loop(0, 1),
  };
  ASSERT_EQ(load(spec).error, ModuleError::ok);

  struct Expected {
    uint16_t finetune, volume, loop_start, loop_length;
  };
  // Sample 1 is 2000 bytes long and its loop starts at 1800, so the stored 400 bytes are cut to
  // 200. The one-word loop of sample 2 stays as 2 bytes. Sample 4 is empty, which reduces its loop
  // to 0 but leaves its volume of 12.
  const Expected expected[] = {{7, 64, 1800, 200}, {15, 0, 0, 2}, {8, 33, 20, 80}, {0, 12, 0, 0}};
  for (size_t i = 0; i < 4; ++i) {
    const player::SampleInfo& s = player::module.sample_table[i];
    EXPECT_EQ(s.finetune, expected[i].finetune) << i;
    EXPECT_EQ(s.volume, expected[i].volume) << i;
    EXPECT_EQ(s.loop_start, expected[i].loop_start) << i;
    EXPECT_EQ(s.loop_length, expected[i].loop_length) << i;
  }
}

// Damaged records: everything stays inside the sample buffer and the loops
// inside their samples, and the next sample still comes from its place.
TEST_F(LoaderTest, DamagedSampleRecordsStayBounded) {
  ModuleSpec spec;
  spec.samples = {
      sample_of(40'000),                // over 64 KB
      sample_of(10).loop(30, 4),        // starts past end
      sample_of(100).loop(50, 32'750),  // sum over 16 bits
      sample_of(100).with_finetune(0xF3),
  };
  ASSERT_EQ(load(spec).error, ModuleError::ok);

  const player::SampleInfo* s = player::module.sample_table;
  // 40,000 words are 80,000 bytes, which would wrap to 14,464 in 16 bits. The length has to be
  // limited instead.
  EXPECT_EQ(s[0].length, player::sample_length_max);
  // The limited length of 65,534 plus the repeated byte.
  EXPECT_EQ(s[1].dram_address, 65'535u);
  // The start of 60 bytes lies past the 20-byte sample, so start and length both become 0.
  EXPECT_EQ(s[1].loop_start, 0);
  EXPECT_EQ(s[1].loop_length, 0);
  EXPECT_EQ(s[2].loop_start, 100);
  // 100 + 65,500 wraps to 64 in 16 bits and would look as if it fitted in 200. The cut to 100
  // holds only if the sum is taken more widely.
  EXPECT_EQ(s[2].loop_length, 100);
  EXPECT_EQ(s[3].finetune, 0xF3);  // kept; the sequencer bounds the row

  std::vector<uint8_t> first = player_test::sample_data(spec, 0);
  first.resize(player::sample_length_max);
  first.push_back(first.back());
  EXPECT_EQ(card_bytes(0, static_cast<uint32_t>(first.size())), first);
  // Proves that the part of sample 1 beyond the limit was skipped in the file, so the later
  // samples did not shift.
  EXPECT_EQ(card_bytes(s[3].dram_address, 200), player_test::sample_data(spec, 3));
}

// Sixteen samples of 65,534 bytes plus one each end at 1,048,560, only 16 bytes short of 1 MiB.
// Sample 17 does not fit. Sample 18 would need just 9 bytes but is expected to stay empty as well.
TEST_F(LoaderTest, SamplesBeyondCardMemoryAreLeftEmpty) {
  ModuleSpec spec;
  spec.samples.assign(17, sample_of(32'767).loop(0, 100));
  spec.samples.push_back(sample_of(4));
  stop_port_recording();
  ASSERT_EQ(load(spec).error, ModuleError::ok);

  EXPECT_EQ(player::module.sample_table[15].dram_address, 15u * 65'535);
  EXPECT_EQ(player::module.sample_table[15].length, 65'534);
  EXPECT_EQ(player::module.upload_address, 16u * 65'535);
  for (const size_t i : {size_t{16}, size_t{17}}) {
    EXPECT_EQ(player::module.sample_table[i].length, 0) << i;
    EXPECT_EQ(player::module.sample_table[i].dram_address, 0u) << i;
    EXPECT_EQ(player::module.sample_table[i].loop_length, 0) << i;
  }
  std::vector<uint8_t> tail = player_test::sample_data(spec, 15);
  // Leaves the last four bytes, which start at offset 65,530 of the sample. The fifth byte
  // compared is the repeated one.
  tail.erase(tail.begin(), tail.end() - 4);
  tail.push_back(tail.back());
  EXPECT_EQ(card_bytes(15u * 65'535 + 65'530, 5), tail);
}

TEST_F(LoaderTest, OrderEntry255MeansAllPatterns) {
  ModuleSpec spec;
  spec.song_length = 200;  // past the order list
  spec.orders[5] = 255;
  spec.patterns = numbered_patterns(256, 4);
  ASSERT_EQ(load(spec).error, ModuleError::ok);
  // The count of 256 does not fit in a byte, so wrapping it would give no patterns at all.
  EXPECT_EQ(player::module.pattern_bytes, 256u * 1024);
  EXPECT_EQ(player::module.song_length, 128);
  // The last pattern starts 261,120 bytes in, so this fails if the address does not carry past a
  // 64 KB segment.
  EXPECT_EQ(pattern_bytes(255 * 1024, 1024), file_bytes(player::header_size + 255 * 1024, 1024));
}

TEST_F(LoaderTest, FileShorterThanItsHeader) {
  ModuleSpec spec;
  spec.samples = {sample_of(10)};
  spec.orders[0] = 3;
  spec.truncate_to = 900;  // no signature reaches the header buffer
  ASSERT_EQ(load(spec).error, ModuleError::ok);
  EXPECT_EQ(player::module.has_signature, 0);
  EXPECT_EQ(player::player_state.channel_count, 4);
  // Sample 1's record was read: the sample is described, its data absent.
  EXPECT_EQ(player::module.sample_table[0].length, 20);
  EXPECT_EQ(open_files(), 0);
}

// The file ends 50 bytes into the first sample. Both samples still get their full room by their
// records, 201 bytes each, so the upload address reaches 402. Only the 50 bytes that exist are
// compared.
TEST_F(LoaderTest, FileShorterThanItsSamples) {
  ModuleSpec spec;
  spec.samples = {sample_of(100), sample_of(100)};
  spec.truncate_to = player::header_size + 1024 + 50;
  ASSERT_EQ(load(spec).error, ModuleError::ok);
  EXPECT_EQ(player::module.sample_table[1].dram_address, 201u);
  EXPECT_EQ(player::module.upload_address, 402u);
  EXPECT_EQ(card_bytes(0, 50), file_bytes(player::header_size + 1024, 50));
}

TEST_F(LoaderTest, MissingFileChangesNothing) {
  start_recording();
  const player::LoadResult result = player::load_module("TORMIEL.MO4");
  EXPECT_EQ(result.error, ModuleError::open_failed);
  EXPECT_TRUE(result.failed);
  // Pins the numeric value of the error as well as its name.
  EXPECT_EQ(static_cast<uint16_t>(player::module.module_error), 1);
  EXPECT_EQ(player::player_state.channel_count, 4);
  EXPECT_EQ(player::player_state.master_volume, 64);
  EXPECT_EQ(player::module.song_length, 0);
  EXPECT_FALSE(player::module.pattern_memory_allocated);
  for (const uint8_t order : player::module.order_table) {
    ASSERT_EQ(order, 0);
  }
  for (const player::SampleInfo& sample : player::module.sample_table) {
    ASSERT_EQ(sample.length, 0);
    ASSERT_EQ(sample.dram_address, 0u);
  }
  EXPECT_TRUE(recorded().empty());  // no pan position written
  player::free_module();            // nothing to free
}

// The pan set-up at the end of a load: voice select, register 0x0C, position.
std::vector<player_test::Access> pan_traffic(const std::vector<uint8_t>& pans) {
  // Three port writes for each voice, so callers ask for a tail of three times the number of
  // voices.
  player_test::Traffic traffic;
  for (size_t v = 0; v < pans.size(); ++v) {
    traffic.select(static_cast<uint8_t>(v)).write8(0x0C, pans[v]);
  }
  return traffic.accesses;
}

TEST_F(LoaderTest, PansForEachChannelCount) {
  struct Case {
    const char* signature;
    uint16_t channels;
    std::vector<uint8_t> pans;
  };
  for (const Case& c : {Case{"M.K.", 4, {6, 9, 9, 6}}, Case{"6CHN", 6, {6, 6, 9, 9, 9, 6}},
                        Case{"OCTA", 8, {6, 6, 9, 9, 9, 9, 6, 6}}}) {
    // The three loads share one machine and one module structure, so the structure is emptied
    // before each.
    player::module = {};
    ModuleSpec spec;
    spec.signature = c.signature;
    spec.channels = c.channels;
    spec.samples = {sample_of(4)};
    start_recording();
    ASSERT_EQ(load(spec).error, ModuleError::ok);
    EXPECT_EQ(card_traffic_tail(c.pans.size() * 3), pan_traffic(c.pans)) << c.signature;
  }
}

TEST_F(LoaderTest, NoMemoryForThePatterns) {
  ModuleSpec spec;
  spec.song_length = 4;
  spec.orders[1] = 9;  // 640 paragraphs
  spec.samples = {sample_of(10)};
  // Ten patterns need 640 paragraphs, so 600 make the first allocation fail.
  leave_free_paragraphs(600);
  start_recording();
  const player::LoadResult result = load(spec);
  EXPECT_EQ(result.error, ModuleError::out_of_memory);
  EXPECT_TRUE(result.failed);
  EXPECT_EQ(static_cast<uint16_t>(player::module.module_error), 3);
  // The header was taken in before the allocation failed, so the song data is filled in while the
  // sample table is still empty.
  EXPECT_EQ(player::module.song_length, 4);
  EXPECT_EQ(player::module.order_table[1], 9);
  EXPECT_FALSE(player::module.pattern_memory_allocated);
  EXPECT_EQ(player::module.sample_table[0].length, 0);
  // The pans are set even when the load fails, and they are still the last card traffic.
  EXPECT_EQ(card_traffic_tail(12), pan_traffic({6, 9, 9, 6}));
  EXPECT_EQ(open_files(), 0);
  player::free_module();
}

TEST_F(LoaderTest, NoMemoryForTheSampleBuffer) {
  ModuleSpec spec;
  spec.samples = {sample_of(10).with_volume(30)};
  spec.patterns = numbered_patterns(1, 4);
  // 2048 paragraphs hold the 64 for one pattern but not the 4096 of the sample buffer, so the
  // second allocation is the one that fails.
  leave_free_paragraphs(0x0800);
  start_recording();
  ASSERT_EQ(load(spec).error, ModuleError::out_of_memory);
  EXPECT_TRUE(player::module.pattern_memory_allocated);
  EXPECT_EQ(pattern_bytes(0, 1024), file_bytes(player::header_size, 1024));
  EXPECT_EQ(player::module.sample_table[0].length, 0);
  EXPECT_EQ(player::module.sample_table[0].volume, 0);
  EXPECT_EQ(card_traffic_tail(12), pan_traffic({6, 9, 9, 6}));
  EXPECT_EQ(open_files(), 0);

  // The pattern block survives the failed load, and free_module() is what releases it.
  EXPECT_EQ(module_blocks(), (std::vector<uint16_t>{64}));
  player::free_module();
  EXPECT_FALSE(player::module.pattern_memory_allocated);
  EXPECT_TRUE(module_blocks().empty());
}

TEST_F(LoaderTest, CompleteLoadHoldsOnlyThePatternMemory) {
  ModuleSpec spec;
  spec.samples = {sample_of(10)};
  ASSERT_EQ(load(spec).error, ModuleError::ok);
  EXPECT_EQ(open_files(), 0);
  // One 4-channel pattern is 1024 bytes, or 64 paragraphs.
  EXPECT_EQ(module_blocks(), (std::vector<uint16_t>{64}));  // the sample buffer is gone
  player::free_module();
  EXPECT_TRUE(module_blocks().empty());
}

}  // namespace
