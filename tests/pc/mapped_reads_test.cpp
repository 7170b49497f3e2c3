#include "pc/files/mapped_reads.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <random>
#include <string>

#include "app/process.h"
#include "pc/files/posix_file_system.h"
#include "support/guarded_reads.h"
#include "support/temp_dir.h"

namespace jb::pc {
namespace {

constexpr size_t kFileSize = 100000;

char ByteAt(uint64_t offset) {
  return static_cast<char>('A' + offset * 7 % 53);
}

// F in dir, of kFileSize bytes as ByteAt gives them.
void WriteTheFile(test::TempDir& dir) {
  std::string contents(kFileSize, ' ');
  for (size_t i = 0; i < kFileSize; ++i) contents[i] = ByteAt(i);
  dir.Write("F", contents);
}

// What reads at scattered places give, the last one running past the end.
std::string ReadScattered(File& file) {
  std::mt19937 random(5);
  std::string all;
  for (int i = 0; i <= 300; ++i) {
    const uint64_t offset = i == 300 ? kFileSize - 10 : random() % (kFileSize - 1000);
    std::string bytes(1 + random() % 900, '-');
    size_t got = 0;
    EXPECT_EQ(file.ReadAt(bytes.data(), bytes.size(), offset, got), 0);
    all += bytes.substr(0, got) + "|";
  }
  return all;
}

// The file of the dir, as joinbase opens it, its reads asked to come from a mapping.
std::unique_ptr<File> OpenMapped(test::TempDir& dir, OpenMode mode) {
  PosixFileSystem file_system(test::GuardedBusErrors());
  std::unique_ptr<File> file;
  EXPECT_EQ(file_system.Open(dir / "F", mode, file), 0);
  EXPECT_TRUE(file != nullptr && file->MapForReads());
  return file;
}

TEST(MappedReads, ReadMappedOrNotAlike) {
  test::TempDir dir;
  WriteTheFile(dir);
  PosixFileSystem unguarded;
  std::unique_ptr<File> file;
  ASSERT_EQ(unguarded.Open(dir / "F", OpenMode::ReadOnly, file), 0);
  EXPECT_FALSE(file->MapForReads()) << "no mapping where bus errors are not guarded";
  const std::string plain = ReadScattered(*file);
  ASSERT_EQ(plain.substr(0, 20).find('-'), std::string::npos);
  EXPECT_EQ(file->Close(), 0);
  for (const OpenMode mode : {OpenMode::ReadOnly, OpenMode::ReadWrite}) {
    file = OpenMapped(dir, mode);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(ReadScattered(*file), plain);
    EXPECT_EQ(file->Close(), 0);
  }
}

// Written through the file, what a mapped read gives is what was written, and what was
// appended past the mapping is read too, the file mapped again once it grew enough.
TEST(MappedReads, SeeWhatIsWritten) {
  test::TempDir dir;
  WriteTheFile(dir);
  const std::unique_ptr<File> file = OpenMapped(dir, OpenMode::ReadWrite);
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(file->WriteAt("written", 7, 5000), 0);
  ASSERT_EQ(file->WriteAt("appended", 8, kFileSize), 0);
  char bytes[16] = {};
  size_t got = 0;
  ASSERT_EQ(file->ReadAt(bytes, 7, 5000, got), 0);
  EXPECT_EQ(std::string(bytes, got), "written");
  ASSERT_EQ(file->ReadAt(bytes, 16, kFileSize - 4, got), 0);
  EXPECT_EQ(std::string(bytes + 4, got - 4), "appended");
  // Grown by more than an eighth: mapped again, and read as written.
  const std::string more(kFileSize / 4, 'm');
  ASSERT_EQ(file->WriteAt(more.data(), more.size(), kFileSize + 8), 0);
  std::string back(more.size(), ' ');
  ASSERT_EQ(file->ReadAt(back.data(), back.size(), kFileSize + 8, got), 0);
  EXPECT_EQ(got, back.size());
  EXPECT_EQ(back, more);
  EXPECT_EQ(file->Close(), 0);
}

// Another program cuts the file short after it was mapped: a copy from what is gone
// meets a bus error, and the read finds the end of the file as a plain read would.
TEST(MappedReads, AFileCutShortReadsAsAFileCutShort) {
  test::TempDir dir;
  WriteTheFile(dir);
  const std::unique_ptr<File> file = OpenMapped(dir, OpenMode::ReadOnly);
  ASSERT_NE(file, nullptr);
  char bytes[100];
  size_t got = 0;
  ASSERT_EQ(file->ReadAt(bytes, sizeof bytes, 50000, got), 0);
  ASSERT_EQ(got, sizeof bytes);
  ASSERT_EQ(truncate((dir / "F").c_str(), 20000), 0);
  EXPECT_EQ(file->ReadAt(bytes, sizeof bytes, 50000, got), 0);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(file->ReadAt(bytes, sizeof bytes, 10000, got), 0);
  EXPECT_EQ(got, sizeof bytes);
  EXPECT_EQ(file->Close(), 0);
}

// Only the faults of a mapped read's copy are its own: a bus error sent by another
// program ends this one at once, as it did before, and one a handler of the host
// program was installed for goes to that handler.
TEST(MappedReadsDeathTest, OtherBusErrorsAreWhatTheyWereBefore) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        // As a program has it that installed nothing (a sanitizer would have a handler).
        std::signal(SIGBUS, SIG_DFL);
        if (!app::GuardMappedReads()) std::_Exit(2);
        kill(getpid(), SIGBUS);
        std::_Exit(3);
      },
      ::testing::KilledBySignal(SIGBUS), "");
  EXPECT_EXIT(
      {
        struct sigaction own {};
        own.sa_handler = [](int) { std::_Exit(7); };
        sigemptyset(&own.sa_mask);
        sigaction(SIGBUS, &own, nullptr);
        if (!app::GuardMappedReads()) std::_Exit(2);
        kill(getpid(), SIGBUS);
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(7), "");
}

}  // namespace
}  // namespace jb::pc
