/*
 * Tests of the file system on real files in a temporary directory, and of the wrapper that makes
 * it fail or crash on purpose. The first part holds PosixFileSystem to DOS habits on Linux: names
 * found in another case, renames that never replace, read-only files that bind root too. The
 * second checks that FaultInjectingFileSystem fails exactly the operations chosen. The last runs
 * its crash model through CrashWorld: change files, sync some of them or their directory, crash,
 * then read what is left straight from the directory.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "pc/files/posix_file_system.h"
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
  // Now two files differ from KVARDB.DAT only in case, and neither is it exactly. The file found a
  // moment ago by the same name is no longer an answer.
  dir.Write("KVARDB.dat", "other");
  EXPECT_EQ(file_system.Status(dir / "KVARDB.DAT", status), ENOTUNIQ) << "two candidates: no guess";
  EXPECT_EQ(file_system.Status(dir / "kvardb.dat", status), 0) << "the exact name still works";
}

TEST(PosixFileSystem, RefusesDrivesAndHiddenNul) {
  PosixFileSystem file_system;
  FileStatus status;
  EXPECT_EQ(file_system.Status("C:\\KVARDB.DAT", status), EINVAL);
  // The length 13 is given because the string has a NUL in it: 10 characters, the NUL, then 2
  // more. Passed to the system as a C string it would end at KVARDB.DAT and name another file than
  // the one asked for.
  EXPECT_EQ(file_system.Status(std::string("KVARDB.DAT\0.X", 13), status), EINVAL);
}

TEST(PosixFileSystem, RenameNeverReplaces) {
  test::TempDir dir;
  dir.Write("A", "a");
  dir.Write("B", "b");
  PosixFileSystem file_system;
  // Both files must come through the refusal unchanged, the source included.
  EXPECT_EQ(file_system.RenameNoReplace(dir / "A", dir / "B"), EEXIST);
  EXPECT_EQ(dir.Read("A"), "a");
  EXPECT_EQ(dir.Read("B"), "b");
  EXPECT_EQ(file_system.RenameNoReplace(dir / "A", dir / "C"), 0);
  EXPECT_EQ(dir.Read("C"), "a");
}

// An exclusive lock excludes every other; shared ones only an exclusive one.
TEST(PosixFileSystem, DirectoryLocks) {
  test::TempDir dir;
  PosixFileSystem file_system;
  using enum LockMode;
  const struct {
    LockMode held, asked;
    int answer;
  } cases[] = {{Exclusive, Exclusive, EWOULDBLOCK},
               {Exclusive, Shared, EWOULDBLOCK},
               {Shared, Exclusive, EWOULDBLOCK},
               {Shared, Shared, 0}};
  for (const auto& c : cases) {
    std::unique_ptr<File> first, second;
    // Both locks are asked for by this one process, so they have to exclude each other per open
    // lock and not per process.
    ASSERT_EQ(file_system.LockDirectory(dir.Path(), c.held, first), 0);
    EXPECT_EQ(file_system.LockDirectory(dir.Path(), c.asked, second), c.answer);
    // Dropping the File lets the lock go. Both are dropped, since in the shared case the second
    // was granted as well.
    first.reset();
    second.reset();
    EXPECT_EQ(file_system.LockDirectory(dir.Path(), c.asked, second), 0) << "let go";
  }
}

TEST(PosixFileSystem, SyncDirectory) {
  test::TempDir dir;
  PosixFileSystem file_system;
  EXPECT_EQ(file_system.SyncDirectory(dir.Path()), 0);
  EXPECT_EQ(file_system.SyncDirectory(""), 0) << "the current directory";
  // A missing directory and a plain file are errors of their own, so a caller cannot take either
  // for a directory that was synced.
  EXPECT_EQ(file_system.SyncDirectory(dir / "MISSING"), ENOENT);
  dir.Write("F", "x");
  EXPECT_EQ(file_system.SyncDirectory(dir / "F"), ENOTDIR);
}

// As on DOS, a file without write permission is read-only for every user: root, whom the
// kernel would let write it, included. Renaming it stays allowed, as DOS allows it.
TEST(PosixFileSystem, AFileWithoutWritePermissionIsReadOnlyForEveryone) {
  test::TempDir dir;
  dir.Write("LOCKED", "kept");
  dir.ReadOnly("LOCKED");
  PosixFileSystem file_system;
  std::unique_ptr<File> file;
  EXPECT_EQ(file_system.Open(dir / "LOCKED", OpenMode::ReadWrite, file), EACCES);
  EXPECT_EQ(file_system.Open(dir / "LOCKED", OpenMode::CreateReplace, file), EACCES);
  // EEXIST, not EACCES: for CreateNew it is the name being taken that counts, whatever the
  // permissions of what stands there.
  EXPECT_EQ(file_system.Open(dir / "LOCKED", OpenMode::CreateNew, file), EEXIST);
  EXPECT_EQ(file_system.Remove(dir / "LOCKED"), EACCES);
  FileStatus status;
  EXPECT_EQ(file_system.Status(dir / "LOCKED", status), 0);
  EXPECT_FALSE(status.writable);
  EXPECT_EQ(dir.Read("LOCKED"), "kept");
  EXPECT_EQ(file_system.Open(dir / "LOCKED", OpenMode::ReadOnly, file), 0);
  EXPECT_EQ(file_system.RenameNoReplace(dir / "LOCKED", dir / "MOVED"), 0);
  // What the call creates itself it may write, whatever the mode it gets.
  EXPECT_EQ(file_system.Open(dir / "FRESH", OpenMode::CreateReplace, file), 0);
  EXPECT_EQ(file->WriteAt("new", 3, 0), 0);
  EXPECT_EQ(dir.Read("FRESH"), "new");
}

// What is opened as a file must be one; the open never waits for a pipe's writer.
TEST(PosixFileSystem, APipeOrADeviceIsNoFileToOpen) {
  test::TempDir dir;
  ASSERT_EQ(mkfifo((dir / "PIPE").c_str(), 0644), 0);
  ASSERT_EQ(symlink("/dev/null", (dir / "NULL").c_str()), 0);
  PosixFileSystem file_system;
  for (const char* name : {"PIPE", "NULL"}) {
    for (const OpenMode mode : {OpenMode::ReadOnly, OpenMode::ReadWrite}) {
      // Fresh for each open, so the check for null shows that a refused open hands out no file.
      std::unique_ptr<File> file;
      EXPECT_EQ(file_system.Open(dir / name, mode, file), EACCES) << name;
      EXPECT_EQ(file, nullptr) << name;
    }
  }
}

TEST(FaultInjectingFileSystem, FailsTheChosenOperation) {
  test::TempDir dir;
  dir.Write("F", "0123456789");
  PosixFileSystem posix;
  FaultInjectingFileSystem file_system(posix);
  std::unique_ptr<File> file;
  ASSERT_EQ(file_system.Open(dir / "F", OpenMode::ReadWrite, file), 0);
  // Operations are counted from this call on, not from the Open before it: the first read passes,
  // the second fails, and the third passes again because only one was chosen.
  file_system.FailOperation(2, EIO);
  char buffer[4];
  size_t got = 0;
  EXPECT_EQ(file->ReadAt(buffer, 4, 0, got), 0);
  EXPECT_EQ(file->ReadAt(buffer, 4, 0, got), EIO);
  EXPECT_EQ(file->ReadAt(buffer, 4, 0, got), 0);
  file_system.StopWritingFrom(1);
  // The write reports success although nothing reaches the file, so the program goes on unaware,
  // and only the file's contents show it.
  EXPECT_EQ(file->WriteAt("xx", 2, 0), 0);
  EXPECT_EQ(dir.Read("F"), "0123456789") << "writes after the stop change nothing";
  file_system.Clear();
  // Unlike FailOperation this goes on failing: both the next operation and the one after it return
  // the error.
  file_system.FailFrom(1, ENOMEDIUM);
  FileStatus status;
  EXPECT_EQ(file_system.Status(dir / "F", status), ENOMEDIUM);
  EXPECT_EQ(file_system.Remove(dir / "F"), ENOMEDIUM);
  // One open, three reads, one write, one status and one remove. Failed and swallowed operations
  // count too, and Clear does not set the count back.
  EXPECT_EQ(file_system.Operations(), 7u);
}

// The crash model: what was not synced is lost or torn, and names not synced with their
// directory are lost or kept.
struct CrashWorld {
  test::TempDir dir;
  // Has to stay declared before file_system, which is built on it; members are made in the order
  // of their declaration.
  PosixFileSystem posix;
  FaultInjectingFileSystem file_system{posix};
  // Writes from offset 0 and then cuts the file to the new length, so after success it holds
  // exactly the bytes given, even when it was longer before. Without sync the bytes are left for a
  // crash to lose. Returns the first error number, or 0.
  int Write(const std::string& name, OpenMode mode, const std::string& bytes, bool sync) {
    std::unique_ptr<File> file;
    if (const int err = file_system.Open(dir / name, mode, file); err != 0) return err;
    if (const int err = file->WriteAt(bytes.data(), bytes.size(), 0); err != 0) return err;
    if (const int err = file->Truncate(bytes.size()); err != 0) return err;
    if (sync) {
      if (const int err = file->Sync(); err != 0) return err;
    }
    return file->Close();
  }
};

std::string Pages(const std::string& fills) {
  std::string bytes;
  for (char c : fills) bytes += std::string(512, c);
  return bytes;
}

// One character per page of 512 bytes, '?' for a page of mixed bytes.
std::string FillsOf(const std::string& bytes) {
  std::string fills;
  for (size_t at = 0; at < bytes.size(); at += 512) {
    const std::string page = bytes.substr(at, 512);
    // A page of zero bytes is shown as '0', since a NUL could not be read in a failed comparison.
    // The last page may be shorter than 512 bytes and is judged by what it has.
    fills += page.find_first_not_of(page[0]) == std::string::npos ? (page[0] ? page[0] : '0') : '?';
  }
  return fills;
}

TEST(FaultInjectingFileSystem, ACrashLosesOrTearsWhatWasNotSynced) {
  for (const UnsyncedData data : {UnsyncedData::Lost, UnsyncedData::Torn}) {
    CrashWorld w;
    w.dir.Write("OLD", Pages("aaaa"));
    // OLD was written before this, past the wrapper, so its four pages count as what the disk
    // already holds.
    w.file_system.ModelCrashes(data, UnsyncedNames::Kept);
    ASSERT_EQ(w.Write("SYNCED", OpenMode::CreateNew, "durable", true), 0);
    // Four pages of a become bbabbb. Pages 1, 2, 4, 5 and 6 change; torn, the 1st, 4th and 6th
    // arrive, while the 2nd stays a and the 5th, past the old end, is zeros: baab0b.
    ASSERT_EQ(w.Write("OLD", OpenMode::ReadWrite, Pages("bbabbb"), false), 0);
    ASSERT_EQ(w.Write("NEVER", OpenMode::CreateNew, "gone", false), 0);
    w.file_system.Crash();
    EXPECT_EQ(w.dir.Read("SYNCED"), "durable");
    if (data == UnsyncedData::Lost) {
      EXPECT_EQ(FillsOf(w.dir.Read("OLD")), "aaaa");
      EXPECT_EQ(w.dir.Read("NEVER"), "") << "its name was kept, its bytes were not";
    } else {
      // Of the changed pages (the unchanged third one aside) every second one is old;
      // past the old end, old is zeros.
      EXPECT_EQ(FillsOf(w.dir.Read("OLD")), "baab0b");
    }
    std::unique_ptr<File> file;
    EXPECT_EQ(w.file_system.Open(w.dir / "OLD", OpenMode::ReadOnly, file), EIO)
        << "nothing after it";
  }
}

TEST(FaultInjectingFileSystem, NamesAreDurableOnlyOnceTheirDirectoryIsSynced) {
  for (const UnsyncedNames names : {UnsyncedNames::Lost, UnsyncedNames::Kept}) {
    CrashWorld w;
    w.dir.Write("A", "a");
    w.dir.Write("B", "b");
    w.dir.Write("C", "c");
    w.file_system.ModelCrashes(UnsyncedData::Lost, names);
    ASSERT_EQ(w.file_system.RenameNoReplace(w.dir / "A", w.dir / "A2"), 0);
    ASSERT_EQ(w.Write("MADE", OpenMode::CreateNew, "made", true), 0);
    // What was renamed or made up to here is durable in both runs of the loop; what follows
    // depends on names. The slash at the end must not make it another directory than the one the
    // files are in.
    ASSERT_EQ(w.file_system.SyncDirectory(w.dir.Path() + "/"), 0);
    ASSERT_EQ(w.file_system.RenameNoReplace(w.dir / "B", w.dir / "B2"), 0);
    // Changed without a sync and then removed: if the removal is lost, the name comes back with
    // the old c, not with the changed bytes.
    ASSERT_EQ(w.Write("C", OpenMode::ReadWrite, "changed", false), 0);
    ASSERT_EQ(w.file_system.Remove(w.dir / "C"), 0);
    ASSERT_EQ(w.Write("LATE", OpenMode::CreateNew, "late", true), 0);
    // The crash comes at the next operation and before it takes effect, so the SyncDirectory below
    // saves none of the later names.
    w.file_system.CrashAt(1);
    EXPECT_EQ(w.file_system.SyncDirectory(w.dir.Path()), EIO) << "the power failed before it";
    EXPECT_TRUE(w.file_system.Crashed());
    EXPECT_EQ(w.dir.Read("A2"), "a") << "synced with its directory";
    EXPECT_EQ(w.dir.Read("MADE"), "made");
    const bool kept = names == UnsyncedNames::Kept;
    EXPECT_EQ(w.dir.Exists("B2"), kept);
    EXPECT_EQ(w.dir.Exists("B"), !kept);
    EXPECT_EQ(w.dir.Exists("C"), !kept);
    EXPECT_EQ(w.dir.Read("C"), kept ? "" : "c") << "back with what the disk held of it";
    EXPECT_EQ(w.dir.Exists("LATE"), kept) << "a synced file whose name was not";
  }
}

}  // namespace
}  // namespace jb::pc
