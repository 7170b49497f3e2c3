// joinbase --check: both pairs checked as a merge would check them, reading only, and
// what it found said pair by pair on standard output.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "dbase/bytes.h"
#include "dbase/index_format.h"
#include "joinbase_directory.h"
#include "support/joinbase_process.h"

namespace jb::test {
namespace {

namespace ndx = dbase::ndx;

// Reads the 32-bit number at byte offset at, with no bounds check of its own: the caller must know
// that four bytes lie there.
uint32_t Peek32(const std::string& bytes, size_t at) {
  return dbase::Get32(reinterpret_cast<const uint8_t*>(bytes.data() + at));
}

// The check, watched: it must neither create, write, remove nor rename anything.
ProcessResult RunCheck(const TempDir& dir, const std::vector<std::string>& more = {}) {
  // Non-blocking, so that reading an empty queue returns -1 at once instead of waiting for an
  // event that should never come.
  const int watch = inotify_init1(IN_NONBLOCK);
  // Opening a file to read it and reading it are not in the mask, so the check's own work raises
  // no event; IN_CLOSE_WRITE reports even a file opened for writing and closed unwritten. The
  // watch starts here, after the caller has prepared the directory, so those preparations do not
  // count.
  inotify_add_watch(watch, dir.Path().c_str(),
                    IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_DELETE | IN_MOVE | IN_ATTRIB);
  std::vector<std::string> arguments = {"--check"};
  arguments.insert(arguments.end(), more.begin(), more.end());
  const ProcessResult run = RunJoinbase(dir.Path(), arguments, "");
  char events[4096];
  // The run has ended, so whatever it did is queued by now. A single event would make read return
  // its size in bytes, not -1.
  EXPECT_EQ(read(watch, events, sizeof events), -1) << "the check changed the directory";
  close(watch);
  return run;
}

// Goes from a sound directory to one without the user's pair, then to an index whose keys cannot
// be worked out: all three end with status 0.
TEST(Check, SoundPairsAreSaidSound) {
  Directory d;
  const ProcessResult run = RunCheck(d.dir);
  EXPECT_EQ(run.status, 0) << run.output << run.errors;
  EXPECT_EQ(run.output,
            "KVARDB.DAT and KVARNDX.DAT: sound: 3 records, and the index agrees with them.\n"
            "KVARDB.DEF and KVARNDX.DEF: sound: 4 records, and the index agrees with them.\n");
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(RunCheck(d.dir, {"-q"}).output, "") << "--quiet: only what is not sound";

  // A first installation: the user's pair is not there, which is no fault. From
  // elsewhere, with the directory named.
  unlink((d.dir / "KVARDB.DAT").c_str());
  // Both files go: with only one of the two gone, the check reports a fault and ends with status
  // 1.
  unlink((d.dir / "KVARNDX.DAT").c_str());
  TempDir elsewhere;
  // Run directly, since RunCheck starts joinbase in the directory it watches and names no other.
  const ProcessResult named = RunJoinbase(elsewhere.Path(), {d.dir.Path(), "--check"}, "");
  EXPECT_EQ(named.status, 0);
  // rfind with position 0 can match only at the start, so this asks whether the output begins with
  // the line.
  EXPECT_EQ(named.output.rfind("KVARDB.DAT and KVARNDX.DAT: not there.\n", 0), 0u) << named.output;

  // Keys of an expression joinbase cannot work out from the record: not checked, and
  // said so.
  WriteIndex(d.dir / "KVARNDX.DEF", "TRIM(CITY)+COMPANY", 40, false,
             {{"CIT sBETA", 2}, {"CIT sDELTA", 4}, {"CIT sEPSILON", 3}, {"CIT sGAMMA", 1}});
  // The supplied records lie in the order GAMMA 1, BETA 2, EPSILON 3, DELTA 4, so the entries just
  // written name each once. That keeps the pair sound, and the unchecked keys are a note that
  // leaves the status at 0.
  const ProcessResult unchecked = RunCheck(d.dir);
  EXPECT_EQ(unchecked.status, 0) << unchecked.output;
  EXPECT_TRUE(unchecked.Showed(
      "KVARDB.DEF and KVARNDX.DEF: sound: 4 records, and the index names each of them once.\n"
      "KVARDB.DEF and KVARNDX.DEF: the keys were not checked against the records: joinbase "
      "cannot work out KVARNDX.DEF's expression, TRIM(CITY)+COMPANY (only COMPANY, through "
      "UPPER, LOWER and the TRIMs).\n"))
      << unchecked.output;
  EXPECT_EQ(RunCheck(d.dir, {"-q"}).output, "");
}

// Each fault a copy or another program may leave, said with the record and the company
// it concerns; the pair is not sound (status 1), and nothing is changed.
TEST(Check, WhatIsFoundIsSaidPairByPair) {
  // Makes a damage step that rewrites the user's index over an unchanged table, whose records are
  // DELTA 1, ALPHA 2 and BETA 3.
  const auto index_entries = [](const IndexEntries& entries, bool unique) {
    // Captured by value: the step runs long after the braced list passed as entries is gone.
    return [=](TempDir& d) { WriteIndex(d / "KVARNDX.DAT", "COMPANY", 31, unique, entries); };
  };
  // The lines in said must all appear, but a case need not list everything the check reports. In
  // the first case 545 + 2 * 330 + 100 bytes are kept: two whole records of 330 bytes and 100
  // bytes of the third, so the header's count of 3 no longer holds.
  const struct {
    const char* what;
    std::function<void(TempDir&)> damage;
    std::vector<const char*> said;  // lines, after "KVARDB.DAT and KVARNDX.DAT: "
  } cases[] = {
      {"table cut short",
       [](TempDir& d) { std::filesystem::resize_file(d / "KVARDB.DAT", 545 + 2 * 330 + 100); },
       {"not sound: 2 findings.",
        "KVARDB.DAT holds 2 records where its header counts 3: it was cut short.",
        "an entry of KVARNDX.DAT names record 3, and KVARDB.DAT holds 2."}},
      {"a record named twice",
       index_entries({{"ALPHA", 2}, {"BETA", 3}, {"DELTA", 2}, {"DELTA", 1}}, false),
       {"two entries name record 2 (ALPHA)."}},
      {"a record named by none",
       index_entries({{"ALPHA", 2}, {"BETA", 3}}, false),
       {"not sound: 1 finding.", "no entry of KVARNDX.DAT names record 1 (DELTA)."}},
      {"keys out of date",
       index_entries({{"ALPHA", 3}, {"BETA", 2}, {"DELTA", 1}}, true),
       {"not sound: 2 findings; a merge would still take the pair.",
        "the entry for record 3 has the key ALPHA while the record's COMPANY is BETA.",
        "the entry for record 2 has the key BETA while the record's COMPANY is ALPHA."}},
      {"keys out of date, of an expression of COMPANY",
       [](TempDir& d) {
         // Capitals sort before small letters, so these keys are in order and only their content
         // is wrong: ALPHA and BETA should be alpha and beta, while delta agrees. Hence two
         // findings, of which the first is looked for.
         WriteIndex(d / "KVARNDX.DAT", "LOWER(COMPANY)", 31, true,
                    {{"ALPHA", 2}, {"BETA", 3}, {"delta", 1}});
       },
       {"not sound: 2 findings; a merge would still take the pair.",
        "the entry for record 2 has the key ALPHA while the record gives the key alpha (its "
        "COMPANY is ALPHA)."}},
      {"keys out of order",
       [](TempDir& d) {
         std::string index = d.Read("KVARNDX.DAT");
         // The header gives the root as a page number; times the page size it is a byte offset,
         // and the entries begin kEntries further on. Three keys fit in one page, so the root
         // holds them itself.
         const size_t first = Peek32(index, ndx::kRoot) * ndx::kPageSize + ndx::kEntries;
         const size_t size = ndx::EntrySizeFor(31);
         // Whole entries change places, record numbers included, so the page reads BETA, ALPHA,
         // DELTA and every key still belongs to its record: order is the only fault.
         std::swap_ranges(&index[first], &index[first + size], &index[first + size]);
         d.Write("KVARNDX.DAT", index);
       },
       {"the keys of KVARNDX.DAT are out of order: ALPHA comes after BETA."}},
      {"keys out of order, holding a terminal's controls",
       [](TempDir& d) {
         // A line feed and an escape sequence that clears the screen: the report must show each
         // control as a visible character, not send it to the terminal. The keys are written in
         // order and swapped below, and neither is its record's COMPANY.
         WriteIndex(d / "KVARNDX.DAT", "COMPANY", 31, false,
                    {{"A\nZ", 2}, {"B\x1B[2J", 3}, {"DELTA", 1}});
         std::string index = d.Read("KVARNDX.DAT");
         const size_t first = Peek32(index, ndx::kRoot) * ndx::kPageSize + ndx::kEntries;
         const size_t size = ndx::EntrySizeFor(31);
         std::swap_ranges(&index[first], &index[first + size], &index[first + size]);
         d.Write("KVARNDX.DAT", index);
       },
       {"the keys of KVARNDX.DAT are out of order: A\u25D9Z comes after B\u2190[2J.",
        "the entry for record 2 has the key A\u25D9Z while the record's COMPANY is ALPHA."}},
      {"a record a unique index on another expression leaves out",
       [](TempDir& d) {
         // Record 2 has no entry, as in the case of a record named by none, but here the index is
         // unique. Such an index may leave records out, so a merge would still take the pair.
         WriteIndex(d / "KVARNDX.DAT", "CITY", 20, true, {{"CIT uBETA", 3}, {"CIT uDELTA", 1}});
       },
       {"not sound: 1 finding; a merge would still take the pair.",
        "record 2 (ALPHA) is not in the unique index on CITY, so a merge leaves it out."}},
      {"index not there",
       [](TempDir& d) { unlink((d / "KVARNDX.DAT").c_str()); },
       {"KVARNDX.DAT, the index of KVARDB.DAT, is not there."}},
      {"table not there",
       [](TempDir& d) { unlink((d / "KVARDB.DAT").c_str()); },
       {"KVARDB.DAT is not there, only its index."}},
      {"an index page damaged",
       [](TempDir& d) {
         std::string index = d.Read("KVARNDX.DAT");
         // The first byte after the 512-byte header page: the header stays as it was and the
         // damage lies in the tree.
         index[512] = '\x7F';
         d.Write("KVARNDX.DAT", index);
       },
       {"KVARNDX.DAT cannot be read as an index (status 120: the file is not a dBASE index, or"
        " is damaged; rebuild it with your dBASE program)."}},
      {"not a table",
       [](TempDir& d) { d.Write("KVARDB.DAT", "no table"); },
       {"KVARDB.DAT cannot be read as a table (status 115: the file is not a dBASE table, or is"
        " damaged)."}},
      {"a field of the directory missing, and COMPANY of another width",
       [](TempDir& d) {
         unlink((d / "KVARDB.DAT").c_str());
         unlink((d / "KVARNDX.DAT").c_str());
         Layout layout;
         for (const auto& field : CurrentLayout()) {
           if (field.first != "CITY") layout.push_back(field);
         }
         // The first field is COMPANY; 30 is one less than the width a merge needs. With CITY left
         // out above, one table shows both faults.
         layout[0].second = 30;
         WritePair(d / "KVARDB.DAT", d / "KVARNDX.DAT", layout, {MakeCompany("ALPHA")});
       },
       {"KVARDB.DAT has no field CITY, which a merge needs.",
        "the COMPANY field of KVARDB.DAT is 30 characters wide, where a merge needs 31."}},
  };
  for (const auto& c : cases) {
    // A fresh directory for each case, so that no damage carries over to the next.
    Directory d;
    c.damage(d.dir);
    // Taken after the damage, so the comparison at the end shows only what the check itself did.
    const auto before = Snapshot(d.dir);
    const ProcessResult run = RunCheck(d.dir);
    EXPECT_EQ(run.status, 1) << c.what << "\n" << run.output << run.errors;
    for (const char* line : c.said) {
      // The line break put before the output lets its first line match like the others; with one
      // on either side, only a whole line counts, never part of a longer one.
      EXPECT_NE(
          ("\n" + run.output).find(std::string("\nKVARDB.DAT and KVARNDX.DAT: ") + line + "\n"),
          std::string::npos)
          << c.what << ": " << line << "\n"
          << run.output;
    }
    // A fault in the user's pair must not keep the supplied pair from being checked and reported.
    EXPECT_TRUE(run.Showed("KVARDB.DEF and KVARNDX.DEF: sound: 4 records")) << run.output;
    EXPECT_EQ(Snapshot(d.dir), before) << c.what;
  }
}

// A tree whose pages lead a search elsewhere walks whole: only searches find it out.
TEST(Check, KeysASearchCannotFindAreSaid) {
  TempDir dir;
  WritePair(dir / "KVARDB.DAT", dir / "KVARNDX.DAT", CurrentLayout(), Firms(0, 100));
  std::string index = dir.Read("KVARNDX.DAT");
  const size_t root = Peek32(index, ndx::kRoot) * ndx::kPageSize;
  // In a leaf the child number is 0. Were the root a leaf, the next step would alter a record's
  // own key and test another fault.
  ASSERT_NE(Peek32(index, root + ndx::kEntries + ndx::kChild), 0u) << "the root is interior";
  // An interior key is the highest of its subtree, and a search goes down at the first key not
  // below the one sought. With FIRM 000 here, a search for FIRM 001 passes this subtree by, though
  // the key is in it; a walk visits every child regardless.
  std::memcpy(&index[root + ndx::kEntries + ndx::kKey], "FIRM 000", 8);  // below its subtree
  dir.Write("KVARNDX.DAT", index);
  const ProcessResult run = RunCheck(dir);
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_TRUE(
      run.Showed("KVARDB.DAT and KVARNDX.DAT: a search of KVARNDX.DAT for the key FIRM 001"
                 " does not find it.\n"))
      << run.output;
  // The leaves were not touched, so the walk meets the keys in order.
  EXPECT_FALSE(run.Showed("out of order")) << run.output;
}

TEST(Check, NamesAMergeWouldRefuseAreRefused) {
  // A refusal differs from a finding: status 2 instead of 1, words on standard error, and no pair
  // reported on standard output.
  const struct {
    const char* what;
    std::function<void(TempDir&)> make;
    const char* said;
  } cases[] = {
      {"two files to one name", [](TempDir& d) { d.Write("kvardb.def", "a copy"); },
       "joinbase: refused: several files answer to the name KVARDB.DEF in different letter "
       "case: KVARDB.DEF, kvardb.def."},
      {"a directory in the way",
       [](TempDir& d) {
         unlink((d / "KVARNDX.DAT").c_str());
         std::filesystem::create_directory(d / "KVARNDX.DAT");
       },
       "joinbase: refused: KVARNDX.DAT is a directory, not a file."},
      {"nothing to check",
       [](TempDir& d) {
         for (const auto& entry : std::filesystem::directory_iterator(d.Path())) {
           std::filesystem::remove(entry.path());
         }
       },
       "joinbase: refused: none of KVARDB.DAT, KVARNDX.DAT, KVARDB.DEF and KVARNDX.DEF is in "},
      // A crash between the renames of a merge: the user's pair "not there" is no first
      // installation.
      {"an exchange left part-way",
       [](TempDir& d) {
         // The state between the two halves of an exchange: the user's files already have their
         // .OLD names, and the new ones do not yet have the .DAT names.
         std::filesystem::rename(d / "KVARDB.DAT", d / "KVARDB.OLD");
         std::filesystem::rename(d / "KVARNDX.DAT", d / "KVARNDX.OLD");
         d.Write("KVARDB.NEW", d.Read("KVARDB.DEF"));
         d.Write("KVARNDX.NEW", d.Read("KVARNDX.DEF"));
       },
       "joinbase: refused: an earlier joinbase stopped part-way through exchanging the names: "
       "your table is KVARDB.OLD and your index KVARNDX.OLD; the new table is KVARDB.NEW and its "
       "index KVARNDX.NEW. Until the exchange is finished, the pairs are not what a merge would "
       "read: run joinbase to finish the merge, or joinbase --undo to finish the undo"},
  };
  for (const auto& c : cases) {
    Directory d;
    c.make(d.dir);
    const ProcessResult run = RunCheck(d.dir);
    EXPECT_EQ(run.status, 2) << c.what;
    EXPECT_EQ(run.output, "") << c.what;
    // Compared only as a beginning, since a message may go on with the directory's path, which
    // differs from run to run.
    EXPECT_EQ(run.errors.rfind(c.said, 0), 0u) << run.errors;
  }
}

// A merge renames the pairs while it works: a check then would read them half-way. It
// takes the directory's lock as a merge does, so it never meets one at work; checks share
// the lock among themselves.
TEST(Check, NeverReadsWhileAMergeWorks) {
  Directory d;
  ProcessResult check;
  // The check runs inside the callback, while the merge waits at its question and holds the lock;
  // the y is typed only afterwards.
  const ProcessResult merge = RunProgramWhenShown(
      "joinbase", d.dir.Path(), {}, "OK to continue?",
      [&] { check = RunJoinbase(d.dir.Path(), {"--check"}, ""); }, "y");
  EXPECT_EQ(check.status, 2) << check.output << check.errors;
  EXPECT_EQ(check.output, "");
  EXPECT_EQ(check.errors, "joinbase: refused: another joinbase is working in " + d.dir.Path() +
                              ". Let it end, then run joinbase again.\n");
  // The refused check did not disturb the merge, which goes on to its end.
  EXPECT_EQ(merge.status, 0) << merge.errors;

  const int fd = open(d.dir.Path().c_str(), O_RDONLY | O_DIRECTORY);
  // LOCK_NB makes a lock held by another fail the test at once instead of hanging it.
  ASSERT_EQ(flock(fd, LOCK_SH | LOCK_NB), 0);  // as another check holds it
  const ProcessResult beside = RunCheck(d.dir);
  // Closing gives up the lock, so it must come after the run: the check has to succeed while this
  // shared lock is held, which it could not if it asked for an exclusive one.
  close(fd);
  EXPECT_EQ(beside.status, 0) << beside.errors;
}

}  // namespace
}  // namespace jb::test
