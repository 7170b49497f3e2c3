/*
 * Checks the routines that look for, delete and rename files, and the two tables that turn DOS
 * codes into FileError values. A call goes from the routine through DOS to a file system that can
 * be told to fail, and its outcome is read from FileError, 0 for success. While a routine works it
 * puts its own critical-error handler in place of the caller's, so that no prompt appears, and the
 * caller's must be back afterwards. The tests therefore watch three things: the code, the files
 * left behind and the handler in force.
 */
#include "dosfile/file_routines.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "dosfile/error_tables.h"
#include "pc/files/posix_file_system.h"
#include "pc/testing/fault_injecting_file_system.h"
#include "support/prompt_counter.h"
#include "support/temp_dir.h"

namespace jb::dosfile {
namespace {

// A world of its own: real files, the fault-injecting layer, DOS and the routines, with a
// handler of the caller's in force (DOS's own, which would prompt) so that each test can
// see it put back.
struct World {
  // The body runs once all members exist, so both dos and its handler are ready.
  World() { dos.SetCriticalVector(&sentinel); }
  // Checked on the way out, so a test that uses a World verifies the handler without a line of its
  // own.
  ~World() { EXPECT_EQ(dos.GetCriticalVector(), &sentinel) << "previous handler restored"; }

  test::TempDir dir;
  // Each layer is built on the one declared before it: the fault injector on the real files, DOS
  // on the injector, the routines on DOS. Keep this order, since members are constructed as
  // declared.
  pc::PosixFileSystem posix;
  pc::FaultInjectingFileSystem file_system{posix};
  pc::Dos dos{file_system};
  test::PromptCounter sentinel;
  FileRoutines routines{dos};
  std::string operator/(const std::string& name) const { return dir / name; }
};

TEST(FileExists, Cases) {
  World w;
  w.dir.Write("PLAIN.DAT", "x");
  w.dir.Write("LOCKED.DAT", "x");
  w.dir.ReadOnly("LOCKED.DAT");
  std::filesystem::create_directory(w / "FOLDER");
  // Pads the name so that directory, slash and file name make 65 characters: a directory of 20
  // gets 44 letters N. The file is really created, so the refusal can only come from the length.
  const std::string long_name = w / std::string(65 - (w.dir.Path().size() + 1), 'N');
  ASSERT_EQ(long_name.size(), 65u);
  w.dir.Write(long_name.substr(w.dir.Path().size() + 1), "x");
  // -1 is found and 0 is not, with FileError giving the reason. A plain name that is missing is no
  // error, but a pattern that matches nothing gives 53 and a missing directory 76. A directory
  // does not count as a file.
  const struct {
    std::string name;
    int16_t result;
    int16_t file_error;
  } cases[] = {
      {w / "PLAIN.DAT", -1, 0},
      {w / "plain.dat", -1, 0},
      {w / "LOCKED.DAT", -1, 0},
      {w / "FOLDER", 0, 0},
      {w / "*.DAT", -1, 0},
      {w / "*.XYZ", 0, 53},
      {w / "MISSING.DAT", 0, 0},
      {w / "NOPATH/X.DAT", 0, 76},
      {"", 0, 64},
      {long_name, 0, 64},
      {std::string("PLAIN.DAT\0X", 11), 0, 64},
  };
  for (const auto& c : cases) {
    // No case expects 999, so a routine that forgot to set FileError, even on success, would be
    // caught.
    w.routines.FileError = 999;
    // The operation count shows that a name that is empty, too long or has a NUL inside is turned
    // away before the file system is touched.
    const uint64_t before = w.file_system.Operations();
    EXPECT_EQ(w.routines.FileExists(c.name), c.result) << c.name;
    EXPECT_EQ(w.routines.FileError, c.file_error) << c.name;
    if (c.file_error == 64) {
      EXPECT_EQ(w.file_system.Operations(), before) << "no search";
    }
  }
}

TEST(DeleteFile, Cases) {
  World w;
  w.dir.Write("GONE.DAT", "x");
  w.dir.Write("LOCKED.DAT", "x");
  w.dir.ReadOnly("LOCKED.DAT");
  w.routines.DeleteFile(w / "GONE.DAT");
  EXPECT_EQ(w.routines.FileError, 0);
  EXPECT_FALSE(w.dir.Exists("GONE.DAT"));
  // Deleting a missing file is an error, 53, whereas FileExists reports the same state with 0.
  w.routines.DeleteFile(w / "GONE.DAT");
  EXPECT_EQ(w.routines.FileError, 53);
  // POSIX lets a file be removed by the rights on its directory, whatever the file's own
  // permissions, so this refusal has to be made on purpose.
  w.routines.DeleteFile(w / "LOCKED.DAT");
  EXPECT_EQ(w.routines.FileError, 75);
  EXPECT_TRUE(w.dir.Exists("LOCKED.DAT")) << "read-only stays, as on DOS";
  w.routines.DeleteFile(w / "NOPATH/X");
  EXPECT_EQ(w.routines.FileError, 76);
  w.routines.DeleteFile("");
  EXPECT_EQ(w.routines.FileError, 64);
}

TEST(RenameFile, Cases) {
  World w;
  w.dir.Write("OLD.DAT", "old");
  w.dir.Write("TAKEN.DAT", "taken");
  // A plain POSIX rename would silently replace the target. Here it must fail with 58, and both
  // contents are read to see that neither file was touched.
  w.routines.RenameFile(w / "OLD.DAT", w / "TAKEN.DAT");
  EXPECT_EQ(w.routines.FileError, 58);
  EXPECT_EQ(w.dir.Read("OLD.DAT"), "old");
  EXPECT_EQ(w.dir.Read("TAKEN.DAT"), "taken");
  w.routines.RenameFile(w / "MISSING.DAT", w / "NEW.DAT");
  EXPECT_EQ(w.routines.FileError, 53);
  w.routines.RenameFile(w / "OLD.DAT", w / "NOPATH/NEW.DAT");
  EXPECT_EQ(w.routines.FileError, 76);
  w.routines.RenameFile(w / "OLD.DAT", "");
  EXPECT_EQ(w.routines.FileError, 64);
  w.file_system.FailOperation(1, EXDEV);  // the rename itself, as across file systems
  w.routines.RenameFile(w / "OLD.DAT", w / "NEW.DAT");
  EXPECT_EQ(w.routines.FileError, 74);
  EXPECT_TRUE(w.dir.Exists("OLD.DAT"));
  // The fault was for one operation only, so the same call now succeeds, which also shows that the
  // failed one left the old file usable.
  w.routines.RenameFile(w / "OLD.DAT", w / "NEW.DAT");
  EXPECT_EQ(w.routines.FileError, 0);
  EXPECT_EQ(w.dir.Read("NEW.DAT"), "old");
}

TEST(CriticalErrors, ADriveNotReadyNeverPrompts) {
  World w;
  w.dir.Write("THERE.DAT", "x");
  // Every operation from here on fails until Clear, so all three routines meet the missing drive.
  w.file_system.FailFrom(1, ENOMEDIUM);
  EXPECT_EQ(w.routines.FileExists(w / "THERE.DAT"), 0);
  EXPECT_EQ(w.routines.FileError, 71);
  w.routines.DeleteFile(w / "THERE.DAT");
  EXPECT_EQ(w.routines.FileError, 71);
  w.routines.RenameFile(w / "THERE.DAT", w / "ELSE.DAT");
  EXPECT_EQ(w.routines.FileError, 71);
  // The caller's handler counts the times it is asked; 0 means the routines' own handler took
  // every error.
  EXPECT_EQ(w.sentinel.prompts, 0);
  EXPECT_FALSE(w.routines.CriticalErrorSeen);
  w.file_system.Clear();
  // With the fault gone the file is found again: an earlier critical error does not stick to later
  // calls.
  EXPECT_EQ(w.routines.FileExists(w / "THERE.DAT"), -1);
}

TEST(CriticalErrors, HandlerCodesByDosVersion) {
  // The same host error can end in different codes. EBUSY gives 86 on DOS 5 but the general 57 on
  // DOS 2, and EIO gives 57 when searching but 25 when writing.
  const struct {
    int error;
    uint8_t dos_version;
    bool writing;  // a rename, where an EIO is a write fault; else a search
    int16_t file_error;
  } cases[] = {
      {EROFS, 5, false, 70},  {ENXIO, 5, false, 71}, {EIO, 5, false, 57},    {EBUSY, 5, false, 86},
      {ENOLCK, 5, false, 85}, {EBUSY, 2, false, 57}, {ENOLCK, 2, false, 57}, {EROFS, 2, false, 70},
      {EIO, 5, true, 25},     {EIO, 2, true, 25},    {EIO, 2, false, 57},
  };
  for (const auto& c : cases) {
    // Built by hand instead of with a World, because the DOS version is fixed when Dos is
    // constructed.
    test::TempDir dir;
    dir.Write("X", "x");
    pc::PosixFileSystem posix;
    pc::FaultInjectingFileSystem file_system{posix};
    pc::Dos dos{file_system, c.dos_version};
    FileRoutines routines{dos};
    file_system.FailFrom(1, c.error);
    if (c.writing) {
      // RenameFile returns nothing, so FileError below is its only result; the search must also
      // answer 0.
      routines.RenameFile(dir / "X", dir / "Y");
    } else {
      EXPECT_EQ(routines.FileExists(dir / "X"), 0);
    }
    EXPECT_EQ(routines.FileError, c.file_error)
        << c.error << " on DOS " << int{c.dos_version} << (c.writing ? " writing" : "");
  }
}

// The handler ignores a critical error so that DOS shows no prompt; the routine stops at
// once all the same, and a delete whose look-up failed deletes nothing.
TEST(CriticalErrors, ADeleteStopsAtACriticalErrorInItsLookUp) {
  const struct {
    int error;
    int16_t file_error;
  } cases[] = {{EIO, 57}, {ENXIO, 71}, {EROFS, 70}, {EBUSY, 86}};
  for (const auto& c : cases) {
    World w;
    w.dir.Write("KEPT.DAT", "x");
    // EIO gives 57 here, not the 25 of a write, because it strikes while the file is being looked
    // up. A routine that carried on would find the removal working and the file would be gone.
    w.file_system.FailOperation(1, c.error);  // the look-up; the removal after it would work
    w.routines.DeleteFile(w / "KEPT.DAT");
    EXPECT_EQ(w.routines.FileError, c.file_error) << c.error;
    EXPECT_TRUE(w.dir.Exists("KEPT.DAT")) << c.error;
  }
}

// The caller's handler is back however a routine is left, by an exception too.
TEST(CriticalErrors, TheHandlerIsPutBackWhenACallThrows) {
  // Only these two calls throw, so an exception out of any of the three routines has passed
  // through the code that must restore the handler.
  struct Throwing : pc::PosixFileSystem {
    int Status(const std::string&, pc::FileStatus&) override { throw std::runtime_error("status"); }
    int RenameNoReplace(const std::string&, const std::string&) override {
      throw std::runtime_error("rename");
    }
  } file_system;
  pc::Dos dos{file_system};
  test::PromptCounter sentinel;
  dos.SetCriticalVector(&sentinel);
  FileRoutines routines{dos};
  EXPECT_THROW(routines.FileExists("X"), std::runtime_error);
  // Checked after each call, not once at the end, so a failure points to the routine that lost the
  // handler.
  EXPECT_EQ(dos.GetCriticalVector(), &sentinel);
  EXPECT_THROW(routines.DeleteFile("X"), std::runtime_error);
  EXPECT_EQ(dos.GetCriticalVector(), &sentinel);
  EXPECT_THROW(routines.RenameFile("X", "Y"), std::runtime_error);
  EXPECT_EQ(dos.GetCriticalVector(), &sentinel);
}

TEST(ErrorTables, EveryEntry) {
  // DOS critical-error code, condition, FileError: the rows as the table gives them.
  const struct {
    uint8_t code;
    const char* condition;
    int16_t file_error;
  } table_a[] = {
      {0, "disk write-protected", 70}, {1, "unknown unit", 68},
      {2, "drive not ready", 71},      {3, "unknown command", 57},
      {4, "data error (CRC)", 57},     {5, "bad request structure length", 57},
      {6, "seek error", 57},           {7, "unknown media type", 72},
      {8, "sector not found", 57},     {9, "printer out of paper", 27},
      {10, "write fault", 25},         {11, "read fault", 57},
      {12, "general failure", 57},     {13, "anything else", 127},
      {14, "anything else", 127},      {255, "anything else", 127},
  };
  // Codes 0 to 12 are tested one by one; 13, 14 and 255 stand for all that follow, which share
  // 127.
  for (const auto& row : table_a) {
    EXPECT_EQ(CriticalErrorCode(row.code), row.file_error) << int{row.code} << " " << row.condition;
  }
  // DOS function code (a range of them), condition, FileError for each code of the range
  // (one value for them all, or one for each): the rows as the table gives them.
  const struct {
    uint16_t first, last;
    const char* condition;
    std::vector<int16_t> file_errors;
  } table_b[] = {
      {0, 0, "", {0}},
      {1, 1, "", {127}},
      {2, 2, "file not found", {53}},
      {3, 3, "path not found", {76}},
      {4, 4, "too many open files", {78}},
      {5, 5, "access denied", {75}},
      {6, 6, "invalid handle", {52}},
      {7, 14, "", {127}},
      {15, 15, "invalid drive", {77}},
      {16, 16, "current directory", {75}},
      {17, 17, "not same device", {74}},
      {18, 18, "no more files", {53}},
      {19, 19, "name empty or too long, made up by the routines", {64}},
      {20, 20, "new name of a rename exists, made up by RenameFile", {58}},
      {21, 21, "", {61}},
      {22, 22, "", {67}},
      {23, 23, "", {62}},
      {24, 28, "", {80, 81, 82, 83, 84}},
      {29, 29, "", {73}},
      {30, 32, "", {85, 86, 87}},
      {33, 65535, "33 and above", {127}},
  };
  for (const auto& row : table_b) {
    // The counter is wider than the codes: a 16-bit one would wrap from 65535 to 0 and the last
    // row would never end. The rows leave no gap, so every possible code is tried.
    for (uint32_t code = row.first; code <= row.last; ++code) {
      // A list of one value serves the whole range; otherwise the distance from the first code
      // picks the entry, so 26 in the row from 24 takes entry 2, which is 82. A list too short for
      // its range makes at() throw.
      const size_t at = row.file_errors.size() == 1 ? 0 : code - row.first;
      EXPECT_EQ(DosErrorCode(static_cast<uint16_t>(code)), row.file_errors.at(at))
          << code << " " << row.condition;
    }
  }
}

}  // namespace
}  // namespace jb::dosfile
