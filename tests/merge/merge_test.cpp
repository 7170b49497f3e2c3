// The merge in one process: what a plain run cannot show (the record display, the bar,
// colours) and failures that only the fault-injecting layer can make.
#include <gtest/gtest.h>

#include <cerrno>
#include <map>

#include "merge/new_database.h"
#include "merge/record_transfer.h"
#include "merge_world.h"
#include "support/company_pairs.h"

namespace jb::test {
namespace {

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
  WritePair("KVARDB.DAT", "KVARNDX.DAT", CurrentLayout(), Firms(0, 100));
  WritePair("SMALL.DBF", "KVARNDX.DAT", CurrentLayout(), Firms(0, 50));  // the index of half
  NewPair p = Create(w);
  merge::TransferRecords(w.context, "KVARDB.DAT", "KVARNDX.DAT", p.table, p.index, p.length);
  EXPECT_EQ(FullBlocks(w), 40);
  EXPECT_EQ(w.pc.RawRow(25).substr(40), std::string(40, '\xB0'));
  EXPECT_EQ(w.pc.ColumnOf(16, "Record:   50 "), 20);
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
        EXPECT_NE(w.pc.Row(11).find(" failed ("), std::string::npos) << n;
      }
      EXPECT_NE(reason, std::nullopt) << "a report waits for its key: " << n;
    }
  }
  EXPECT_GT(endings[merge::Outcome::DatabaseError], 0);
  EXPECT_GT(endings[merge::Outcome::Merged], 0);
}

}  // namespace
}  // namespace jb::test
