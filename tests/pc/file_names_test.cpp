// What is written takes the exact name and never goes through a link; what was there
// before is only read.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "pc/dos/dos.h"
#include "pc/files/existing_files_read_only.h"
#include "pc/files/posix_file_system.h"
#include "support/access_lists.h"
#include "support/temp_dir.h"

namespace jb::pc {
namespace {

// The tests run PosixFileSystem, and a wrapper that keeps the user's files read-only, on real
// files in a temporary directory. They check which name an operation reaches when case, links or
// ambiguity come in, and which mode, owner, group and access list a new file ends with. Most go
// through this helper, which opens a name in the given mode, writes the bytes at offset 0 and
// closes, returning the first error number or 0. It never shortens a file, so only the create
// modes leave exactly the bytes given. Expectations are then checked past the file system under
// test, through the directory helper or stat.
int Write(FileSystem& file_system, const std::string& name, OpenMode mode,
          const std::string& bytes) {
  std::unique_ptr<File> file;
  if (const int err = file_system.Open(name, mode, file); err != 0) return err;
  if (const int err = file->WriteAt(bytes.data(), bytes.size(), 0); err != 0) return err;
  return file->Close();
}

TEST(PosixFileSystem, WrittenNamesAreExact) {
  test::TempDir dir;
  // The lower-case names stand there first, so that a lookup that ignored case would find them and
  // write to or refuse the wrong file.
  dir.Write("kvardb.new", "lower");
  dir.Write("kvardb.dat", "lower");
  PosixFileSystem file_system;
  EXPECT_EQ(Write(file_system, dir / "KVARDB.NEW", OpenMode::CreateNew, "made"), 0)
      << "a case variant is not the name being created";
  EXPECT_EQ(dir.Read("KVARDB.NEW"), "made");
  EXPECT_EQ(dir.Read("kvardb.new"), "lower");
  EXPECT_EQ(Write(file_system, dir / "KVARNDX.NEW", OpenMode::CreateReplace, "x"), 0);
  dir.Write("A", "a");
  // Only kvardb.dat exists at this point, which does not count as the target being taken. Four
  // lines on, KVARDB.DAT itself exists and the same target gives EEXIST.
  EXPECT_EQ(file_system.RenameNoReplace(dir / "A", dir / "KVARDB.DAT"), 0)
      << "the new name of a rename is exact";
  EXPECT_EQ(dir.Read("KVARDB.DAT"), "a");
  EXPECT_EQ(dir.Read("kvardb.dat"), "lower");
  EXPECT_EQ(file_system.RenameNoReplace(dir / "KVARDB.NEW", dir / "KVARDB.DAT"), EEXIST);
  // The old name is read: found in another case.
  EXPECT_EQ(file_system.RenameNoReplace(dir / "KVARNDX.new", dir / "KVARNDX.OLD"), 0);
  EXPECT_EQ(dir.Read("KVARNDX.OLD"), "x");
}

TEST(PosixFileSystem, SeveralCaseVariantsAreAnAmbiguityForEveryRead) {
  test::TempDir dir;
  dir.Write("Kvardb.Dat", "one");
  dir.Write("kvardb.dat", "two");
  PosixFileSystem file_system;
  std::unique_ptr<File> file;
  FileStatus status;
  // Neither file has the exact name asked for, so there is nothing to prefer. Remove and the old
  // name of a rename look names up the same way as a read, and must refuse before they touch
  // either file.
  EXPECT_EQ(file_system.Open(dir / "KVARDB.DAT", OpenMode::ReadOnly, file), ENOTUNIQ);
  EXPECT_EQ(file_system.Status(dir / "KVARDB.DAT", status), ENOTUNIQ);
  EXPECT_EQ(file_system.Remove(dir / "KVARDB.DAT"), ENOTUNIQ);
  EXPECT_EQ(file_system.RenameNoReplace(dir / "KVARDB.DAT", dir / "X"), ENOTUNIQ);
  EXPECT_TRUE(dir.Exists("Kvardb.Dat"));
  EXPECT_TRUE(dir.Exists("kvardb.dat"));

  std::vector<DirectoryEntry> entries;
  // Listing does not refuse an ambiguity: it returns every variant, and the caller can tell an
  // exact match by its place at the front.
  ASSERT_EQ(file_system.EntriesNamed(dir / "kvardb.dat", entries), 0);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "kvardb.dat") << "the exact one first";
  EXPECT_EQ(entries[1].name, "Kvardb.Dat");

