// DOS files on the host's current directory: which names are served, reads,
// seeks and the failures DOS reports.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos.h"
#include "platform/far_ptr.h"
#include "tests/support/test_machine.h"

namespace {

namespace fs = std::filesystem;
using test_support::TestMachine;

// Runs each test in a directory of its own with a 300-byte file in it.
class DosFiles : public ::testing::Test {
 protected:
  // The old directory is saved before the change, because TearDown has to go back to it.
  void SetUp() override {
    previous_ = fs::current_path();
    // The process id and the test name together keep tests that run at the same time out of each
    // other's files.
    directory_ = fs::temp_directory_path() /
                 ("dm_dos_files_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(directory_);
    fs::current_path(directory_);
    std::ofstream file("tormiel.mo4", std::ios::binary);
    // The byte at offset i holds i modulo 256, so a test can tell from a value where a read began:
    // offset 199 holds 199 and offset 299 holds 43.
    for (int i = 0; i < 300; ++i) file.put(static_cast<char>(i));
  }
  void TearDown() override {
    // Leaves the directory before deleting it, so that the process is not left in a current
    // directory that no longer exists.
    fs::current_path(previous_);
    fs::remove_all(directory_);
  }

  // Constructed before SetUp changes directory, so these tests rely on names being looked up in
  // the directory that is current when a file is opened.
  TestMachine pc_;
  fs::path previous_;
  fs::path directory_;
};

TEST_F(DosFiles, NamesThatAreNotPlainDosNamesAreRefused) {
  struct Case {
    const char* name;
    uint16_t error;
  };
  // A separator or a drive letter gives error 3, path not found; the other bad names give 2, file
  // not found. Among those are wildcards, a ninth letter in the name, a fourth in the extension,
  // and device names, even with an extension as in con.txt.
  for (const Case c :
       {Case{"sub/tormiel.mo4", 3}, Case{"sub\\tormiel.mo4", 3}, Case{"c:tormiel.mo4", 3},
        Case{"../tormiel.mo4", 3}, Case{"*.mo4", 2}, Case{"tormiel.mo?", 2},
        Case{"tormiel_x.mo4", 2}, Case{"tormiel.mod4", 2}, Case{"a.b.c", 2}, Case{"", 2},
        Case{".mo4", 2}, Case{"tor miel.mo4", 2}, Case{"tor<.mo4", 2}, Case{"NUL", 2},
        Case{"con.txt", 2}, Case{"missing.mo4", 2}}) {
    const auto result = platform::dos::open_file(c.name, 0);
    EXPECT_FALSE(result.ok) << c.name;
    EXPECT_EQ(result.value, c.error) << c.name;
  }
}

TEST_F(DosFiles, NameMatchesWithoutRegardToCase) {
  const auto result = platform::dos::open_file("TORMIEL.Mo4", 0);
  ASSERT_TRUE(result.ok);
  EXPECT_GE(result.value, 5);  // after the standard handles
  EXPECT_TRUE(platform::dos::close_file(result.value).ok);
}

TEST_F(DosFiles, ReadSeekAndClose) {
  const uint16_t handle = platform::dos::open_file("tormiel.mo4", 0).value;
  const platform::FarPtr buffer{0x2000, 0x0010};
  auto read = platform::dos::read_file(handle, 200, buffer);
  ASSERT_TRUE(read.ok);
  EXPECT_EQ(read.value, 200);
  EXPECT_EQ(platform::far_read8(platform::far_add(buffer, 199)), 199);
  // Only 300 - 200 = 100 bytes remain, so the read succeeds short, and the buffer now starts with
  // the byte from offset 200.
  read = platform::dos::read_file(handle, 200, buffer);  // the last 100
  EXPECT_EQ(read.value, 100);
  EXPECT_EQ(platform::far_read8(buffer), 200);
  // At the end of the file a read reports 0 bytes.
  EXPECT_EQ(platform::dos::read_file(handle, 10, buffer).value, 0);

  struct SeekCase {
    uint8_t origin;
    uint32_t offset;
    bool ok;
    uint32_t position;
  };
  // The order of the rows matters, because origin 1 counts from where the previous row left the
  // file: 10 + 5 = 15, then 15 - 15 = 0. Negative offsets travel as wrapped 32-bit values. Seeking
  // past the end to 1000 is accepted, but 1000 - 2000 would fall before the start and fails, as
  // does the unknown origin 3.
  for (const SeekCase c :
       {SeekCase{0, 10, true, 10}, SeekCase{1, 5, true, 15},
        SeekCase{1, static_cast<uint32_t>(-15), true, 0}, SeekCase{2, 0, true, 300},
        SeekCase{2, static_cast<uint32_t>(-1), true, 299}, SeekCase{0, 1000, true, 1000},
        SeekCase{1, static_cast<uint32_t>(-2000), false, 0}, SeekCase{3, 0, false, 0}}) {
    const auto seek = platform::dos::seek_file(handle, c.origin, c.offset);
    EXPECT_EQ(seek.ok, c.ok) << int(c.origin) << " " << c.offset;
    if (c.ok) {
      EXPECT_EQ(seek.position, c.position);
    }
  }
  // The loop left the position elsewhere, so this puts it back on the last byte, offset 299.
  platform::dos::seek_file(handle, 2, static_cast<uint32_t>(-1));
  uint8_t last = 0;
  EXPECT_EQ(platform::dos::read_file_near(handle, 1, &last).value, 1);
  EXPECT_EQ(last, 299 & 0xFF);

  EXPECT_TRUE(platform::dos::close_file(handle).ok);
  // A closed handle is invalid for every later call, error 6. The seek reports it in a field of
  // its own, error, since its result carries a position.
  EXPECT_EQ(platform::dos::close_file(handle).value, 6);
  EXPECT_EQ(platform::dos::read_file(handle, 1, buffer).value, 6);
  EXPECT_EQ(platform::dos::seek_file(handle, 0, 0).error, 6);
}

TEST_F(DosFiles, DirectoriesAccessModesAndHandleLimit) {
  fs::create_directory("subdir.mo4");
  // A directory with a valid DOS name is found but denied with 5. So are modes 1 and 2, which ask
  // for writing, while 3 is no access mode at all and gives 12.
  EXPECT_EQ(platform::dos::open_file("subdir.mo4", 0).value, 5);
  EXPECT_EQ(platform::dos::open_file("tormiel.mo4", 1).value, 5);
  EXPECT_EQ(platform::dos::open_file("tormiel.mo4", 2).value, 5);
  EXPECT_EQ(platform::dos::open_file("tormiel.mo4", 3).value, 12);
  if (::geteuid() != 0) {  // root reads anything
    std::ofstream("locked.bin") << "x";
    fs::permissions("locked.bin", fs::perms::none);
    EXPECT_EQ(platform::dos::open_file("locked.bin", 0).value, 5);
  }
  // The handles are deliberately kept open until the table is full. Reaching the full 15 also
  // shows that the refused opens above used up no handle.
  int opened = 0;
  while (platform::dos::open_file("tormiel.mo4", 0).ok) ++opened;
  EXPECT_EQ(opened, 15);  // handles 5 to 19
  EXPECT_EQ(platform::dos::open_file("tormiel.mo4", 0).value, 4);
}

TEST_F(DosFiles, TerminateClosesTheFilesAndEndsWithTheCode) {
  // The file is left open on purpose, so that the count of 0 afterwards can only come from
  // terminate. The printed text stops at the dollar sign, which is not printed itself.
  const auto code = pc_.run([] {
    platform::dos::open_file("tormiel.mo4", 0);
    platform::dos::print("bye\n\r$ not this");
    platform::dos::terminate(255);
  });
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 255);
  EXPECT_EQ(pc_->open_files(), 0);
  EXPECT_EQ(pc_.console(), "bye\n\r");
}

}  // namespace
