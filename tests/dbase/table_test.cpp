/*
 * Drives the engine's table routines through a DbWorld, which supplies a directory, a settable
 * clock and a file system that can be told to fail; a test builds a fresh one for each independent
 * case. A table comes to life in a fixed order: OpenDBF in mode 1 gives a handle, DefineFLD adds
 * the fields one by one, BuildDBF writes the header, and then records can be added and read. The
 * calls report through a status that is 0 on success, and results are checked both through the
 * engine and in the bytes of the closed file.
 */
#include <gtest/gtest.h>

#include <map>

#include "dbase/bytes.h"
#include "dbase/table_format.h"
#include "support/db_world.h"

namespace jb::dbase {
namespace {

using test::DbWorld;
using test::Padded;
namespace st = status;

// The widths make 31 + 20 = 51 bytes, and the deletion flag before them makes a record of 52. The
// tests below spell out 52 and the header length 97, so a change here must be carried to them.
const std::vector<std::pair<std::string, int16_t>> kTwoFields = {{"COMPANY", 31}, {"CITY", 20}};

TEST(Table, CreateWriteCloseAndReadBack) {
  DbWorld w;
  const int16_t t = w.CreateTable("T.DBF", kTwoFields);
  ASSERT_NE(t, 0);
  // Status and, below, count start at -1, a value the checks reject, so a StatDBF that left them
  // alone would be noticed.
  int16_t status = -1, type = 0, memo = 0, fields = 0, length = 0;
  double count = -1;
  std::string date;
  w.engine.StatDBF(t, status, type, memo, count, fields, length, date);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(fields, 2);
  EXPECT_EQ(length, 52);
  for (int i = 1; i <= 3; ++i) {
    // The leading space is the deletion flag of a live record; a deleted one has an asterisk
    // there. The whole buffer must be 1 + 31 + 20 = 52 bytes.
    std::string record = " " + Padded("FIRM " + std::to_string(i), 31) + Padded("OSLO", 20);
    // Zero asks AddREC to append, and the call puts the new record's number in its place. A number
    // other than zero would write over that record.
    double number = 0;
    w.engine.AddREC(t, status, number, record);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(number, i);
  }
  // CloseDBF sets the handle it is given to 0, so it gets a copy and t can stay const.
  int16_t handle = t;
  w.engine.CloseDBF(handle, status, 1);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(handle, 0);

  // The file is read after the close, because added records may wait in the append buffer until
  // then.
  const std::string bytes = w.dir.Read("T.DBF");
  const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
  EXPECT_EQ(b[dbf::kVersion], 0x03);
  EXPECT_EQ(Get32(b + dbf::kRecordCount), 3u);
  // One block of 32 bytes for the table, one for each of the two fields, then the terminator: 97
  // bytes, which puts the terminator at offset 96.
  EXPECT_EQ(Get16(b + dbf::kHeaderLength), 32 * 3 + 1);
  EXPECT_EQ(Get16(b + dbf::kRecordLength), 52);
  EXPECT_EQ(b[96], dbf::kTerminator);
  // Header 97, three records 156 and one end-of-file mark, 254 bytes in all.
  EXPECT_EQ(bytes.size(), 97u + 3 * 52 + 1);
  EXPECT_EQ(bytes.back(), '\x1A');

  const int16_t again = w.OpenTable(w / "T.DBF", status);
  ASSERT_EQ(status, 0);
  std::string record, value;
  w.engine.GetREC(again, status, 2, record);
  EXPECT_EQ(status, 0);
  int16_t number = 0;
  w.engine.GetFLD(again, status, number, "company", value, record);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(number, 1) << "found by name in any case, number set";
  EXPECT_EQ(value, Padded("FIRM 2", 31));
  // A field number other than zero selects by position, so the name can stay empty.
  number = 2;
  w.engine.GetFLD(again, status, number, "", value, record);
  EXPECT_EQ(value, Padded("OSLO", 20));
}

// The date of the last change, from the engine's clock: year - 1900, month, day.
TEST(Table, AChangedTableCarriesTheDayOfItsChange) {
  // From 2000 on the stored byte and the text part ways: the year is kept as 100 but shown as 00,
  // and 2024 as 124 but shown as 24.
  const struct {
    pc::LocalDateTime day;
    uint8_t bytes[3];
    const char* text;
  } cases[] = {
      {{1999, 12, 31}, {99, 12, 31}, "12/31/99"},
      {{2000, 1, 1}, {100, 1, 1}, "01/01/00"},
      {{2024, 2, 29}, {124, 2, 29}, "02/29/24"},
  };
  for (const auto& c : cases) {
    DbWorld w;
    // The table is made on another day than it is changed, so a header that kept the day of
    // creation would fail the check.
    w.clock.now = {1990, 6, 15};
    int16_t t = w.CreateTable("T.DBF", kTwoFields);
    w.clock.now = c.day;
    int16_t status = 0;
    double number = 0;
    w.engine.AddREC(t, status, number, std::string(52, ' '));
    w.engine.CloseDBF(t, status, 1);
    ASSERT_EQ(status, 0);
    const std::string bytes = w.dir.Read("T.DBF");
    EXPECT_EQ(bytes.substr(dbf::kDate, 3), std::string(c.bytes, c.bytes + 3)) << c.text;
    // The clock moves on before the file is opened again, so a date taken from the clock instead
    // of the header, or a header rewritten at the close, would show.
    w.clock.now = {2030, 3, 3};
    t = w.OpenTable(w / "T.DBF", status);
    int16_t type = 0, memo = 0, fields = 0, length = 0;
    double count = 0;
    std::string date;
    w.engine.StatDBF(t, status, type, memo, count, fields, length, date);
    EXPECT_EQ(date, c.text);
    w.engine.CloseDBF(t, status, 1);
    EXPECT_EQ(w.dir.Read("T.DBF"), bytes) << "read, not changed: the date stays";
  }
}

TEST(Table, StatusesOfMisuse) {
  DbWorld w;
  int16_t status = 0, handle = 0, type = 3;
  w.engine.OpenDBF(handle, status, w / "T.DBF", type, 1);
  ASSERT_EQ(status, 0);
  // The rows run in order on one handle, and a refused one must leave the definition as it was.
  // Field 2 is still to come after the first row, so offering 3 is out of turn, and the last row
  // can still take number 2 after all the refusals.
  const struct {
    const char* name;
    const char* type;
    int16_t number, width, decimals, expected;
  } fields[] = {
      {"COMPANY", "C", 1, 31, 0, 0},
      {"CITY", "C", 3, 20, 0, st::kFieldNumber},
      {"company", "C", 2, 10, 0, st::kDuplicateField},
      {"1ST", "C", 2, 5, 0, st::kFieldName},
      {"ELEVENCHARS", "C", 2, 5, 0, st::kFieldName},
      {"X", "M", 2, 10, 0, st::kType},
      {"X", "C", 2, 0, 0, st::kWidth},
      {"X", "C", 2, 255, 0, st::kWidth},
      {"X", "C", 2, 5, 2, st::kDecimals},
      {"X", "N", 2, 5, 4, st::kDecimals},
      {"AMOUNT", "N", 2, 10, 2, 0},
  };
  for (const auto& f : fields) {
    w.engine.DefineFLD(handle, status, f.number, f.name, f.type, f.width, f.decimals);
    EXPECT_EQ(status, f.expected) << f.name << " " << f.type;
  }
  // As long as the accepted fields will need, 1 + 31 + 10 = 42, so the refusal below comes from
  // the missing build and not from the length.
  std::string record(42, ' '), value;
  double number = 0;
  w.engine.AddREC(handle, status, number, record);
  EXPECT_EQ(status, st::kBuildState) << "not built yet";
  w.engine.BuildDBF(handle, status);
  EXPECT_EQ(status, 0);
  w.engine.BuildDBF(handle, status);
  EXPECT_EQ(status, st::kBuildState);
  w.engine.DefineFLD(handle, status, 3, "MORE", "C", 5, 0);
  EXPECT_EQ(status, st::kBuildState);

  // One byte short of the record's 42.
  w.engine.AddREC(handle, status, number, std::string(41, ' '));
  EXPECT_EQ(status, st::kBufferLength);
  number = 0;
  w.engine.AddREC(handle, status, number, record);
  EXPECT_EQ(status, 0);
  // The table holds one record, so 1 is the sole valid number; 2 lies past the end and 1.5 is not
  // whole.
  for (double bad : {0.0, 2.0, -1.0, 1.5}) {
    w.engine.GetREC(handle, status, bad, record);
    EXPECT_EQ(status, st::kRecordNumber) << bad;
  }
  int16_t field = 0;
  w.engine.GetFLD(handle, status, field, "NOSUCH", value, record);
  EXPECT_EQ(status, st::kNoSuchField);
  field = 9;
  w.engine.GetFLD(handle, status, field, "", value, record);
  EXPECT_EQ(status, st::kFieldNumber);
  field = 0;
  // PutFLD does not pad: the value must already have the field's width, and these 9 characters are
  // not 31.
  w.engine.PutFLD(handle, status, field, "COMPANY", "too short", record);
  EXPECT_EQ(status, st::kWidth);
  w.engine.PutFLD(handle, status, field, "COMPANY", Padded("ACME", 31), record);
  EXPECT_EQ(status, 0);
  // Byte 0 is the deletion flag, so the first field starts at 1.
  EXPECT_EQ(record.substr(1, 4), "ACME");
  w.engine.GetFLD(handle, status, field, "COMPANY", value, "short buffer");
  EXPECT_EQ(status, st::kBufferLength);
  w.engine.GetREC(99, status, 1, record);
  EXPECT_EQ(status, st::kHandle);

  int16_t other = 0;
  // Mode 1 creates and never replaces: the file built above is there, so the open is refused and
  // the handle stays 0.
  w.engine.OpenDBF(other, status, w / "T.DBF", type, 1);
  EXPECT_EQ(status, st::kFileExists);
  EXPECT_EQ(other, 0);
  w.engine.OpenDBF(other, status, w / "T.DBF", type, 7);
  EXPECT_EQ(status, st::kMode);
  type = 4;
  w.engine.OpenDBF(other, status, w / "U.DBF", type, 1);
  EXPECT_EQ(status, st::kType);
  w.engine.OpenDBF(other, status, "", type, 0);
  EXPECT_EQ(status, st::kFileName);
  w.engine.OpenDBF(other, status, w / "MISSING.DBF", type, 0);
  // The DOS code for a file that was not found.
  EXPECT_EQ(status, 2);
  w.engine.CloseDBF(other, status, 1);
  EXPECT_EQ(status, st::kHandle) << "a handle never opened fails quietly";
}

TEST(Table, RecordsTooLongAndFieldsOfOtherTypes) {
  DbWorld w;
  int16_t status = 0, handle = 0, type = 3;
  w.engine.OpenDBF(handle, status, w / "T.DBF", type, 1);
  // Sixteen fields of 254 make 4064 bytes and are accepted; the seventeenth would bring them to
  // 4318 and is refused when it is defined, before any build.
  for (int16_t i = 1; i <= 16; ++i) {
    w.engine.DefineFLD(handle, status, i, "F" + std::to_string(i), "C", 254, 0);
    ASSERT_EQ(status, 0) << i;
  }
  w.engine.DefineFLD(handle, status, 17, "F17", "C", 254, 0);
  EXPECT_EQ(status, st::kRecordTooLong);
}

TEST(Table, HandlesRunOutAtFifteenOrDbfilesLessFive) {
  // DBFILES counts five more than the tables get: 8 gives 3 and 255 gives 250. With 5 nothing
  // would be left, so the default of 15 applies, as it does for an empty value or one that is no
  // number.
  for (const auto& [dbfiles, handles] : std::vector<std::pair<std::string, int>>{
           {"", 15}, {"8", 3}, {"255", 250}, {"5", 15}, {"many", 15}}) {
    // The heap is made large, so that the handles run out before the record buffers do.
    DbWorld w(test::Env{{"DBFILES", dbfiles}, {"DBHEAP", "65536"}});
    int opened = 0;
    for (;; ++opened) {
      // The tables stay open on purpose, each holding its handle, until CreateTable returns 0.
      if (w.CreateTable("T" + std::to_string(opened) + ".DBF", {{"A", 1}}) == 0) break;
    }
    EXPECT_EQ(opened, handles) << dbfiles;
    int16_t h = 0, status = 0, type = 3;
    w.engine.OpenDBF(h, status, w / "LAST.DBF", type, 1);
    EXPECT_EQ(status, st::kNoHandleFree) << dbfiles;
  }
}

// The handle table's limit is the engine's own (4, raise DBFILES); the system's limits
// (descriptors, a file's size) have statuses of their own, so that the words name the
// limit to raise, and none of them calls the file damaged.
TEST(Table, TheSystemsLimitsAreNotTheEngines) {
  const struct {
    int error;
    bool writing;  // met by the header's write, else by the open
    int16_t status;
    const char* words;
  } cases[] = {
      {EMFILE, false, st::kNoDescriptorLeft, "ulimit -n"},
      {ENFILE, false, st::kNoDescriptorLeft, "ulimit -n"},
      {EFBIG, true, st::kFileTooLarge, "file-size limit (ulimit -f)"},
      {ENOSPC, true, 39, "the disk is full"},
  };
  for (const auto& c : cases) {
    DbWorld w;
    int16_t handle = 0, status = 0, type = 3;
    if (c.writing) {
      w.engine.OpenDBF(handle, status, w / "T.DBF", type, 1);
      w.engine.DefineFLD(handle, status, 1, "COMPANY", "C", 31, 0);
      // Armed after the definition, so that the first operation to fail is the one BuildDBF makes.
      w.file_system.FailOperation(1, c.error);
      w.engine.BuildDBF(handle, status);
    } else {
      ASSERT_NE(w.CreateTable("T.DBF", kTwoFields), 0);
      w.file_system.FailOperation(1, c.error);
      w.OpenTable(w / "T.DBF", status);
    }
    EXPECT_EQ(status, c.status) << c.error;
    EXPECT_NE(StatusText(status).find(c.words), std::string_view::npos) << StatusText(status);
    EXPECT_EQ(StatusText(status).find("DBFILES"), std::string_view::npos) << c.error;
    EXPECT_TRUE(IsAccessError(status)) << c.error;
  }
  EXPECT_NE(StatusText(st::kNoHandleFree).find("raise DBFILES"), std::string_view::npos);
  // The reverse check: statuses that speak of the file's content must not pass for access errors.
  for (const int16_t damage : {st::kNotATable, st::kNotAnIndex, st::kRecordNumber}) {
    EXPECT_FALSE(IsAccessError(damage)) << damage;
  }
}

TEST(Table, AHeaderThatCouldNotBeWrittenLeavesTheTableUnbuilt) {
  DbWorld w;
  int16_t handle = 0, status = 0, type = 3;
  w.engine.OpenDBF(handle, status, w / "T.DBF", type, 1);
  for (int16_t i = 1; i <= 2; ++i)
    w.engine.DefineFLD(handle, status, i, kTwoFields[i - 1].first, "C", kTwoFields[i - 1].second,
                       0);
  w.file_system.FailOperation(1, ENOSPC);  // the header's write
  w.engine.BuildDBF(handle, status);
  EXPECT_EQ(status, 39);
  const std::string record = " " + Padded("ACME", 31) + Padded("OSLO", 20);
  double number = 0;
  w.engine.AddREC(handle, status, number, record);
  EXPECT_EQ(status, st::kBuildState) << "nothing is added to a table without a header";
  w.engine.BuildDBF(handle, status);
  ASSERT_EQ(status, 0) << "a second try builds it";
  w.engine.AddREC(handle, status, number, record);
  EXPECT_EQ(status, 0);
  std::string back;
  w.engine.GetREC(handle, status, 1, back);
  EXPECT_EQ(back, record);
  w.engine.CloseDBF(handle, status, 0);
  EXPECT_EQ(status, 0);
  // Header, one record and the end mark: the failed first try left no stray bytes behind.
  EXPECT_EQ(w.dir.Read("T.DBF").size(), 97u + 52 + 1);
}

TEST(Table, ClosingATableNeverBuiltFreesItsHandle) {
  for (const int16_t option : {0, 1}) {
    DbWorld w;
    int16_t handle = 0, status = 0, type = 3;
    w.engine.OpenDBF(handle, status, w / "T.DBF", type, 1);
    w.engine.DefineFLD(handle, status, 1, "COMPANY", "C", 31, 0);
    // The close zeroes handle even though it reports kBuildState, so the number is kept here to
    // try it once more and to compare it with the next one given out.
    const int16_t first = handle;
    w.engine.CloseDBF(handle, status, option);
    EXPECT_EQ(status, st::kBuildState) << "option " << option;
    EXPECT_EQ(handle, 0) << "option " << option;
    handle = first;
    w.engine.CloseDBF(handle, status, option);
    EXPECT_EQ(status, st::kHandle) << "closed for good, option " << option;
    int16_t again = 0;
    w.engine.OpenDBF(again, status, w / "U.DBF", type, 1);
    EXPECT_EQ(again, first) << "the handle is free again, option " << option;
  }
}

TEST(Table, HeapThatCannotServeATable) {
  DbWorld w(test::Env{{"DBHEAP", "4"}});  // 4 KiB for the record buffers of all tables
  const int16_t first = w.CreateTable("A.DBF", {{"WIDE", 254}});
  ASSERT_NE(first, 0);
  int16_t handle = 0, status = 0, type = 3;
  w.engine.OpenDBF(handle, status, w / "B.DBF", type, 1);
  w.engine.DefineFLD(handle, status, 1, "WIDE", "C", 254, 0);
  // Opening and defining take no record buffer that fails here; the shortage is reported by the
  // build.
  w.engine.BuildDBF(handle, status);
  EXPECT_EQ(status, st::kHeapExhausted);
  // The close zeroes its argument, and first is const.
  int16_t closing = first;
  w.engine.CloseDBF(closing, status, 1);
  // The same handle is built again without new definitions, so the failed build must have kept the
  // fields.
  w.engine.BuildDBF(handle, status);
  EXPECT_EQ(status, 0) << "the closed table gave its buffer back";
}

TEST(Table, UnchangedTableIsNotRewritten) {
  DbWorld w;
  int16_t t = w.CreateTable("T.DBF", kTwoFields);
  int16_t status = 0;
  double number = 0;
  w.engine.AddREC(t, status, number, std::string(52, ' '));
  w.engine.CloseDBF(t, status, 1);
  const std::string before = w.dir.Read("T.DBF");
  t = w.OpenTable(w / "T.DBF", status);
  std::string record;
  w.engine.GetREC(t, status, 1, record);
  w.engine.CloseDBF(t, status, 1);
  EXPECT_EQ(w.dir.Read("T.DBF"), before);
}

// A table and an index without write permission open read-only, for root as for anyone:
// a change is refused with 5 and the files stay as they were.
TEST(Table, FilesWithoutWritePermissionOpenReadOnly) {
  DbWorld w;
  int16_t t = w.CreateTable("T.DBF", kTwoFields);
  int16_t x = w.CreateIndex("T.NDX", 31, true);
  int16_t status = 0;
  double number = 0;
  w.engine.AddREC(t, status, number, std::string(52, ' '));
  w.engine.CloseDBF(t, status, 1);
  w.engine.CloseNDX(x, status);
  // The permission is taken away after both files are closed, since making them needs to write.
  w.dir.ReadOnly("T.DBF");
  w.dir.ReadOnly("T.NDX");
  const std::string table = w.dir.Read("T.DBF"), index = w.dir.Read("T.NDX");
  // The open itself succeeds; the refusal comes with the first change.
  t = w.OpenTable(w / "T.DBF", status);
  EXPECT_EQ(status, 0);
  number = 0;
  w.engine.AddREC(t, status, number, std::string(52, ' '));
  EXPECT_EQ(status, 5);
  x = w.OpenIndex(w / "T.NDX", status);
  EXPECT_EQ(status, 0);
  w.engine.AddNDX(x, status, Padded("FIRM", 31), 1);
  EXPECT_EQ(status, 5);
  // Closing after a refused change must not write either, which the comparison of the bytes below
  // would reveal.
  w.engine.CloseDBF(t, status, 1);
  w.engine.CloseNDX(x, status);
  EXPECT_EQ(w.dir.Read("T.DBF"), table);
  EXPECT_EQ(w.dir.Read("T.NDX"), index);
}

TEST(Table, ManyRecordsThroughTheBuffers) {
  DbWorld w;
  // A record is 11 bytes with its flag, so the 200000 below make 2.2 million bytes.
  int16_t t = w.CreateTable("T.DBF", {{"N", 10}});
  int16_t status = 0;
  // Past the largest the append buffer grows to, twice: written in pieces along the way.
  for (int i = 1; i <= 200000; ++i) {
    double number = 0;
    w.engine.AddREC(t, status, number, " " + Padded(std::to_string(i), 10));
    ASSERT_EQ(status, 0);
  }
  std::string record;
  for (int i : {199999, 3, 95000, 120001}) {  // still in the append buffer, or not
    w.engine.GetREC(t, status, i, record);
    EXPECT_EQ(record, " " + Padded(std::to_string(i), 10)) << i;
  }
  // Written over: one on the disk, one still waiting in the buffer.
  const std::map<int, std::string> updated = {{7, "seven"}, {199990, "pending"}};
  for (const auto& [n, text] : updated) {
    // A number other than zero makes AddREC replace that record instead of appending.
    double update = n;
    w.engine.AddREC(t, status, update, " " + Padded(text, 10));
    EXPECT_EQ(status, 0);
  }
  w.engine.CloseDBF(t, status, 1);
  t = w.OpenTable(w / "T.DBF", status);
  // Counted from the first record, 95325 records of 11 bytes make 1048575, one byte short of 1
  // MiB, so 95326 lies across that mark, and 190651 across the one at 2 MiB. Records 7 and 199990
  // are the ones written over; the last checks the end of the table.
  for (int i : {1, 2, 3, 7, 4096, 5000, 17, 18, 95325, 95326, 190651, 190652, 199990, 200000}) {
    w.engine.GetREC(t, status, i, record);
    ASSERT_EQ(status, 0);
    const auto u = updated.find(i);
    EXPECT_EQ(record, " " + Padded(u != updated.end() ? u->second : std::to_string(i), 10)) << i;
  }
}

}  // namespace
}  // namespace jb::dbase
