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
  PosixFileSystem file_system;
  FileStatus status;
  EXPECT_EQ(file_system.Status(dir / "KVARDB.DAT", status), 0);
  EXPECT_EQ(status.size, 5u);
  EXPECT_EQ(file_system.Status(dir.Path() + "\\KvarDB.Dat", status), 0) << "backslashes separate";
  dir.Write("KVARDB.dat", "other");
  EXPECT_EQ(file_system.Status(dir / "KVARDB.DAT", status), ENOTUNIQ) << "two candidates: no guess";
  EXPECT_EQ(file_system.Status(dir / "kvardb.dat", status), 0) << "the exact name still works";
}

TEST(PosixFileSystem, RefusesDrivesAndHiddenNul) {
  PosixFileSystem file_system;
  FileStatus status;
  EXPECT_EQ(file_system.Status("C:\\KVARDB.DAT", status), EINVAL);
  EXPECT_EQ(file_system.Status(std::string("KVARDB.DAT\0.X", 13), status), EINVAL);
}

TEST(PosixFileSystem, RenameNeverReplaces) {
  test::TempDir dir;
  dir.Write("A", "a");
  dir.Write("B", "b");
  PosixFileSystem file_system;
  EXPECT_EQ(file_system.RenameNoReplace(dir / "A", dir / "B"), EEXIST);
  EXPECT_EQ(dir.Read("A"), "a");
  EXPECT_EQ(dir.Read("B"), "b");
  EXPECT_EQ(file_system.RenameNoReplace(dir / "A", dir / "C"), 0);
  EXPECT_EQ(dir.Read("C"), "a");
}

TEST(PosixFileSystem, DirectoryLockIsExclusive) {
  test::TempDir dir;
  PosixFileSystem file_system;
  std::unique_ptr<File> first, second;
  EXPECT_EQ(file_system.LockDirectory(dir.Path(), first), 0);
  EXPECT_EQ(file_system.LockDirectory(dir.Path(), second), EWOULDBLOCK);
  first.reset();
  EXPECT_EQ(file_system.LockDirectory(dir.Path(), second), 0);
}

TEST(FaultInjectingFileSystem, FailsTheChosenOperation) {
  test::TempDir dir;
  dir.Write("F", "0123456789");
  PosixFileSystem posix;
  FaultInjectingFileSystem file_system(posix);
  std::unique_ptr<File> file;
  ASSERT_EQ(file_system.Open(dir / "F", OpenMode::ReadWrite, file), 0);
  file_system.FailOperation(2, EIO);
  char buffer[4];
  size_t got = 0;
  EXPECT_EQ(file->ReadAt(buffer, 4, 0, got), 0);
  EXPECT_EQ(file->ReadAt(buffer, 4, 0, got), EIO);
  EXPECT_EQ(file->ReadAt(buffer, 4, 0, got), 0);
  file_system.StopWritingFrom(1);
  EXPECT_EQ(file->WriteAt("xx", 2, 0), 0);
  EXPECT_EQ(dir.Read("F"), "0123456789") << "writes after the stop change nothing";
  file_system.Clear();
  file_system.FailFrom(1, ENOMEDIUM);
  FileStatus status;
  EXPECT_EQ(file_system.Status(dir / "F", status), ENOMEDIUM);
  EXPECT_EQ(file_system.Remove(dir / "F"), ENOMEDIUM);
  EXPECT_EQ(file_system.Operations(), 7u);
}

}  // namespace
}  // namespace jb::pc
