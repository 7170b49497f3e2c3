#include "pc/files/batched_reads.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/io_uring.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "pc/files/posix_file_system.h"
#include "support/temp_dir.h"

namespace jb::pc {
namespace {

constexpr size_t kFileSize = 100000;

char ByteAt(uint64_t offset) {
  return static_cast<char>('A' + offset * 7 % 53);
}

// Pieces of one to three buffers at scattered offsets, more than a ring takes at once;
// cut is where a piece runs past the end of the file (none when it is the count).
struct Reads {
  explicit Reads(size_t count, size_t cut) {
    std::mt19937 random(5);
    for (size_t i = 0; i < count; ++i) {
      const size_t parts = 1 + random() % 3;
      const uint64_t offset = i == cut ? kFileSize - 10 : random() % (kFileSize - 3000);
      for (size_t p = 0; p < parts; ++p) sizes.push_back(i == cut ? 100 : 1 + random() % 900);
      pieces.push_back({offset, {}});
      counts.push_back(parts);
    }
    bytes.assign(sizes.size(), {});
    for (size_t b = 0; b < sizes.size(); ++b) {
      bytes[b].assign(sizes[b], '-');
      buffers.push_back({bytes[b].data(), sizes[b]});
    }
    for (size_t i = 0, b = 0; i < pieces.size(); b += counts[i++]) {
      pieces[i].buffers = {buffers.data() + b, counts[i]};
    }
  }
  // Whether the pieces before up to came as the file has them.
  bool Match(size_t up_to) const {
    for (size_t i = 0, b = 0; i < up_to; b += counts[i++]) {
      uint64_t at = pieces[i].offset;
      for (size_t p = 0; p < counts[i]; ++p) {
        for (char c : bytes[b + p]) {
          if (c != ByteAt(at++)) return false;
        }
      }
    }
    return true;
  }
  std::vector<size_t> sizes, counts;
  std::vector<std::string> bytes;
  std::vector<iovec> buffers;
  std::vector<ReadPiece> pieces;
};

bool SystemGivesRings() {
  io_uring_params p{};
  const long ring = syscall(__NR_io_uring_setup, 1, &p);
  if (ring < 0) return false;
  close(static_cast<int>(ring));
  return true;
}

// F in dir, of kFileSize bytes as ByteAt gives them, opened for reading.
int OpenTheFile(test::TempDir& dir) {
  std::string contents(kFileSize, ' ');
  for (size_t i = 0; i < kFileSize; ++i) contents[i] = ByteAt(i);
  dir.Write("F", contents);
  return open((dir / "F").c_str(), O_RDONLY | O_CLOEXEC);
}

TEST(BatchedReads, MappedThroughARingOrWithoutOneAlike) {
  test::TempDir dir;
  const int fd = OpenTheFile(dir);
  ASSERT_GE(fd, 0);
  struct Case {
    size_t count, cut;
  };
  for (const Case c : {Case{700, 700}, Case{700, 300}, Case{3, 0}}) {
    for (const ReadWay way : {ReadWay::Mapped, ReadWay::Ring, ReadWay::Preadv}) {
      BatchedReads reads(fd, way);
      Reads r(c.count, c.cut);
      size_t done = 99;
      const auto name = ::testing::Message() << c.count << " pieces, way " << static_cast<int>(way);
      EXPECT_EQ(reads.Read(r.pieces, done), 0) << name;
      EXPECT_EQ(done, c.cut) << name;
      EXPECT_TRUE(r.Match(done)) << name;
      EXPECT_EQ(reads.Mapped(), way == ReadWay::Mapped) << name;
      // The piece past the end, and all of them without a mapping, come through the ring.
      if (way != ReadWay::Preadv && (way == ReadWay::Ring || c.cut < c.count) &&
          SystemGivesRings()) {
        EXPECT_TRUE(reads.Batched()) << name << ": the system gives rings";
      }
      reads.Release();
      EXPECT_FALSE(reads.Mapped());
      EXPECT_FALSE(reads.Batched());
      EXPECT_EQ(reads.Read(r.pieces, done), 0) << name << ": after the ways went, without them";
      EXPECT_EQ(done, c.cut);
    }
  }
  close(fd);
  // The system's files read their pieces so.
  PosixFileSystem file_system;
  std::unique_ptr<File> file;
  ASSERT_EQ(file_system.Open(dir / "F", OpenMode::ReadOnly, file), 0);
  Reads r(700, 700);
  size_t done = 0;
  EXPECT_EQ(file->ReadPieces(r.pieces, done), 0);
  EXPECT_EQ(done, 700u);
  EXPECT_TRUE(r.Match(done));
  EXPECT_EQ(file->Close(), 0);
  ASSERT_EQ(file_system.Open(dir / "F", OpenMode::ReadWrite, file), 0);
  EXPECT_EQ(file->ReadPieces(r.pieces, done), 0) << "a file that may be written, unmapped";
  EXPECT_TRUE(r.Match(done));
  EXPECT_EQ(file->Close(), 0);
}

TEST(BatchedReads, AReadThatFailsGivesItsError) {
  test::TempDir dir;
  const int fd = open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  for (const ReadWay way : {ReadWay::Mapped, ReadWay::Ring, ReadWay::Preadv}) {
    BatchedReads reads(fd, way);
    Reads r(3, 3);
    size_t done = 99;
    EXPECT_EQ(reads.Read(r.pieces, done), EISDIR) << "way " << static_cast<int>(way);
    EXPECT_EQ(done, 0u);
  }
  close(fd);
}

// Another program cuts the file short after it was mapped: the copies from what is gone
// meet a bus error, which the reads turn into what a read meets, the end of the file.
TEST(BatchedReads, AMappedFileCutShortReadsAsAFileCutShort) {
  test::TempDir dir;
  const int fd = OpenTheFile(dir);
  ASSERT_GE(fd, 0);
  BatchedReads reads(fd, ReadWay::Mapped);
  Reads first(3, 3);
  size_t done = 0;
  ASSERT_EQ(reads.Read(first.pieces, done), 0);
  ASSERT_TRUE(reads.Mapped());
  ASSERT_EQ(truncate((dir / "F").c_str(), 0), 0);
  // Scattered pieces, the first of which lies in what is gone.
  Reads r(700, 700);
  EXPECT_EQ(reads.Read(r.pieces, done), 0);
  EXPECT_EQ(done, 0u);
  ASSERT_EQ(truncate((dir / "F").c_str(), static_cast<off_t>(kFileSize)), 0);
  EXPECT_EQ(reads.Read(r.pieces, done), 0) << "as long again, though all zeros";
  EXPECT_EQ(done, 700u);
  EXPECT_FALSE(r.Match(done));
  close(fd);
}

// Once a mapped read has taken the bus error over, the signal sent by another program
// still ends this one the first time, as it did before.
TEST(BatchedReadsDeathTest, ABusErrorSentEndsTheProgramAtOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  test::TempDir dir;
  const int fd = OpenTheFile(dir);
  ASSERT_GE(fd, 0);
  EXPECT_EXIT(
      {
        BatchedReads reads(fd, ReadWay::Mapped);
        Reads r(3, 3);
        size_t done = 0;
        if (reads.Read(r.pieces, done) != 0 || !reads.Mapped()) std::_Exit(2);
        kill(getpid(), SIGBUS);
        std::_Exit(3);
      },
      ::testing::KilledBySignal(SIGBUS), "");
  close(fd);
}

}  // namespace
}  // namespace jb::pc
