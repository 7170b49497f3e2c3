/*
 * Exercises the DOS calls over a real temporary directory, and then over a file system whose
 * status call fails on demand. A search leaves its result in a transfer area set beforehand, and
 * calls return DOS error numbers. Device failures are reported to a critical error handler first,
 * while an ordinary refusal bypasses it.
 */
#include "pc/dos/dos.h"

#include <gtest/gtest.h>

#include "pc/files/posix_file_system.h"
#include "support/temp_dir.h"

namespace jb::pc {
namespace {

TEST(DosPattern, Wildcards) {
  const struct {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "KVARDB.DAT", true},
      {"*.*", "README", true},
      {"*.DAT", "kvardb.dat", true},
      {"*.DAT", "KVARDB.DEF", false},
      {"KVAR??.DAT", "KVARDB.DAT", true},
      {"KVAR?.DAT", "KVARDB.DAT", false},
      {"KVARDB.???", "KVARDB", true},
      {"K*", "KVARNDX.OLD", true},
      {"A?C", "ABC", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MatchesDosPattern(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
  }
}

TEST(Dos, FindFirstFillsTheTransferAreaAndKeepsToTheMask) {
  test::TempDir dir;
  dir.Write("KVARDB.DAT", "12345");
  std::filesystem::create_directory(dir / "SUB");
  PosixFileSystem file_system;
  Dos dos(file_system);
  FindBuffer found{};
  dos.SetDiskTransferArea(&found);
  EXPECT_EQ(dos.FindFirst(dir / "KVARDB.DAT", 0x27), 0);
  // The transfer area has the DOS layout: attributes at 21, the size from 26 with its low byte
  // first, the zero-ended name at 30.
  EXPECT_EQ(found[21], kArchive);
  EXPECT_EQ(found[26], 5);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&found[30])), "KVARDB.DAT");
  EXPECT_EQ(dos.FindFirst(dir / "SUB", 0x27), 2) << "directories only with 10h";
  EXPECT_EQ(dos.FindFirst(dir / "SUB", 0x37), 0);
  EXPECT_EQ(dos.FindFirst(dir / "*.DAT", 0x27), 0);
  // A pattern without a match gives 18, a missing plain name 2, a missing directory before it 3.
  EXPECT_EQ(dos.FindFirst(dir / "*.XYZ", 0x27), 18);
  EXPECT_EQ(dos.FindFirst(dir / "NONE", 0x27), 2);
  EXPECT_EQ(dos.FindFirst(dir / "NOPE/NONE", 0x27), 3);
  EXPECT_EQ(dos.ExtendedError(), 3);
}

TEST(Dos, DeviceFailuresGoThroughTheCriticalVector) {
  struct Recorder : CriticalErrorHandler {
    uint8_t OnCriticalError(uint8_t code) override {
      codes.push_back(code);
      // Answer 3 tells DOS to fail the call, which then returns 83 to its caller.
      return 3;
    }
    std::vector<uint8_t> codes;
  };
  struct Failing : PosixFileSystem {
    int error = 0;
    int Status(const std::string&, FileStatus&) override { return error; }
  } file_system;
  Dos dos(file_system);
  Recorder recorder;
  dos.SetCriticalVector(&recorder);
  const struct {
    int error;
    uint8_t code;
    uint16_t extended;
  } cases[] = {{ENOMEDIUM, 2, 21}, {ENXIO, 2, 21},  {EROFS, 0, 19},
               {EIO, 11, 30},      {EBUSY, 12, 32}, {ENOLCK, 12, 33}};
  for (const auto& c : cases) {
    file_system.error = c.error;
    uint8_t attributes = 0;
    EXPECT_EQ(dos.GetAttributes("X", attributes), 83);
    EXPECT_EQ(recorder.codes.back(), c.code);
    // Code 12 covers both EBUSY and ENOLCK; only the extended error, 32 or 33, tells them apart.
    EXPECT_EQ(dos.ExtendedError(), c.extended);
  }
  file_system.error = EACCES;
  uint8_t attributes = 0;
  EXPECT_EQ(dos.GetAttributes("X", attributes), 5);
  EXPECT_EQ(recorder.codes.size(), 6u) << "an ordinary error is not critical";
}

}  // namespace
}  // namespace jb::pc
