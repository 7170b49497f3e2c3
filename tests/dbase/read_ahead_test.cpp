// A table read in the order of an index it follows: the records come from a mapping of
// it where one is to be had, else read ahead while they come in file order; the index is
// walked a leaf at a time. Either way GetREC gives what it gives without following.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <numeric>
#include <random>

#include "support/db_world.h"

namespace jb::dbase {
namespace {

using test::DbWorld;
using test::Padded;
namespace st = status;

struct Step {
  int16_t status;
  std::string record;
  bool operator==(const Step&) const = default;
  friend void PrintTo(const Step& s, std::ostream* os) {
    *os << s.status << " \"" << s.record << '"';
  }
};

// Walks an index to its end (or to a step that fails, end_status) and reads each entry's
// record; after each step, after may read or write more.
std::vector<Step> ReadInIndexOrder(
    DbWorld& w, int16_t t, int16_t x,
    const std::function<void(std::vector<Step>&, double entry)>& after = {},
    int16_t* end_status = nullptr) {
  std::vector<Step> steps;
  std::string key, record;
  double entry = 0;
  int16_t status = 0;
  for (w.engine.SeekNDX(x, status, key, entry, -2); status == 0;
       w.engine.SeekNDX(x, status, key, entry, 1)) {
    int16_t read = 0;
    w.engine.GetREC(t, read, entry, record);
    steps.push_back({read, read == 0 ? record : ""});
    if (after) after(steps, entry);
  }
  if (end_status != nullptr) {
    *end_status = status;
  } else {
    EXPECT_EQ(status, st::kEndOfIndex);
  }
  return steps;
}

// A table of 3000 records in no order (with a field of filler bytes after COMPANY and
// CITY), with an index over them that also holds a second entry for some records and one
// entry past the table's end; both still open, their pages partly unwritten. Then a walk
// that reads each entry's record (one of them twice) and, half way, rewrites records
// that later entries ask for, and adds entries to the index it walks.
std::vector<Step> WalkReading(pc::BusErrors bus_errors, bool follow, int16_t filler) {
  DbWorld w({{"DBPOOL", "64"}}, bus_errors);
  std::vector<std::pair<std::string, int16_t>> fields = {{"COMPANY", 20}, {"CITY", 12}};
  for (int16_t left = filler; left > 0; left -= 250) {
    fields.emplace_back("FILL" + std::to_string(fields.size()), std::min<int16_t>(left, 250));
  }
  const int16_t t = w.CreateTable("T.DBF", fields);
  const int16_t x = w.CreateIndex("T.NDX", 20, false);
  std::mt19937 random(11);
  int16_t status = 0;
  for (int i = 1; i <= 3000; ++i) {
    const std::string key = Padded(std::to_string(random() % 100000), 20);
    double number = 0;
    w.engine.AddREC(t, status, number,
                    " " + key + Padded(std::to_string(i), 12) + std::string(filler, '.'));
    w.engine.AddNDX(x, status, key, number);
    if (i % 7 == 0) w.engine.AddNDX(x, status, Padded("Z" + key, 20), number);
  }
  w.engine.AddNDX(x, status, Padded("M", 20), 5000);
  if (follow) {
    w.engine.FollowNDX(t, status, x);
    EXPECT_EQ(status, 0);
  }
  return ReadInIndexOrder(w, t, x, [&w, t, x](std::vector<Step>& steps, double entry) {
    if (steps.size() == 10) {
      int16_t read = 0;
      std::string record;
      w.engine.GetREC(t, read, entry, record);
      steps.push_back({read, record});
    }
    if (steps.size() == 1500) {
      // Some of these lie further on in the walk, and may have been read ahead already.
      for (double r = 1; r <= 3000; r += 5) {
        int16_t s = 0;
        std::string changed;
        w.engine.GetREC(t, s, r, changed);
        changed.replace(21, 7, "CHANGED");
        w.engine.AddREC(t, s, r, changed);
        EXPECT_EQ(s, 0);
      }
      int16_t s = 0;
      w.engine.AddNDX(x, s, Padded("50000", 20), 3);
      w.engine.AddNDX(x, s, Padded("ZZ", 20), 4);
    }
  });
}

TEST(ReadAhead, FollowingAnIndexReadsWhatGetRecAlwaysReads) {
  struct Case {
    pc::BusErrors bus_errors;
    int16_t filler;
    const char* what;
  };
  const Case cases[] = {
      {test::GuardedBusErrors(), 0, "mapped"},
      {pc::BusErrors::Unguarded, 0, "read ahead in file order"},
      {pc::BusErrors::Unguarded, 2100, "read ahead, a buffer of fifteen records"},
  };
  for (const Case& c : cases) {
    const std::vector<Step> plain = WalkReading(c.bus_errors, false, c.filler);
    ASSERT_GT(plain.size(), 3400u);
    EXPECT_EQ(std::count_if(plain.begin(), plain.end(),
                            [](const Step& s) { return s.status == st::kRecordNumber; }),
              1);
    const std::vector<Step> followed = WalkReading(c.bus_errors, true, c.filler);
    ASSERT_EQ(followed.size(), plain.size());
    for (size_t i = 0; i < plain.size(); ++i) {
      ASSERT_EQ(followed[i], plain[i]) << c.what << ", step " << i;
    }
  }
}

// A table written in key order, closed and opened again, and its index, closed too: a
// walk that follows it reading each entry's record, and writing it back changed (as a
// program that updates every record does), costs a few file operations an entry, however
// long the table: each record read once, written once, and each page of the index read
// once. faults arms the file layer just before the walk; operations tells how many it
// made.
std::vector<Step> WalkWritingBack(pc::BusErrors bus_errors, int records,
                                  const std::function<void(pc::FaultInjectingFileSystem&)>& faults,
                                  uint64_t* operations = nullptr, int16_t* end_status = nullptr) {
  DbWorld w({}, bus_errors);
  int16_t t = w.CreateTable("T.DBF", {{"COMPANY", 20}, {"FILL", 200}});
  int16_t x = w.CreateIndex("T.NDX", 20, true);
  int16_t status = 0;
  for (int i = 1; i <= records; ++i) {
    const std::string key = Padded("FIRM " + std::to_string(100000 + i), 20);
    double number = 0;
    w.engine.AddREC(t, status, number, " " + key + std::string(200, '.'));
    w.engine.AddNDX(x, status, key, number);
  }
  w.engine.CloseDBF(t, status, 0);
  w.engine.CloseNDX(x, status);
  EXPECT_EQ(status, 0);
  t = w.OpenTable(w / "T.DBF", status);
  x = w.OpenIndex(w / "T.NDX", status);
  w.engine.FollowNDX(t, status, x);
  EXPECT_EQ(status, 0);
  faults(w.file_system);
  const uint64_t before = w.file_system.Operations();
  const std::vector<Step> steps = ReadInIndexOrder(
      w, t, x,
      [&w, t](std::vector<Step>& done, double entry) {
        if (done.back().status != 0) return;
        std::string changed = done.back().record;
        changed[21] = '*';
        int16_t s = 0;
        w.engine.AddREC(t, s, entry, changed);
      },
      end_status);
  if (operations != nullptr) *operations = w.file_system.Operations() - before;
  w.file_system.Clear();
  return steps;
}

TEST(ReadAhead, AWalkThatWritesWhatItReadsCostsAFewOperationsAnEntry) {
  for (const pc::BusErrors bus_errors : {test::GuardedBusErrors(), pc::BusErrors::Unguarded}) {
    for (const int records : {2000, 8000}) {
      uint64_t operations = 0;
      const std::vector<Step> steps = WalkWritingBack(
          bus_errors, records, [](pc::FaultInjectingFileSystem&) {}, &operations);
      ASSERT_EQ(steps.size(), static_cast<size_t>(records));
      EXPECT_EQ(steps.back().record.substr(0, 21),
                " " + Padded("FIRM " + std::to_string(100000 + records), 20));
      EXPECT_LE(operations, 3u * static_cast<uint64_t>(records))
          << records << " records, mapped " << (bus_errors == pc::BusErrors::Guarded);
    }
  }
}

// A walk whose operation n failed once: it either went to its end, the step whose read
// failed alone failing, as GetREC's own read would, or it stopped where a page could not
// be read, with that failure.
void ExpectFailedOnce(const std::vector<Step>& plain, const std::vector<Step>& once, int16_t end,
                      uint64_t n) {
  const int16_t failed = StatusForErrno(EIO, false);
  ASSERT_LE(once.size(), plain.size());
  EXPECT_EQ(end, once.size() == plain.size() ? st::kEndOfIndex : failed) << "operation " << n;
  size_t differ = 0;
  for (size_t i = 0; i < once.size(); ++i) {
    if (once[i] == plain[i]) continue;
    ++differ;
    EXPECT_EQ(once[i], (Step{failed, ""})) << "operation " << n << " failing, step " << i;
  }
  EXPECT_LE(differ, 1u) << "operation " << n << " failing once";
}

// A read that fails is met where it was made: by GetREC at the entry whose record it was,
// as its own status, and the walk goes on; by the walk where it reads a page, and the
// walk ends there.
TEST(ReadAhead, AReadThatFailsIsMetWhereItFails) {
  for (const pc::BusErrors bus_errors : {test::GuardedBusErrors(), pc::BusErrors::Unguarded}) {
    uint64_t operations = 0;
    const std::vector<Step> plain = WalkWritingBack(
        bus_errors, 300, [](pc::FaultInjectingFileSystem&) {}, &operations);
    ASSERT_EQ(plain.size(), 300u);
    for (uint64_t n = 1; n <= operations; n += 7) {
      int16_t end = 0;
      const std::vector<Step> once = WalkWritingBack(
          bus_errors, 300, [n](pc::FaultInjectingFileSystem& f) { f.FailOperation(n, EIO); },
          nullptr, &end);
      ExpectFailedOnce(plain, once, end, n);
    }
  }
}

// A table in no key order, of records as long as the company directory's, and its index,
// both written, closed and made read-only, as the merge's sources are to it: a walk that
// follows the index reads its records through the reader beside. It reads what a walk
// that does not follow reads: every entry's record, but for some it passes by, and one
// read twice. faults arms the file layer just before the walk; operations tells how many
// it made.
std::vector<Step> WalkScattered(bool follow,
                                const std::function<void(pc::FaultInjectingFileSystem&)>& faults,
                                uint64_t* operations = nullptr, int16_t* end_status = nullptr) {
  DbWorld w;
  int16_t t = w.CreateTable("T.DBF", {{"COMPANY", 20}, {"FILL", 250}, {"MORE", 59}});
  int16_t x = w.CreateIndex("T.NDX", 20, true);
  constexpr int kCount = 20000;
  std::vector<int> keys(kCount);
  std::iota(keys.begin(), keys.end(), 100000);
  std::shuffle(keys.begin(), keys.end(), std::mt19937(3));
  int16_t status = 0;
  for (const int k : keys) {
    const std::string key = Padded(std::to_string(k), 20);
    double number = 0;
    w.engine.AddREC(t, status, number, " " + key + std::string(309, '.'));
    w.engine.AddNDX(x, status, key, number);
  }
  w.engine.CloseDBF(t, status, 0);
  w.engine.CloseNDX(x, status);
  EXPECT_EQ(status, 0);
  w.dir.ReadOnly("T.DBF");
  w.dir.ReadOnly("T.NDX");
  t = w.OpenTable(w / "T.DBF", status);
  x = w.OpenIndex(w / "T.NDX", status);
  if (follow) w.engine.FollowNDX(t, status, x);
  EXPECT_EQ(status, 0);
  faults(w.file_system);
  const uint64_t before = w.file_system.Operations();
  std::vector<Step> steps;
  std::string key, record;
  double entry = 0;
  int i = 0;
  for (w.engine.SeekNDX(x, status, key, entry, -2); status == 0;
       w.engine.SeekNDX(x, status, key, entry, 1), ++i) {
    if (i % 37 == 5) continue;  // passed by
    for (int again = i == 100 ? 2 : 1; again > 0; --again) {
      int16_t read = 0;
      w.engine.GetREC(t, read, entry, record);
      steps.push_back({read, read == 0 ? record : ""});
    }
  }
  if (end_status != nullptr) *end_status = status;
  if (operations != nullptr) *operations = w.file_system.Operations() - before;
  w.file_system.Clear();
  return steps;
}

TEST(ReadAhead, RecordsScatteredAreReadBesideTheWalkAsGetRecReadsThem) {
  const auto none = [](pc::FaultInjectingFileSystem&) {};
  uint64_t operations = 0;
  const std::vector<Step> plain = WalkScattered(false, none);
  ASSERT_GT(plain.size(), 19000u);
  EXPECT_EQ(plain[0].status, 0);
  EXPECT_EQ(WalkScattered(true, none, &operations), plain);
  // A read that fails once, beside or not, is met by GetREC as a read of its own at that
  // entry, or by the walk where it reads a page; nothing else changes.
  for (uint64_t n = 1; n <= operations; n += operations / 40) {
    int16_t end = 0;
    const std::vector<Step> once = WalkScattered(
        true, [n](pc::FaultInjectingFileSystem& f) { f.FailOperation(n, EIO); }, nullptr, &end);
    ExpectFailedOnce(plain, once, end, n);
  }
}

TEST(ReadAhead, EndsWithEitherFile) {
  DbWorld w;
  const int16_t t = w.CreateTable("T.DBF", {{"COMPANY", 20}});
  int16_t x = w.CreateIndex("T.NDX", 20, true);
  int16_t status = 0;
  for (int i = 1; i <= 100; ++i) {
    double number = 0;
    w.engine.AddREC(t, status, number, " " + Padded(std::to_string(i), 20));
    w.engine.AddNDX(x, status, Padded(std::to_string(i), 20), number);
  }
  int16_t none = 0;
  w.engine.FollowNDX(t, status, none);
  EXPECT_EQ(status, st::kHandle);
  w.engine.FollowNDX(t, status, x);
  ASSERT_EQ(status, 0);
  std::string key, record;
  double entry = 0;
  w.engine.SeekNDX(x, status, key, entry, -2);
  w.engine.GetREC(t, status, entry, record);
  EXPECT_EQ(record, " " + key);
  w.engine.CloseNDX(x, status);
  // A new index fills and walks as ever, and the table reads as ever.
  x = w.CreateIndex("U.NDX", 20, true);
  for (int i = 1; i <= 3000; ++i) w.engine.AddNDX(x, status, Padded(std::to_string(i), 20), i);
  int16_t end = 0;
  EXPECT_EQ(w.Walk(x, end).size(), 3000u);
  w.engine.GetREC(t, status, 42, record);
  EXPECT_EQ(record, " " + Padded("42", 20));
}

}  // namespace
}  // namespace jb::dbase
