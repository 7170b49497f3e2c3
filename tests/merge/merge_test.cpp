// The merge in one process: what a plain run cannot show (the record display, the bar,
// colours) and failures that only the fault-injecting layer can make.
#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <vector>

#include "merge/company_key.h"
#include "merge/index_check.h"
#include "merge/new_database.h"
#include "merge/record_transfer.h"
#include "merge/run_summary.h"
#include "merge_world.h"
#include "pc/testing/fixed_clock.h"
#include "support/company_pairs.h"
#include "support/prompt_counter.h"

namespace jb::test {
namespace {

// Runs merges inside the test process against real files in a temporary directory, then judges
// them by the emulated screen, the files left on disk and the report's text. A test that uses bare
// file names builds its MergeWorld first, because the world makes its own directory the current
// one; the keys a run will wait for are scripted before it starts. The bar tests call
// CreateNewDatabase and TransferRecords directly on open handles, while the others go through a
// whole MergeRun. Failures come from the world's fault-injecting layer or from small file systems
// defined inside a test. The text and key-expression tests need no world.
int FullBlocks(const MergeWorld& w) {
  const std::string row = w.pc.RawRow(25);
  return static_cast<int>(std::count(row.begin(), row.end(), '\xDB'));
}

struct NewPair {
  int16_t table = 0, index = 0, length = 0;
};

NewPair Create(MergeWorld& w) {
  NewPair p;
  // CreateNewDatabase fills in the length before the index handle, while TransferRecords takes the
  // index before the length. All three are int16_t, so a mix-up compiles without a word; the named
  // members keep the two orders apart.
  merge::CreateNewDatabase(w.context, "KVARDB.NEW", "KVARNDX.NEW", p.table, p.length, p.index);
  return p;
}

TEST(TransferRecords, RecordDisplayAndBar) {
  MergeWorld w;
  // The ranges are half open: this table holds FIRM 000 to FIRM 199, and the next one FIRM 150 to
  // FIRM 159, ten companies that the first pass has already added.
  WritePair("KVARDB.DAT", "KVARNDX.DAT", CurrentLayout(), Firms(0, 200));
  WritePair("KVARDB.DEF", "KVARNDX.DEF", CurrentLayout(), Firms(150, 160));
  NewPair p = Create(w);
  EXPECT_EQ(p.length, 330);
  merge::TransferRecords(w.context, "KVARDB.DAT", "KVARNDX.DAT", p.table, p.index, p.length);
  EXPECT_EQ(w.pc.ColumnOf(12, "Adding records from KVARDB.DAT"), 24);
  EXPECT_EQ(w.pc.ColumnOf(15, "MENU ID: " + FirmName(199)), 20);
  // The blank after the number is part of the check: it pins the end of the number, so 2001 would
  // not pass for 200.
  EXPECT_EQ(w.pc.ColumnOf(16, "Record:   200 "), 20);
  EXPECT_EQ(FullBlocks(w), 80) << "200 entries of 200";

  // The second pass: every entry is there already; the number shows 0 throughout.
  merge::TransferRecords(w.context, "KVARDB.DEF", "KVARNDX.DEF", p.table, p.index, p.length);
  // The display follows the entry being read, not the one being added, so the last company of the
  // second source shows although nothing was copied from it.
  EXPECT_EQ(w.pc.ColumnOf(15, "MENU ID: " + FirmName(159)), 20);
  EXPECT_EQ(w.pc.ColumnOf(16, "Record:   0 "), 20);
  EXPECT_EQ(w.pc.RawRow(25), std::string(80, '\xDB'));
}

TEST(TransferRecords, TheBarStopsShortWhenTheIndexHasFewerEntries) {
  MergeWorld w;
  // Each company twice: the unique index leaves out the later fifty, as dBASE does.
  std::vector<Company> twice = Firms(0, 50);
  // The repeats become records 51 to 100, so the table has 100 records and its unique index 50
  // entries.
  for (const Company& c : Firms(0, 50)) twice.push_back(c);
  WritePair("KVARDB.DAT", "KVARNDX.DAT", CurrentLayout(), twice);
  NewPair p = Create(w);
  merge::TransferRecords(w.context, "KVARDB.DAT", "KVARNDX.DAT", p.table, p.index, p.length);
  // The transfer walks the index entries but the bar is scaled to the table's records: 50 of 100
  // fills 40 of the 80 columns, and the bar is left there.
  EXPECT_EQ(FullBlocks(w), 40);
  EXPECT_EQ(w.pc.RawRow(25).substr(40), std::string(40, '\xB0'));
  EXPECT_EQ(w.pc.ColumnOf(16, "Record:   50 "), 20);
}

// FIRM 000 to FIRM 009 are records 1 to 10 of the user's table, unless a case adds
// records; the user's index is damaged, out of date or on another expression. An index
// that would lose or double a company is reported and nothing renamed; one that loses
// nothing merges, and the summary says what the check found.
TEST(TransferRecords, AnIndexThatDoesNotMatchItsTable) {
  IndexEntries in_order;
  for (int n = 0; n < 10; ++n) in_order.emplace_back(FirmName(n), n + 1);
  IndexEntries swapped = in_order;
  std::swap(swapped[0].second, swapped[1].second);
  IndexEntries upper_half, cities;
  for (int n = 0; n < 10; ++n) {
    if (n % 2 == 0) upper_half.emplace_back(FirmName(n), n + 1);
    cities.emplace_back("CIT " + FirmName(9 - n), 10 - n);
  }
  IndexEntries cities_but_two = cities;
  cities_but_two.erase(cities_but_two.begin() + 6);  // record 4
  cities_but_two.erase(cities_but_two.begin() + 3);  // record 7
  const struct {
    const char* what;
    std::vector<Company> more;  // records 11 ... of the table
    std::function<void()> index;
    std::vector<std::string> finding;  // empty when the pair merges
    size_t merged;
    std::vector<std::string> said;
  } cases[] = {
      {"the index of the first half",
       {},
       [] { WritePair("HALF.DBF", "KVARNDX.DAT", CurrentLayout(), Firms(0, 5)); },
       {"No entry names record 6 (FIRM 005);", "5 of the 10 records have no entry"},
       0,
       {"Merging it would have left companies out."}},
      {"a non-unique index of the first half",
       {},
       [] { WritePair("HALF.DBF", "KVARNDX.DAT", CurrentLayout(), Firms(0, 5), false); },
       {"No entry names record 6 (FIRM 005);", "5 of the 10 records have no entry"},
       0,
       {}},
      {"an empty index",
       {},
       [] { WriteIndex("KVARNDX.DAT", "COMPANY", 31, true, {}); },
       {"No entry names record 1 (FIRM 000);", "10 of the 10 records have no entry"},
       0,
       {}},
      // The record named twice is taken once; the one its second entry should name is
      // left out.
      {"two entries for one record, none for another",
       {},
       [&] {
         IndexEntries twice = in_order;
         twice[1].second = 1;
         WriteIndex("KVARNDX.DAT", "COMPANY", 31, true, twice);
       },
       {"No entry names record 2 (FIRM 001);", "1 of the 10 records has no entry"},
       0,
       {}},
      {"an entry more, for a record named already",
       {},
       [&] {
         IndexEntries more = in_order;
         more.emplace_back("FIRM 004X", 5);
         WriteIndex("KVARNDX.DAT", "COMPANY", 31, false, more);
       },
       {},
       10,
       {"KVARNDX.DAT named a record more than once: 1 of its entries names a record that an"
        " earlier one names. Two entries name record 5 (FIRM 004). No company was lost or"
        " doubled: each record was taken once."}},
      {"a unique index on UPPER(COMPANY) that leaves records out",
       {},
       [&] { WriteIndex("KVARNDX.DAT", "UPPER(COMPANY)", 31, true, upper_half); },
       {"No entry names record 2 (FIRM 001);", "5 of the 10 records have no entry"},
       0,
       {}},
      {"keys of other records",
       {},
       [&] { WriteIndex("KVARNDX.DAT", "company ", 31, true, swapped); },
       {},
       10,
       {"KVARNDX.DAT was out of date: 2 of its entries have keys that do not match their"
        " records. The entry for record 2 has the key FIRM 000 while the record's COMPANY is"
        " FIRM 001. No company was lost: the new index is built from the records."}},
      {"a unique index on UPPER(TRIM(COMPANY)) that leaves a later duplicate out",
       {MakeCompany("Firm 003")},
       [&] { WriteIndex("KVARNDX.DAT", "upper( trim(COMPANY))", 31, true, in_order); },
       {},
       10,
       {"In your KVARDB.DAT, 1 record repeated a company listed earlier in it; each company"
        " was kept once."}},
      {"a non-unique index without a record whose company another record has",
       {MakeCompany(FirmName(3))},
       [&] { WriteIndex("KVARNDX.DAT", "COMPANY", 31, false, in_order); },
       {},
       10,
       {"In your KVARDB.DAT, 1 record repeated a company listed earlier in it"}},
      {"an index on CITY",
       {},
       [&] { WriteIndex("KVARNDX.DAT", "CITY", 20, false, cities); },
       {},
       10,
       {}},
      {"a unique index on CITY that leaves records out",
       {},
       [&] { WriteIndex("KVARNDX.DAT", "CITY", 20, true, cities_but_two); },
       {},
       8,
       {"2 records of KVARDB.DAT were not in its index KVARNDX.DAT and are not in the merged"
        " database; the first is record 4 (FIRM 003)."}},
  };
  for (const auto& c : cases) {
    MergeWorld w;
    std::vector<Company> table_rows = Firms(0, 10);
    table_rows.insert(table_rows.end(), c.more.begin(), c.more.end());
    WritePair("KVARDB.DAT", "FIRST.NDX", CurrentLayout(), table_rows);
    c.index();
    const std::string table = w.dir.Read("KVARDB.DAT"), index = w.dir.Read("KVARNDX.DAT");
    w.pc.backend.TypeAfter(1000, c.finding.empty() ? " y" : " ");
    const std::optional<merge::Outcome> outcome = w.Run();
    std::string screen;
    for (int row = 1; row <= 25; ++row) screen += w.pc.Row(row) + "\n";
    const std::string summary = w.context.report.summary + w.context.report.warnings;
    for (const std::string& text : c.said) {
      EXPECT_TRUE(w.Said(text)) << c.what << ": " << text << "\n" << summary;
    }
    if (c.finding.empty()) {
      EXPECT_EQ(outcome, merge::Outcome::Merged) << c.what << "\n" << screen;
      EXPECT_EQ(ReadTable("KVARDB.DAT").size(), c.merged) << c.what;
      // A sound index on another expression: nothing but the merge to say.
      if (c.said.empty()) {
        EXPECT_EQ(summary.find("KVARNDX.DAT was"), std::string::npos) << summary;
      }
      continue;
    }
    EXPECT_EQ(outcome, merge::Outcome::DatabaseError) << c.what;
    EXPECT_NE(screen.find("Index KVARNDX.DAT does not match KVARDB.DAT"), std::string::npos)
        << c.what << "\n"
        << screen;
    for (const std::string& line : c.finding) {
      EXPECT_NE(screen.find(line), std::string::npos) << c.what << ": " << line << "\n" << screen;
    }
    EXPECT_EQ(w.pc.Row(25), "Press any key to continue...") << c.what;
    EXPECT_EQ(w.dir.Read("KVARDB.DAT"), table) << c.what;
    EXPECT_EQ(w.dir.Read("KVARNDX.DAT"), index) << c.what;
    EXPECT_FALSE(w.dir.Exists("KVARDB.OLD")) << c.what;
  }
}

// Keys as the messages show them: different keys never look the same.
TEST(IndexCheck, KeysShowWhatCannotBeSeen) {
  using namespace std::string_literals;
  // Keys that contain a NUL carry the s suffix; without it the string would be built from a plain
  // pointer and end at the first NUL, and the case would test a shorter key.
  const struct {
    std::string key;
    const char* shown;
  } cases[] = {
      {"BRAVO   ", "BRAVO"},
      {"BRAVO\0\0\0"s, "BRAVO\\0{3}"},
      {"BRAVO\0  "s, "BRAVO\\0"},
      {"A\0B\xFF\xFF"s, "A\\0B\\xFF{2}"},
      {"A\\0", "A\\\\0"},        // a backslash that was there
      {"A\0{2}"s, "A\\0\\{2}"},  // a NUL, then a brace that was there
      {"{}", "\\{}"},
      {"   ", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(merge::VisibleText(c.key), c.shown) << c.shown;
}

// The key expressions the check works out from COMPANY, and what they give.
TEST(CompanyKey, ExpressionsOfCompany) {
  // Nine characters and 22 blanks make 31, the full width of COMPANY, with two leading blanks so
  // that LTRIM and ALLTRIM give something other than TRIM.
  const std::string company = "  Acme Co" + std::string(22, ' ');
  const struct {
    const char* expression;
    const char* key;  // nullptr: not an expression of COMPANY alone
  } cases[] = {
      {"COMPANY", "  Acme Co   "},
      {" company ", "  Acme Co   "},
      {"UPPER(COMPANY)", "  ACME CO   "},
      {"lower( Company )", "  acme co   "},
      {"TRIM(COMPANY)", "  Acme Co   "},
      {"UPPER(LTRIM(COMPANY))", "ACME CO     "},
      {"ALLTRIM((COMPANY))", "Acme Co     "},
      {"RTRIM(UPPER(LTRIM(COMPANY)))", "ACME CO     "},
      {"CITY", nullptr},
      {"UPPER(COMPANY)+CITY", nullptr},
      {"SUBSTR(COMPANY,1,5)", nullptr},
      {"TRIM(COMPANY)+TRIM(CITY)", nullptr},
      {"UPPER(COMPANY", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    const std::optional<merge::CompanyKey> key = merge::CompanyKey::Of(c.expression);
    // Support for an expression is settled before any key is computed. This is an ASSERT because a
    // key that turned up for a nullptr case would go on to a comparison with no expected text.
    ASSERT_EQ(key.has_value(), c.key != nullptr) << c.expression;
    if (!key) continue;
    std::string computed;
    // The key is brought to 12 characters: ALLTRIM leaves the 7 of "Acme Co" and 5 blanks are
    // added. The same padding puts back what TRIM takes off, so TRIM(COMPANY) gives the same key
    // as COMPANY.
    key->Compute(company, 12, computed);
    EXPECT_EQ(computed, c.key) << c.expression;
  }
}

Layout CompanyWidth30() {
  Layout layout = CurrentLayout();
  // One less than the 31 that the other case gives COMPANY. The fields can all be read, so the
  // failure comes later, when the key is added to the index.
  layout[0].second = 30;
  return layout;
}

// How many more tables the engine would open.
int FreeHandles(dbase::Engine& db, const std::string& table) {
  std::vector<int16_t> handles;
  // Opens the same table again and again until the engine refuses, with the handle set back to 0
  // before each try. A table that cannot be opened at all gives 0, the same as an engine with no
  // handle left.
  for (int16_t status = 0, type = 0, handle = 0;; handle = 0) {
    db.OpenDBF(handle, status, table, type, 0);
    if (status != 0) break;
    handles.push_back(handle);
  }
  int16_t status = 0;
  // Closing them again leaves the engine as it was found, so the count can be taken in the middle
  // of a test.
  for (int16_t handle : handles) db.CloseDBF(handle, status, 1);
  return static_cast<int>(handles.size());
}

TEST(TransferRecords, AMissingFieldOrAWrongCompanyWidthEndsWithAReport) {
  const struct {
    Layout layout;
    const char* operation;
  } cases[] = {
      {{{"COMPANY", 31}, {"CITY", 20}}, " Operation: GetFLD (PRE)."},
      {CompanyWidth30(), " Operation: Adding index key."},
  };
  for (const auto& c : cases) {
    MergeWorld w;
    // Only the .DEF pair exists, so a KVARDB.DAT found after the run could only have come from the
    // merge itself.
    WritePair("KVARDB.DEF", "KVARNDX.DEF", c.layout, Firms(0, 3));
    w.pc.backend.TypeAfter(1000, " ");
    EXPECT_EQ(w.Run(), merge::Outcome::DatabaseError);
    // ColumnOf counts columns from 1 and gives 0 when the text is not on the row.
    EXPECT_NE(w.pc.ColumnOf(14, c.operation), 0) << c.operation << "\n" << w.pc.Row(14);
    EXPECT_FALSE(w.dir.Exists("KVARDB.DAT"));
    // Of 15 handles, 2 belong to the new pair, so 13 must be free. A source table and index left
    // open after the error would bring the count down to 11.
    EXPECT_EQ(FreeHandles(w.db, "KVARDB.DEF"), 15 - 2)
        << c.operation << ": the source pair is closed, only the new pair stays open";
  }
}

// A supplied COMPANY narrower than the keys, "FIRM 00", begins companies the user has
// ("FIRM 000"): it is another company, never taken for one of them, and fails as a key
// of that width does; one no entry names is a company the merge would lose.
TEST(TransferRecords, ACompanyNarrowerThanTheKeysIsNeverTakenForOneItBegins) {
  Layout narrow = CurrentLayout();
  narrow[0].second = 7;
  const struct {
    const char* what;
    std::function<void()> index;
    const char* shown;
  } cases[] = {
      {"named by its index", [] {}, " Operation: Adding index key."},
      {"named by no entry", [] { WriteIndex("KVARNDX.DEF", "COMPANY", 7, false, {}); },
       "No entry names record 1 (FIRM 00);"},
  };
  for (const auto& c : cases) {
    MergeWorld w;
    WritePair("KVARDB.DAT", "KVARNDX.DAT", CurrentLayout(), Firms(0, 3));
    WritePair("KVARDB.DEF", "KVARNDX.DEF", narrow, Firms(0, 1));
    c.index();
    const std::string table = w.dir.Read("KVARDB.DAT");
    w.pc.backend.TypeAfter(1000, " y");
    EXPECT_EQ(w.Run(), merge::Outcome::DatabaseError) << c.what;
    std::string screen;
    for (int row = 1; row <= 25; ++row) screen += w.pc.Row(row) + "\n";
    EXPECT_NE(screen.find(c.shown), std::string::npos) << c.what << "\n" << screen;
    EXPECT_EQ(w.dir.Read("KVARDB.DAT"), table) << c.what;
    EXPECT_FALSE(w.dir.Exists("KVARDB.OLD")) << c.what;
  }
}

// A report's operation may carry a field's value; on standard error its bytes are glyphs.
TEST(RunSummary, AFieldsBytesReachTheTerminalAsGlyphs) {
  // ESC followed by [2J clears a terminal when written raw. The summary must show ESC as a left
  // arrow and byte 0x81 as a u with diaeresis, both in UTF-8.
  const std::string summary = merge::DatabaseErrorSummary(
      "copying", 110, "PutFLD (COMPANY) (\x1B[2JACME\x81)", "KVARDB.NEW and KVARNDX.NEW");
  EXPECT_NE(summary.find("(\xE2\x86\x90[2JACME\xC3\xBC)"), std::string::npos) << summary;
  EXPECT_EQ(summary.find('\x1B'), std::string::npos);
}

// A merge of three companies on a file system of the test's, which ends on a database
// error; the summary it leaves.
std::string SummaryOfAFailedMerge(MergeWorld& w, pc::FileSystem& files) {
  // WritePair is not given the failing file system, so the sources are sound and the merge alone
  // meets the fault.
  WritePair("KVARDB.DAT", "KVARNDX.DAT", CurrentLayout(), Firms(0, 3));
  // A second set of DOS, file routines and engine is built on the given files, while screen,
  // keyboard and clock stay the world's. The report therefore lands in this local context: w.Said
  // would not find it, but the rows of w.pc show the run.
  pc::Dos dos{files};
  dosfile::FileRoutines file_routines{dos};
  dbase::Engine db{files, w.clock, [](const char*) -> const char* { return nullptr; }};
  merge::MergeContext context{w.pc.con, w.display, w.progress, file_routines, db, files, ""};
  w.pc.backend.TypeAfter(1000, " ");
  EXPECT_EQ(merge::MergeRun(context).Run(), merge::Outcome::DatabaseError);
  return context.report.summary;
}

// A full disk at the new table's header is said as a full disk.
TEST(MergeRun, AFullDiskAtTheNewTablesHeaderIsSaidAsSuch) {
  struct FullFile : pc::File {
    explicit FullFile(std::unique_ptr<pc::File> file) : inner(std::move(file)) {}
    int ReadAt(void* data, size_t size, uint64_t offset, size_t& got) override {
      return inner->ReadAt(data, size, offset, got);
    }
    // Writing is the one operation refused; the rest pass through to the real file, so the first
    // failure is the write of the header and not the creation of the file.
    int WriteAt(const void*, size_t, uint64_t) override { return ENOSPC; }
    int Sync() override { return inner->Sync(); }
    int Size(uint64_t& size) override { return inner->Size(size); }
    int Truncate(uint64_t size) override { return inner->Truncate(size); }
    int Close() override { return inner->Close(); }
    std::unique_ptr<pc::File> inner;
  };
  struct FullDisk : pc::PosixFileSystem {
    int Open(const std::string& name, pc::OpenMode mode, std::unique_ptr<pc::File>& file) override {
      // The real open comes first, so a new file does appear in the directory, empty. That is why
      // the summary must warn that KVARDB.NEW may be incomplete.
      const int err = PosixFileSystem::Open(name, mode, file);
      // Sources opened read-only keep their plain file. A failed open is passed on unwrapped, as
      // there is no file to wrap.
      if (err == 0 && mode != pc::OpenMode::ReadOnly)
        file = std::make_unique<FullFile>(std::move(file));
      return err;
    }
  } full;
  MergeWorld w;
  const std::string summary = SummaryOfAFailedMerge(w, full);
  EXPECT_NE(w.pc.ColumnOf(13, " Error number:  39"), 0) << w.pc.Row(13);
  EXPECT_NE(w.pc.ColumnOf(14, "Writing new DB header (BuildDBF)"), 0) << w.pc.Row(14);
  EXPECT_NE(summary.find("gave status 39 (the disk is full"), std::string::npos) << summary;
  EXPECT_NE(summary.find("KVARDB.NEW may be incomplete; the next run removes it"),
            std::string::npos)
      << summary;
}

// A directory that takes no new file (read-only) is left without one, and the summary
// says none was begun.
TEST(MergeRun, ADirectoryThatTakesNoNewFileIsToldApart) {
  struct ReadOnlyDirectory : pc::PosixFileSystem {
    int Open(const std::string& name, pc::OpenMode mode, std::unique_ptr<pc::File>& file) override {
      // Refusing just the two creating modes lets the sources open normally, so the run gets as
      // far as making its first new file.
      if (mode == pc::OpenMode::CreateNew || mode == pc::OpenMode::CreateReplace) return EACCES;
      return PosixFileSystem::Open(name, mode, file);
    }
  } read_only;
  MergeWorld w;
  const std::string summary = SummaryOfAFailedMerge(w, read_only);
  EXPECT_NE(summary.find("joinbase: your database was not changed, and no new one was begun.\n"),
            std::string::npos)
      << summary;
  // Nothing was created here, so the warning about an incomplete file, right for a full disk,
  // would be wrong.
  EXPECT_EQ(summary.find("incomplete"), std::string::npos) << summary;
}

TEST(MergeRun, ColoursBecomeWhiteOnBlueOnAColourAdapter) {
  for (const bool colour : {true, false}) {
    MergeWorld w;
    // The adapter has to be set before the run, which chooses its colours from it.
    w.pc.machine.SetAdapter(colour ? pc::ColourTerminalAdapter() : pc::MonochromeTerminalAdapter());
    WritePair("KVARDB.DEF", "KVARNDX.DEF", CurrentLayout(), Firms(0, 2));
    w.pc.backend.TypeAfter(1000, "n");
    EXPECT_EQ(w.Run(), merge::Outcome::Declined);
    // The high half of the attribute is the background and the low half the foreground: 0x17 is
    // white (7) on blue (1), 0x07 white on black.
    EXPECT_EQ(w.pc.AttributeAt(12, 40), colour ? 0x17 : 0x07);
    EXPECT_EQ(w.pc.con.Row(), 24) << "the cursor ends on row 24";
    EXPECT_EQ(w.pc.con.Column(), 1);
  }
}

TEST(MergeRun, ADriveThatIsNotReadyNeverPrompts) {
  MergeWorld w;
  WritePair("KVARDB.DEF", "KVARNDX.DEF", CurrentLayout(), Firms(0, 2));
  test::PromptCounter prompts;
  w.dos.SetCriticalVector(&prompts);
  // From the first operation onward each one fails, so the run cannot get past its look at the
  // directory. The error must come back as a refusal on the screen, without a call to the
  // critical-error handler.
  w.file_system.FailFrom(1, ENOMEDIUM);
  w.pc.backend.TypeAfter(1000, " ");
  EXPECT_EQ(w.Run(), merge::Outcome::Refused);
  EXPECT_EQ(prompts.prompts, 0);
  EXPECT_NE(w.pc.ColumnOf(11, "The directory cannot be read (No medium found)"), 0) << w.pc.Row(11);
}

// Every file operation of a small merge made to fail in turn: the program never crashes,
// says what went wrong, and the user's pair stays as it was (or, after a completed
// exchange, is the .OLD pair).
TEST(MergeRun, EveryFileOperationFailingInTurn) {
  TempDir originals;
  WritePair(originals / "KVARDB.DAT", originals / "KVARNDX.DAT", CurrentLayout(), Firms(0, 30));
  WritePair(originals / "KVARDB.DEF", originals / "KVARNDX.DEF", CurrentLayout(), Firms(20, 60));
  // The targets are bare names, so a MergeWorld must exist before this is called. The copies
  // bypass the fault-injecting layer and use up none of its operation numbers.
  auto prepare = [&originals] {
    for (const char* name : {"KVARDB.DAT", "KVARNDX.DAT", "KVARDB.DEF", "KVARNDX.DEF"}) {
      std::filesystem::copy_file(originals / name, name);
    }
  };
  uint64_t operations = 0;
  {
    // A run without faults counts the operations. The inner scope ends this world, and with it its
    // current directory, before the next one is made.
    MergeWorld w;
    prepare();
    w.pc.backend.TypeAfter(1000, "y");
    ASSERT_EQ(w.Run(), merge::Outcome::Merged);
    operations = w.file_system.Operations();
  }
  // Guards the loop below: with a count near zero it would pass while testing almost nothing.
  ASSERT_GT(operations, 50u);
  std::map<std::optional<merge::Outcome>, int> endings;
  for (const int error : {EIO, ENOSPC}) {
    // The last round lies one past the counted operations, so no fault is due in it and the merge
    // should complete.
    for (uint64_t n = 1; n <= operations + 1; ++n) {
      MergeWorld w;
      w.file_system.skip_syncs = true;
      prepare();
      const std::string table = w.dir.Read("KVARDB.DAT"), index = w.dir.Read("KVARNDX.DAT");
      w.file_system.FailOperation(n, error);
      // The y agrees to the merge; the blank is for a report that waits for a key.
      w.pc.backend.TypeAfter(1000, "y ");
      const std::optional<merge::Outcome> reason = w.Run();
      ++endings[reason];
      const bool exchanged = w.dir.Exists("KVARDB.OLD");
      // KVARDB.OLD decides which of two states is demanded: both files exchanged with outcome
      // Merged, or both untouched. A run that renamed one file and then failed must have put it
      // back to pass.
      if (exchanged) {
        EXPECT_EQ(reason, merge::Outcome::Merged) << n;
        EXPECT_EQ(w.dir.Read("KVARDB.OLD"), table) << n;
        EXPECT_EQ(w.dir.Read("KVARNDX.OLD"), index) << n;
        // FIRM 000 to 029 and FIRM 020 to 059 share ten companies: 30 + 40 - 10 = 60, in the table
        // and in its index alike.
        EXPECT_EQ(ReadTable("KVARDB.DAT").size(), 60u) << n;
        EXPECT_EQ(WalkIndex("KVARNDX.DAT").size(), 60u) << n;
      } else {
        EXPECT_EQ(w.dir.Read("KVARDB.DAT"), table) << n;
        EXPECT_EQ(w.dir.Read("KVARNDX.DAT"), index) << n;
        EXPECT_FALSE(w.dir.Exists("KVARNDX.OLD")) << n;
      }
      if (reason == merge::Outcome::DatabaseError) {
        EXPECT_NE(w.pc.ColumnOf(11, "A database processing error has occurred."), 0) << n;
      }
      if (reason == merge::Outcome::NotReplaced) {
        bool said = false;  // a rename, or the look at the sources before the renames
        for (int row = 9; row <= 11; ++row)
          said = said || w.pc.Row(row).find(" failed (") != std::string::npos;
        EXPECT_TRUE(said) << n;
      }
      // nullopt means that the run asked for more keys than the two scripted.
      EXPECT_NE(reason, std::nullopt) << "a report waits for its key: " << n;
    }
  }
  // Shows that the sweep reached both kinds of ending, so the checks inside the branches were
  // really made. An outcome that never came up reads as 0 from the map.
  EXPECT_GT(endings[merge::Outcome::DatabaseError], 0);
  EXPECT_GT(endings[merge::Outcome::Merged], 0);
}

}  // namespace
}  // namespace jb::test