  // DOS finds one of them, as a search does; the file routines see that one exists.
  Dos dos(file_system);
  EXPECT_EQ(dos.FindFirst(dir / "KVARDB.DAT", 0x27), 0);
  uint8_t attributes = 0;
  EXPECT_EQ(dos.GetAttributes(dir / "KVARDB.DAT", attributes), 5) << "no guess which";
}

TEST(PosixFileSystem, EntriesNamedTellsWhatStandsThere) {
  test::TempDir dir;
  dir.Write("FILE", "f");
  std::filesystem::create_directory(dir / "DIR");
  std::filesystem::create_symlink(dir / "FILE", dir / "TO_FILE");
  std::filesystem::create_symlink(dir / "DIR", dir / "TO_DIR");
  // A link is reported as the kind of what it leads to; only one that leads nowhere has a kind of
  // its own. Its case below asks in lower case, so the lookup here ignores case too.
  std::filesystem::create_symlink(dir / "GONE", dir / "DANGLING");
  ASSERT_EQ(mkfifo((dir / "FIFO").c_str(), 0600), 0);
  PosixFileSystem file_system;
  const struct {
    const char* name;
    EntryKind kind;
  } cases[] = {{"FILE", EntryKind::File},
               {"TO_FILE", EntryKind::File},
               {"DIR", EntryKind::Directory},
               {"TO_DIR", EntryKind::Directory},
               {"dangling", EntryKind::DanglingLink},
               {"FIFO", EntryKind::Other}};
  for (const auto& c : cases) {
    std::vector<DirectoryEntry> entries;
    ASSERT_EQ(file_system.EntriesNamed(dir / c.name, entries), 0) << c.name;
    ASSERT_EQ(entries.size(), 1u) << c.name;
    EXPECT_EQ(entries[0].kind, c.kind) << c.name;
  }
  std::vector<DirectoryEntry> entries;
  // A name that nothing has is success with an empty list, not ENOENT, so callers have to look at
  // the list and not only at the result.
  EXPECT_EQ(file_system.EntriesNamed(dir / "NONE", entries), 0);
  EXPECT_TRUE(entries.empty());
}

// A stale name that is a link to the user's file: creating never writes through it.
TEST(PosixFileSystem, CreatingNeverWritesThroughALink) {
  // The two kinds of link need different care. Refusing to follow symbolic links would not help
  // with a hard link, which is the same file under a second name: truncating it in place would
  // empty the user's index. Replacing therefore has to put a fresh file under the name.
  for (const bool symbolic : {true, false}) {
    for (const OpenMode mode : {OpenMode::CreateNew, OpenMode::CreateReplace}) {
      test::TempDir dir;
      dir.Write("KVARNDX.DAT", "the user's index");
      if (symbolic) {
        std::filesystem::create_symlink(dir / "KVARNDX.DAT", dir / "KVARNDX.NEW");
      } else {
        std::filesystem::create_hard_link(dir / "KVARNDX.DAT", dir / "KVARNDX.NEW");
      }
      PosixFileSystem file_system;
      const int err = Write(file_system, dir / "KVARNDX.NEW", mode, "new");
      EXPECT_EQ(dir.Read("KVARNDX.DAT"), "the user's index") << symbolic;
      if (mode == OpenMode::CreateNew) {
        EXPECT_EQ(err, EEXIST) << symbolic;
      } else {
        EXPECT_EQ(err, 0) << symbolic;
        EXPECT_EQ(dir.Read("KVARNDX.NEW"), "new") << "the name was replaced, not the file";
      }
    }
  }
  test::TempDir dir;
  dir.Write("STALE", "read-only");
  dir.ReadOnly("STALE");
  std::filesystem::create_directory(dir / "DIR");
  PosixFileSystem file_system;
  // Replacing is still refused where the old file has no write permission, though making a fresh
  // file under its name would need only the directory's. A directory is not replaced either.
  EXPECT_EQ(Write(file_system, dir / "STALE", OpenMode::CreateReplace, "x"), EACCES);
  EXPECT_EQ(Write(file_system, dir / "DIR", OpenMode::CreateReplace, "x"), EISDIR);
  EXPECT_EQ(dir.Read("STALE"), "read-only");
}

TEST(PosixFileSystem, CopyPermissionsGivesModeOwnerAndGroup) {
  test::TempDir dir;
  dir.Write("KVARDB.DAT", "user");
  dir.Write("KVARDB.NEW", "new");
  ASSERT_EQ(chmod((dir / "KVARDB.DAT").c_str(), 0640), 0);
  ASSERT_EQ(chmod((dir / "KVARDB.NEW").c_str(), 0600), 0);
  // Only root may give a file to another owner, so the owner and group are checked only then; the
  // mode is checked for every user.
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown((dir / "KVARDB.DAT").c_str(), 12345, 23456), 0);
  }
  PosixFileSystem file_system;
  // Starts at a value the call should not leave, so that a call that forgot to set it would fail
  // the check for 0.
  int lost = -1;
  ASSERT_EQ(file_system.CopyPermissions(dir / "KVARDB.DAT", dir / "KVARDB.NEW", lost), 0);
  EXPECT_EQ(lost, 0);
  struct stat st {};
  ASSERT_EQ(stat((dir / "KVARDB.NEW").c_str(), &st), 0);
  // The mask takes in the set-id and sticky bits as well, so a stray one of those would show.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  if (root) {
    EXPECT_EQ(st.st_uid, 12345u);
    EXPECT_EQ(st.st_gid, 23456u);
  }
  // The link leads to the user's table. Were it followed, the permissions of the new file would
  // land on that table, so a link as the target gives ELOOP in both calls.
  std::filesystem::create_symlink(dir / "KVARDB.DAT", dir / "LINK");
  EXPECT_EQ(file_system.CopyPermissions(dir / "KVARDB.NEW", dir / "LINK", lost), ELOOP)
      << "never through a link";
  EXPECT_EQ(file_system.GiveOwner(dir / "KVARDB.NEW", dir / "LINK"), ELOOP);
  EXPECT_EQ(file_system.CopyPermissions(dir / "NONE", dir / "KVARDB.NEW", lost), ENOENT);
  EXPECT_EQ(file_system.SyncDirectory(dir.Path()), 0);
  EXPECT_EQ(file_system.SyncDirectory(dir / "NONE"), ENOENT);
}

