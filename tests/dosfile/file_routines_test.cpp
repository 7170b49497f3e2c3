#include "dosfile/file_routines.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "dosfile/error_tables.h"
#include "pc/dos/posix_file_system.h"
#include "pc/testing/fault_injecting_file_system.h"
#include "support/temp_dir.h"

namespace jb::dosfile {
namespace {

// A world of its own: real files, the fault-injecting layer, DOS and the routines, with a
// handler of the caller's in force so that each test can see it put back.
struct World {
  struct Sentinel : pc::CriticalErrorHandler {
    uint8_t OnCriticalError(uint8_t) override { return 3; }
  };
  World() { dos.SetCriticalVector(&sentinel); }
  ~World() { EXPECT_EQ(dos.GetCriticalVector(), &sentinel) << "previous handler restored"; }

  test::TempDir dir;
  pc::PosixFileSystem posix;
  pc::FaultInjectingFileSystem files{posix};
  pc::Dos dos{files};
  Sentinel sentinel;
  FileRoutines routines{dos};
  std::string operator/(const std::string& name) const { return dir / name; }
};

TEST(FileExists, Cases) {
  World w;
  w.dir.Write("PLAIN.DAT", "x");
  w.dir.Write("LOCKED.DAT", "x");
  w.dir.ReadOnly("LOCKED.DAT");
  std::filesystem::create_directory(w / "FOLDER");
  const std::string long_name = w / std::string(65 - (w.dir.Path().size() + 1), 'N');
  ASSERT_EQ(long_name.size(), 65u);
  w.dir.Write(long_name.substr(w.dir.Path().size() + 1), "x");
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
    w.routines.FileError = 999;
    const uint64_t before = w.files.Operations();
    EXPECT_EQ(w.routines.FileExists(c.name), c.result) << c.name;
    EXPECT_EQ(w.routines.FileError, c.file_error) << c.name;
    if (c.file_error == 64) {
      EXPECT_EQ(w.files.Operations(), before) << "no search";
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
  w.routines.DeleteFile(w / "GONE.DAT");
  EXPECT_EQ(w.routines.FileError, 53);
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
  w.files.FailOperation(1, EXDEV);  // the rename itself, as across file systems
  w.routines.RenameFile(w / "OLD.DAT", w / "NEW.DAT");
  EXPECT_EQ(w.routines.FileError, 74);
  EXPECT_TRUE(w.dir.Exists("OLD.DAT"));
  w.routines.RenameFile(w / "OLD.DAT", w / "NEW.DAT");
  EXPECT_EQ(w.routines.FileError, 0);
  EXPECT_EQ(w.dir.Read("NEW.DAT"), "old");
}

TEST(CriticalErrors, ADriveNotReadyNeverPrompts) {
  World w;
  w.dir.Write("THERE.DAT", "x");
  pc::DosPromptHandler& prompts = w.dos.PromptHandler();
  w.files.FailFrom(1, ENOMEDIUM);
  EXPECT_EQ(w.routines.FileExists(w / "THERE.DAT"), 0);
  EXPECT_EQ(w.routines.FileError, 71);
  w.routines.DeleteFile(w / "THERE.DAT");
  EXPECT_EQ(w.routines.FileError, 71);
  w.routines.RenameFile(w / "THERE.DAT", w / "ELSE.DAT");
  EXPECT_EQ(w.routines.FileError, 71);
  EXPECT_EQ(prompts.prompts, 0);
  EXPECT_FALSE(w.routines.CriticalErrorSeen);
  w.files.Clear();
  EXPECT_EQ(w.routines.FileExists(w / "THERE.DAT"), -1);
}

TEST(CriticalErrors, HandlerCodesByDosVersion) {
  const struct {
    int error;
    uint8_t dos_version;
    int16_t file_error;
  } cases[] = {
      {EROFS, 5, 70},  {ENXIO, 5, 71}, {EIO, 5, 57},    {EBUSY, 5, 86},
      {ENOLCK, 5, 85}, {EBUSY, 2, 57}, {ENOLCK, 2, 57}, {EROFS, 2, 70},
  };
  for (const auto& c : cases) {
    test::TempDir dir;
    pc::PosixFileSystem posix;
    pc::FaultInjectingFileSystem files{posix};
    pc::Dos dos{files, c.dos_version};
    FileRoutines routines{dos};
    files.FailFrom(1, c.error);
    EXPECT_EQ(routines.FileExists(dir / "X"), 0);
    EXPECT_EQ(routines.FileError, c.file_error) << c.error << " on DOS " << int{c.dos_version};
  }
}

TEST(ErrorTables, EveryEntry) {
  const int16_t table_a[] = {70, 68, 71, 57, 57, 57, 72, 57, 27, 25, 57, 57, 57, 127, 127};
  for (uint8_t code = 0; code < 15; ++code) {
    EXPECT_EQ(CriticalErrorCode(code), table_a[code]) << int{code};
  }
  EXPECT_EQ(CriticalErrorCode(255), 127);
  const int16_t table_b[] = {0,   127, 53,  76, 78, 75, 52, 127, 127, 127, 127, 127,
                             127, 127, 127, 77, 75, 74, 53, 64,  58,  61,  67,  62,
                             80,  81,  82,  83, 84, 73, 85, 86,  87,  127, 127};
  for (uint16_t code = 0; code < 35; ++code) {
    EXPECT_EQ(DosErrorCode(code), table_b[code]) << code;
  }
  EXPECT_EQ(DosErrorCode(65535), 127);
}

// What the accessors tell of the routines' calls.
TEST(FileError, Accessors) {
  World w;
  w.routines.DeleteFile(w / "NOTHING");
  EXPECT_EQ(w.routines.FileErrorSet(), -1);
  EXPECT_EQ(w.routines.FileErrorValue(), 53);
  w.routines.SetFileError(76);
  EXPECT_EQ(w.routines.FileExists(w / "NOTHING"), 0);
  EXPECT_EQ(w.routines.FileErrorSet(), 0) << "every call starts from 0, whatever was set";
  EXPECT_EQ(w.routines.FileErrorValue(), 0);
}

}  // namespace
}  // namespace jb::dosfile
