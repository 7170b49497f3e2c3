#include <gtest/gtest.h>

#include <cerrno>

#include "pc/dos/posix_file_system.h"
#include "pc/testing/fault_injecting_file_system.h"
#include "support/temp_dir.h"

namespace jb::pc {
namespace {

TEST(PosixFileSystem, NamesDifferingInCaseFallBackWhenUnique) {
  test::TempDir dir;
  dir.Write("kvardb.dat", "lower");
  PosixFileSystem files;
  FileStatus status;
  EXPECT_EQ(files.Status(dir / "KVARDB.DAT", status), 0);
  EXPECT_EQ(status.size, 5u);
  EXPECT_EQ(files.Status(dir.Path() + "\\KvarDB.Dat", status), 0) << "backslashes separate";
  dir.Write("KVARDB.dat", "other");
  EXPECT_EQ(files.Status(dir / "KVARDB.DAT", status), ENOTUNIQ) << "two candidates: no guess";
  EXPECT_EQ(files.Status(dir / "kvardb.dat", status), 0) << "the exact name still works";
}

TEST(PosixFileSystem, RefusesDrivesAndHiddenNul) {
  PosixFileSystem files;
  FileStatus status;
  EXPECT_EQ(files.Status("C:\\KVARDB.DAT", status), EINVAL);
  EXPECT_EQ(files.Status(std::string("KVARDB.DAT\0.X", 13), status), EINVAL);
}

TEST(PosixFileSystem, RenameNeverReplaces) {
  test::TempDir dir;
  dir.Write("A", "a");
  dir.Write("B", "b");
  PosixFileSystem files;
  EXPECT_EQ(files.RenameNoReplace(dir / "A", dir / "B"), EEXIST);
  EXPECT_EQ(dir.Read("A"), "a");
  EXPECT_EQ(dir.Read("B"), "b");
  EXPECT_EQ(files.RenameNoReplace(dir / "A", dir / "C"), 0);
  EXPECT_EQ(dir.Read("C"), "a");
}

TEST(PosixFileSystem, DirectoryLockIsExclusive) {
  test::TempDir dir;
  PosixFileSystem files;
  std::unique_ptr<File> first, second;
  EXPECT_EQ(files.LockDirectory(dir.Path(), first), 0);
  EXPECT_EQ(files.LockDirectory(dir.Path(), second), EWOULDBLOCK);
  first.reset();
  EXPECT_EQ(files.LockDirectory(dir.Path(), second), 0);
}

TEST(FaultInjectingFileSystem, FailsTheChosenOperation) {
  test::TempDir dir;
  dir.Write("F", "0123456789");
  PosixFileSystem posix;
  FaultInjectingFileSystem files(posix);
  std::unique_ptr<File> file;
  ASSERT_EQ(files.Open(dir / "F", OpenMode::ReadWrite, file), 0);
  files.FailOperation(2, EIO);
  char buffer[4];
  size_t got = 0;
  EXPECT_EQ(file->ReadAt(buffer, 4, 0, got), 0);
  EXPECT_EQ(file->ReadAt(buffer, 4, 0, got), EIO);
  EXPECT_EQ(file->ReadAt(buffer, 4, 0, got), 0);
  files.StopWritingFrom(1);
  EXPECT_EQ(file->WriteAt("xx", 2, 0), 0);
  EXPECT_EQ(dir.Read("F"), "0123456789") << "writes after the stop change nothing";
  files.Clear();
  files.FailFrom(1, ENOMEDIUM);
  FileStatus status;
  EXPECT_EQ(files.Status(dir / "F", status), ENOMEDIUM);
  EXPECT_EQ(files.Remove(dir / "F"), ENOMEDIUM);
  EXPECT_EQ(files.Operations(), 7u);
}

}  // namespace
}  // namespace jb::pc