// A new file takes no ACL from its directory's default ACL, which would let in whom the
// user's table keeps out; given the permissions of one, it takes that file's ACL exactly,
// or none where that file has none.
TEST(PosixFileSystem, AccessListsAreCopiedNeverInherited) {
  test::TempDir dir;
  if (test::SetAccessList(dir.Path(), test::DaemonMayRead(), true) != 0) {
    GTEST_SKIP() << "the temporary directory's file system keeps no ACLs";
  }
  // Made after the directory got its default ACL, so both files inherit one. KVARDB.DAT then has
  // it replaced by a list of its own, and KVARNDX.DAT has it removed, which gives one source with
  // an ACL and one without.
  dir.Write("KVARDB.DAT", "user");
  dir.Write("KVARNDX.DAT", "user");
  ASSERT_EQ(chmod((dir / "KVARNDX.DAT").c_str(), 0644), 0);
  ASSERT_EQ(test::SetAccessList(dir / "KVARDB.DAT", test::OwnerAndBinRead()), 0);
  ASSERT_EQ(removexattr((dir / "KVARNDX.DAT").c_str(), "system.posix_acl_access"), 0);
  PosixFileSystem file_system;
  FileStatus user;
  ASSERT_EQ(file_system.Status(dir / "KVARDB.DAT", user), 0);
  // With an ACL the group bits of the mode hold the mask, not what the owning group may do. Here
  // they read 4 while the group's own entry grants nothing, so permissions is 0640 and open_to
  // 0600. Taking the mode at its word would open a copy to the group.
  EXPECT_EQ(user.permissions, 0640u) << "the group bits show the mask";
  EXPECT_EQ(user.open_to, 0600u) << "its own group may nothing";
  file_system.SetCreatePermissions(0640);
  for (const char* fresh : {"KVARDB.NEW", "KVARNDX.NEW"}) {
    ASSERT_EQ(Write(file_system, dir / fresh, OpenMode::CreateNew, "new"), 0);
    EXPECT_EQ(test::AccessListOf(dir / fresh), "") << fresh << ": nothing inherited";
  }
  // Gives the target a list that its source, KVARNDX.DAT, does not have: the copy has to take it
  // away, not just leave out adding one.
  ASSERT_EQ(test::SetAccessList(dir / "KVARNDX.NEW", test::DaemonMayRead()), 0);
  for (const auto& [from, to] :
       {std::pair{"KVARDB.DAT", "KVARDB.NEW"}, std::pair{"KVARNDX.DAT", "KVARNDX.NEW"}}) {
    int lost = -1;
    ASSERT_EQ(file_system.CopyPermissions(dir / from, dir / to, lost), 0) << to;
    EXPECT_EQ(lost, 0) << to;
    EXPECT_EQ(test::AccessListOf(dir / to), test::AccessListOf(dir / from)) << to;
    struct stat st {};
    ASSERT_EQ(stat((dir / to).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, std::string(from) == "KVARDB.DAT" ? 0640u : 0644u) << to;
  }
}

// Where this user (nobody) may not give the new file the group of the user's, its group's
// and others' bits are what both had, since the members of either are now the other; and
// an ACL that cannot go with it leaves it its owner's alone. Not being allowed is no error.
TEST(PosixFileSystem, AFileOfAnotherGroupIsNoMoreOpen) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to own the files as another user";
  // Its owner reads and writes, user bin and everybody else read.
  const std::string listed = test::AccessList({{test::AclEntry::kOwner, 6},
                                               {test::AclEntry::kUser, 4, 2},
                                               {test::AclEntry::kOwningGroup, 4},
                                               {test::AclEntry::kMask, 4},
                                               {test::AclEntry::kOther, 4}});
  // Where the group cannot be given, group and others both get the bits the two had in common. For
  // 0660 that is 6 and 0, so nothing, giving 0600; for 0664 it is 6 and 4, so 4, giving 0644. The
  // last two cases keep 0664, since there the group is the runner's and no bits need to go.
  const struct {
    uid_t owner;
    gid_t group;
    mode_t mode;
    bool access_list;
    mode_t given;  // to the file given them
  } cases[] = {
      {1, 1, 0660, false, 0600},          // daemon's: neither can be given
      {1, 1, 0664, false, 0644},          // others read: so may the runner's group
      {1, 1, 0644, true, 0600},           // the ACL cannot go with it
      {1, 65534, 0664, false, 0664},      // of the runner's group: the group is given
      {65534, 65534, 0664, false, 0664},  // the runner's own
  };
  for (const auto& c : cases) {
    const std::string what = std::to_string(c.owner) + ":" + std::to_string(c.group) + " " +
                             std::to_string(c.mode) + (c.access_list ? " with an ACL" : "");
    test::TempDir dir;
    // The child below runs as another user and has to be able to create files in here.
    ASSERT_EQ(chmod(dir.Path().c_str(), 0777), 0);
    dir.Write("KVARDB.DAT", "user");
    ASSERT_EQ(chmod((dir / "KVARDB.DAT").c_str(), c.mode), 0);
    ASSERT_EQ(chown((dir / "KVARDB.DAT").c_str(), c.owner, c.group), 0);
    // The list grants the owner 6, the mask 4 and others 4, which agrees with the 0644 of its
    // case, so setting it does not change the mode.
    if (c.access_list && test::SetAccessList(dir / "KVARDB.DAT", listed) != 0) {
      continue;  // a file system without ACLs
    }
    // Giving up root cannot be undone, so it happens in a child. The parent stays root and can
    // make the next case's files and hand them to other owners.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The user goes last: once root is gone, the process may no longer change its groups. The
      // supplementary groups are emptied too, or one of them might still allow giving the file's
      // group.
      if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(100);
      // Without a mask, the modes seen are those the file system chose, not what the environment
      // cut from them.
      umask(0);
      PosixFileSystem file_system;
      file_system.SetCreatePermissions(c.mode);
      int lost = 0;
      // Each file takes its own route: KVARDB.NEW goes through GiveOwner and KVARNDX.NEW through
      // CopyPermissions. The parent expects the same mode and owner of both. The calls must return
      // 0 even where the owner or group could not be given.
      const bool done =
          Write(file_system, dir / "KVARDB.NEW", OpenMode::CreateNew, "") == 0 &&
          Write(file_system, dir / "KVARNDX.NEW", OpenMode::CreateNew, "") == 0 &&
          file_system.GiveOwner(dir / "KVARDB.DAT", dir / "KVARDB.NEW") == 0 &&
          file_system.CopyPermissions(dir / "KVARDB.DAT", dir / "KVARNDX.NEW", lost) == 0 &&
          lost == 0;
      // The child leaves by _exit, so it does not run the rest of the tests or their cleanup a
      // second time. Status 100 means root was not given up, 101 that a call failed.
      _exit(done ? 0 : 101);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << what;
    for (const char* fresh : {"KVARDB.NEW", "KVARNDX.NEW"}) {
      struct stat st {};
      ASSERT_EQ(stat((dir / fresh).c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, c.given) << fresh << " of " << what;
      EXPECT_EQ(st.st_uid, 65534u) << fresh;
      EXPECT_EQ(st.st_gid, 65534u) << fresh;
      // With group 1 no list may be left on the new file, even where the user's has one. The other
      // cases have the runner's group, and there the two files' lists must be equal.
      EXPECT_EQ(test::AccessListOf(dir / fresh),
                c.group == 1 ? "" : test::AccessListOf(dir / "KVARDB.DAT"))
          << fresh << " of " << what;
    }
  }
}

// The wrapper passes calls on to the real file system but remembers which names were created
// through it. Opening for writing, and being the target of CopyPermissions or GiveOwner, is
// allowed for those names alone; reading is open to the rest.
TEST(ExistingFilesReadOnly, OnlyWhatItCreatedIsOpenedForWriting) {
  test::TempDir dir;
  dir.Write("KVARDB.DAT", "user");
  PosixFileSystem posix;
  ExistingFilesReadOnly file_system(posix);
  std::unique_ptr<File> file;
  EXPECT_EQ(file_system.Open(dir / "KVARDB.DAT", OpenMode::ReadWrite, file), EACCES);
  EXPECT_EQ(file_system.Open(dir / "KVARDB.DAT", OpenMode::ReadOnly, file), 0);
  int lost = 0;
  // The user's file is the target here and is refused. Further down it is only the source, with a
  // created file as the target, and the same call succeeds.
  EXPECT_EQ(file_system.CopyPermissions(dir / "KVARDB.DAT", dir / "KVARDB.DAT", lost), EACCES);
  EXPECT_EQ(file_system.GiveOwner(dir / "KVARDB.DAT", dir / "KVARDB.DAT"), EACCES);
  EXPECT_EQ(Write(file_system, dir / "KVARDB.NEW", OpenMode::CreateNew, "new"), 0);
  EXPECT_EQ(file_system.Open(dir / "KVARDB.NEW", OpenMode::ReadWrite, file), 0);
  EXPECT_EQ(file_system.CopyPermissions(dir / "KVARDB.DAT", dir / "KVARDB.NEW", lost), 0);
  // Renamed, it is still ours; renamed to, a name of the user's is not.
  EXPECT_EQ(file_system.RenameNoReplace(dir / "KVARDB.NEW", dir / "KVARDB.TMP"), 0);
  EXPECT_EQ(file_system.Open(dir / "KVARDB.TMP", OpenMode::ReadWrite, file), 0);
  // EACCES and not ENOENT, though nothing stands there any more: the right to write moved to the
  // new name with the rename, and the old one lost it.
  EXPECT_EQ(file_system.Open(dir / "KVARDB.NEW", OpenMode::ReadWrite, file), EACCES);
  EXPECT_EQ(dir.Read("KVARDB.DAT"), "user");
}

}  // namespace
}  // namespace jb::pc
