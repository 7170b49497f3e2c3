// The merge in one process: what a plain run cannot show (the record display, the bar,
// colours) and failures that only the fault-injecting layer can make.
#include <gtest/gtest.h>

#include <cerrno>
#include <map>

#include "merge/new_database.h"
#include "merge/record_transfer.h"
#include "merge/run_summary.h"
#include "merge_world.h"
#include "pc/testing/fixed_clock.h"
#include "support/company_pairs.h"

namespace jb::test {
namespace {

std::string Fit(const std::string& text, size_t width) {
  std::string s = text.substr(0, width);
  s.resize(width, ' ');
  return s;
}

int FullBlocks(const MergeWorld& w) {
  const std::string row = w.pc.RawRow(25);
  return static_cast<int>(std::count(row.begin(), row.end(), '\xDB'));
}

struct NewPair {
  int16_t table = 0, index = 0, length = 0;
};

NewPair Create(MergeWorld& w) {
  NewPair p;
  merge::CreateNewDatabase(w.context, "KVARDB.NEW", "KVARNDX.NEW", p.table, p.length, p.index);
  return p;
}

TEST(TransferRecords, RecordDisplayAndBar) {
  MergeWorld w;
  WritePair("KVARDB.DAT", "KVARNDX.DAT", CurrentLayout(), Firms(0, 200));
  WritePair("KVARDB.DEF", "KVARNDX.DEF", CurrentLayout(), Firms(150, 160));
  NewPair p = Create(w);
  EXPECT_EQ(p.length, 330);
  merge::TransferRecords(w.context, "KVARDB.DAT", "KVARNDX.DAT", p.table, p.index, p.length);
  EXPECT_EQ(w.pc.ColumnOf(12, "Adding records from KVARDB.DAT"), 24);
  EXPECT_EQ(w.pc.ColumnOf(15, "MENU ID: " + FirmName(199)), 20);
  EXPECT_EQ(w.pc.ColumnOf(16, "Record:   200 "), 20);
  EXPECT_EQ(FullBlocks(w), 80) << "200 entries of 200";

  // The second pass: every entry is there already; the number shows 0 throughout.
  merge::TransferRecords(w.context, "KVARDB.DEF", "KVARNDX.DEF", p.table, p.index, p.length);
  EXPECT_EQ(w.pc.ColumnOf(15, "MENU ID: " + FirmName(159)), 20);
  EXPECT_EQ(w.pc.ColumnOf(16, "Record:   0 "), 20);
  EXPECT_EQ(w.pc.RawRow(25), std::string(80, '\xDB'));
}

TEST(TransferRecords, TheBarStopsShortWhenTheIndexHasFewerEntries) {
  MergeWorld w;
  // Each company twice: the unique index leaves out the later fifty, as dBASE does.
  std::vector<Company> twice = Firms(0, 50);
  for (const Company& c : Firms(0, 50)) twice.push_back(c);
  WritePair("KVARDB.DAT", "KVARNDX.DAT", CurrentLayout(), twice);
  NewPair p = Create(w);
  merge::TransferRecords(w.context, "KVARDB.DAT", "KVARNDX.DAT", p.table, p.index, p.length);
  EXPECT_EQ(FullBlocks(w), 40);
  EXPECT_EQ(w.pc.RawRow(25).substr(40), std::string(40, '\xB0'));
  EXPECT_EQ(w.pc.ColumnOf(16, "Record:   50 "), 20);
}

// An index of the entries given (key, record), whatever the table holds.
void WriteIndex(const std::string& path, const std::string& expression, int16_t key_length,
                bool unique, const std::vector<std::pair<std::string, uint32_t>>& entries) {
  pc::PosixFileSystem file_system;
  pc::FixedClock clock;
  dbase::Engine db(file_system, clock, [](const char*) -> const char* { return nullptr; });
  int16_t index = 0, status = 0, type = 3, u = unique ? 1 : 0, numeric = 0;
  std::string e = expression;
  db.OpenNDX(index, status, path, type, u, e, key_length, numeric, 2);
  ASSERT_EQ(status, 0);
  for (const auto& [key, record] : entries) {
    db.AddNDX(index, status, Fit(key, static_cast<size_t>(key_length)), record);
    ASSERT_EQ(status, 0) << key;
  }
  db.CloseNDX(index, status);
}

// FIRM 000 to FIRM 009 are records 1 to 10 of the user's table; the user's index is
// damaged, stale or on another expression. A disagreement is reported and nothing
// renamed; an index on another expression is walked as ever.
TEST(TransferRecords, AnIndexThatDoesNotMatchItsTableIsReported) {
  using Entries = std::vector<std::pair<std::string, uint32_t>>;
  Entries in_order;
  for (int n = 0; n < 10; ++n) in_order.emplace_back(FirmName(n), n + 1);
  Entries swapped = in_order;
  std::swap(swapped[0].second, swapped[1].second);
  Entries upper_half, cities;
  for (int n = 0; n < 10; ++n) {
    if (n % 2 == 0) upper_half.emplace_back(FirmName(n), n + 1);
    cities.emplace_back("CIT " + FirmName(9 - n), 10 - n);
  }
  const struct {
    const char* what;
    std::function<void()> index;
    std::vector<std::string> finding;  // empty when the pair merges
    size_t merged;
  } cases[] = {
      {"the index of the first half",
       [] { WritePair("HALF.DBF", "KVARNDX.DAT", CurrentLayout(), Firms(0, 5)); },
       {"No entry names record 6 (FIRM 005);", "5 of the 10 records have no entry"},
       0},
      {"a non-unique index of the first half",
       [] { WritePair("HALF.DBF", "KVARNDX.DAT", CurrentLayout(), Firms(0, 5), false); },
       {"No entry names record 6 (FIRM 005);", "5 of the 10 records have no entry"},
       0},
      {"an empty index",
       [] { WriteIndex("KVARNDX.DAT", "COMPANY", 31, true, {}); },
       {"No entry names record 1 (FIRM 000);", "10 of the 10 records have no entry"},
       0},
      {"two entries for one record",
       [&] {
         Entries twice = in_order;
         twice[1].second = 1;
         WriteIndex("KVARNDX.DAT", "COMPANY", 31, true, twice);
       },
       {"Two entries name record 1 (FIRM 000)"},
       0},
      {"keys of other records",
       [&] { WriteIndex("KVARNDX.DAT", "company ", 31, true, swapped); },
       {"The entry for record 2 has the key FIRM 000", "while the record's COMPANY is FIRM 001"},
       0},
      {"a unique index on UPPER(COMPANY) that leaves records out",
       [&] { WriteIndex("KVARNDX.DAT", "UPPER(COMPANY)", 31, true, upper_half); },
       {},
       5},
      {"an index on CITY", [&] { WriteIndex("KVARNDX.DAT", "CITY", 20, false, cities); }, {}, 10},
  };
  for (const auto& c : cases) {
    MergeWorld w;
    WritePair("KVARDB.DAT", "KVARNDX.DAT", CurrentLayout(), Firms(0, 10));
    c.index();
    const std::string table = w.dir.Read("KVARDB.DAT"), index = w.dir.Read("KVARNDX.DAT");
    w.pc.backend.TypeAfter(1000, c.finding.empty() ? "n" : " ");
    const std::optional<merge::Outcome> outcome = w.Run();
    std::string screen;
    for (int row = 1; row <= 25; ++row) screen += w.pc.Row(row) + "\n";
    if (c.finding.empty()) {
      EXPECT_EQ(outcome, merge::Outcome::Declined) << c.what << "\n" << screen;
      EXPECT_EQ(ReadTable("KVARDB.NEW").size(), c.merged) << c.what;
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

Layout CompanyWidth30() {
  Layout layout = CurrentLayout();
  layout[0].second = 30;
  return layout;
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
    WritePair("KVARDB.DEF", "KVARNDX.DEF", c.layout, Firms(0, 3));
    w.pc.backend.TypeAfter(1000, " ");
    EXPECT_EQ(w.Run(), merge::Outcome::DatabaseError);
    EXPECT_NE(w.pc.ColumnOf(14, c.operation), 0) << c.operation << "\n" << w.pc.Row(14);
    EXPECT_FALSE(w.dir.Exists("KVARDB.DAT"));
  }
}

// A report's operation may carry a field's value; on standard error its bytes are glyphs.
TEST(RunSummary, AFieldsBytesReachTheTerminalAsGlyphs) {
  const std::string summary =
      merge::DatabaseErrorSummary("copying", 110, "PutFLD (COMPANY) (\x1B[2JACME\x81)");
  EXPECT_NE(summary.find("(\xE2\x86\x90[2JACME\xC3\xBC)"), std::string::npos) << summary;
  EXPECT_EQ(summary.find('\x1B'), std::string::npos);
}

TEST(RunSummary, BytesFromOutsideAreEscaped) {
  const struct {
    const char* bytes;
    const char* shown;
  } cases[] = {
      {"plain /dir name", "plain /dir name"},
      {"esc\x1B[2J bell\x07 del\x7F", "esc\\x1B[2J bell\\x07 del\\x7F"},
      {"line\nend\ttab\rreturn", "line\\nend\\ttab\\rreturn"},
      {"back\\slash", "back\\\\slash"},
      {"M\xC3\xBCller \xE2\x82\xAC \xF0\x9F\x98\x80",
       "M\xC3\xBCller \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"C1 \xC2\x9B csi, lone \x9B", "C1 \\xC2\\x9B csi, lone \\x9B"},
      {"cut \xE2\x82, latin-1 \xFC, overlong \xC0\xAF",
       "cut \\xE2\\x82, latin-1 \\xFC, overlong \\xC0\\xAF"},
  };
  for (const auto& c : cases) EXPECT_EQ(merge::Escaped(c.bytes), c.shown) << c.shown;
}

// A full disk at the new table's header is said as a full disk.
TEST(MergeRun, AFullDiskAtTheNewTablesHeaderIsSaidAsSuch) {
  struct FullFile : pc::File {
    explicit FullFile(std::unique_ptr<pc::File> file) : inner(std::move(file)) {}
    int ReadAt(void* data, size_t size, uint64_t offset, size_t& got) override {
      return inner->ReadAt(data, size, offset, got);
    }
    int WriteAt(const void*, size_t, uint64_t) override { return ENOSPC; }
    int Sync() override { return inner->Sync(); }
    int Size(uint64_t& size) override { return inner->Size(size); }
    int Truncate(uint64_t size) override { return inner->Truncate(size); }
    int Close() override { return inner->Close(); }
    std::unique_ptr<pc::File> inner;
  };
  struct FullDisk : pc::PosixFileSystem {
    int Open(const std::string& name, pc::OpenMode mode, std::unique_ptr<pc::File>& file) override {
      const int err = PosixFileSystem::Open(name, mode, file);
      if (err == 0 && mode != pc::OpenMode::ReadOnly)
        file = std::make_unique<FullFile>(std::move(file));
      return err;
    }
  } full;
  MergeWorld w;
  WritePair("KVARDB.DAT", "KVARNDX.DAT", CurrentLayout(), Firms(0, 3));
  pc::Dos dos{full};
  dosfile::FileRoutines file_routines{dos};
  dbase::Engine db{full, w.clock, [](const char*) -> const char* { return nullptr; }};
  merge::MergeContext context{w.pc.con, w.display, w.progress, file_routines, db, full, ""};
  w.pc.backend.TypeAfter(1000, " ");
  EXPECT_EQ(merge::MergeRun(context).Run(), merge::Outcome::DatabaseError);
  EXPECT_NE(w.pc.ColumnOf(13, " Error number:  39"), 0) << w.pc.Row(13);
  EXPECT_NE(w.pc.ColumnOf(14, "Writing new DB header (BuildDBF)"), 0) << w.pc.Row(14);
  std::string summary = context.report.summary;
  for (size_t at; (at = summary.find("\n  ")) != std::string::npos;) summary.replace(at, 3, " ");
  EXPECT_NE(summary.find("gave status 39 (the disk is full"), std::string::npos) << summary;
}

TEST(MergeRun, ColoursBecomeWhiteOnBlueOnAColourAdapter) {
  for (const bool colour : {true, false}) {
    MergeWorld w;
    w.pc.machine.SetAdapter(colour ? pc::ColourTerminalAdapter() : pc::MonochromeTerminalAdapter());
    WritePair("KVARDB.DEF", "KVARNDX.DEF", CurrentLayout(), Firms(0, 2));
    w.pc.backend.TypeAfter(1000, "n");
    EXPECT_EQ(w.Run(), merge::Outcome::Declined);
    EXPECT_EQ(w.pc.AttributeAt(12, 40), colour ? 0x17 : 0x07);
    EXPECT_EQ(w.pc.con.Row(), 24) << "the cursor ends on row 24";
    EXPECT_EQ(w.pc.con.Column(), 1);
  }
}

TEST(MergeRun, ADriveThatIsNotReadyNeverPrompts) {
  MergeWorld w;
  WritePair("KVARDB.DEF", "KVARNDX.DEF", CurrentLayout(), Firms(0, 2));
  w.file_system.FailFrom(1, ENOMEDIUM);
  w.pc.backend.TypeAfter(1000, " ");
  EXPECT_EQ(w.Run(), merge::Outcome::Refused);
  EXPECT_EQ(w.dos.PromptHandler().prompts, 0);
  EXPECT_NE(w.pc.ColumnOf(11, "The directory cannot be read (No medium found)"), 0) << w.pc.Row(11);
}

// Every file operation of a small merge made to fail in turn: the program never crashes,
// says what went wrong, and the user's pair stays as it was (or, after a completed
// exchange, is the .OLD pair).
TEST(MergeRun, EveryFileOperationFailingInTurn) {
  TempDir originals;
  WritePair(originals / "KVARDB.DAT", originals / "KVARNDX.DAT", CurrentLayout(), Firms(0, 30));
  WritePair(originals / "KVARDB.DEF", originals / "KVARNDX.DEF", CurrentLayout(), Firms(20, 60));
  auto prepare = [&originals] {
    for (const char* name : {"KVARDB.DAT", "KVARNDX.DAT", "KVARDB.DEF", "KVARNDX.DEF"}) {
      std::filesystem::copy_file(originals / name, name);
    }
  };
  uint64_t operations = 0;
  {
    MergeWorld w;
    prepare();
    w.pc.backend.TypeAfter(1000, "y");
    ASSERT_EQ(w.Run(), merge::Outcome::Merged);
    operations = w.file_system.Operations();
  }
  ASSERT_GT(operations, 50u);
  std::map<std::optional<merge::Outcome>, int> endings;
  for (const int error : {EIO, ENOSPC}) {
    for (uint64_t n = 1; n <= operations + 1; ++n) {
      MergeWorld w;
      w.file_system.skip_syncs = true;
      prepare();
      const std::string table = w.dir.Read("KVARDB.DAT"), index = w.dir.Read("KVARNDX.DAT");
      w.file_system.FailOperation(n, error);
      w.pc.backend.TypeAfter(1000, "y ");
      const std::optional<merge::Outcome> reason = w.Run();
      ++endings[reason];
      const bool exchanged = w.dir.Exists("KVARDB.OLD");
      if (exchanged) {
        EXPECT_EQ(reason, merge::Outcome::Merged) << n;
        EXPECT_EQ(w.dir.Read("KVARDB.OLD"), table) << n;
        EXPECT_EQ(w.dir.Read("KVARNDX.OLD"), index) << n;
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
      EXPECT_NE(reason, std::nullopt) << "a report waits for its key: " << n;
    }
  }
  EXPECT_GT(endings[merge::Outcome::DatabaseError], 0);
  EXPECT_GT(endings[merge::Outcome::Merged], 0);
}

}  // namespace
}  // namespace jb::test
