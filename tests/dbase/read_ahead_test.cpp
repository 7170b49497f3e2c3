#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <numeric>
#include <random>
#include <system_error>
#include <thread>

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

// Walks an index to its end and reads each entry's record; after each step, after may
// read or write more.
std::vector<Step> ReadInIndexOrder(
    DbWorld& w, int16_t t, int16_t x,
    const std::function<void(std::vector<Step>&, double entry)>& after = {}) {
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
  EXPECT_EQ(status, st::kEndOfIndex);
  return steps;
}

// A table of 3000 records in no order (with a field of filler bytes after COMPANY and
// CITY), with an index over them that also holds a second entry for some records and one
// entry past the table's end; both still open, their pages partly unwritten. Then a walk
// that reads each entry's record (one of them twice) and, half way, rewrites records
// that later entries ask for.
std::vector<Step> WalkReading(const test::Env& env, bool follow, int16_t filler) {
  DbWorld w(env);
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
  return ReadInIndexOrder(w, t, x, [&w, t](std::vector<Step>& steps, double entry) {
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
    }
  });
}

TEST(ReadAhead, FollowingAnIndexReadsWhatGetRecAlwaysReads) {
  struct Case {
    const char* pool;
    int16_t filler;
    const char* what;
  };
  // The loans must write back the index pages they held first.
  const Case cases[] = {
      {"16", 0, "the smallest pool lends nothing"},
      {"64", 0, "stretches shorter than the walk, the later ones read beside"},
      {"4096", 0, "a loan for the whole table, the stretches read beside"},
      {"64", 2100, "a loan of fifteen records: too few to split, no reader beside"},
  };
  for (const Case& c : cases) {
    const test::Env env{{"DBPOOL", c.pool}};
    const std::vector<Step> plain = WalkReading(env, false, c.filler);
    ASSERT_GT(plain.size(), 3400u);
    EXPECT_EQ(std::count_if(plain.begin(), plain.end(),
                            [](const Step& s) { return s.status == st::kRecordNumber; }),
              1);
    const std::vector<Step> followed = WalkReading(env, true, c.filler);
    ASSERT_EQ(followed.size(), plain.size());
    for (size_t i = 0; i < plain.size(); ++i) {
      ASSERT_EQ(followed[i], plain[i]) << c.what << ", step " << i;
    }
  }
}

// A table written in key order, closed and opened again, and its index, walked once so
// that every page is in the pool: a walk that follows it makes no file operation but the
// reads of its records, the first stretch on the walk's thread in one read, the next one
// beside. faults arms the file layer just before the walk; operations tells how many it
// made.
std::vector<Step> WalkInKeyOrder(const std::function<void(pc::FaultInjectingFileSystem&)>& faults,
                                 uint64_t* operations = nullptr) {
  DbWorld w;
  int16_t t = w.CreateTable("T.DBF", {{"COMPANY", 20}});
  int16_t x = w.CreateIndex("T.NDX", 20, true);
  int16_t status = 0;
  for (int i = 1; i <= 5000; ++i) {
    const std::string key = Padded("FIRM " + std::to_string(100000 + i), 20);
    double number = 0;
    w.engine.AddREC(t, status, number, " " + key);
    w.engine.AddNDX(x, status, key, number);
  }
  w.engine.CloseDBF(t, status, 0);
  EXPECT_EQ(status, 0);
  t = w.OpenTable(w / "T.DBF", status);
  int16_t end = 0;
  EXPECT_EQ(w.Walk(x, end).size(), 5000u);
  w.engine.FollowNDX(t, status, x);
  EXPECT_EQ(status, 0);
  faults(w.file_system);
  const uint64_t before = w.file_system.Operations();
  const std::vector<Step> steps = ReadInIndexOrder(w, t, x);
  if (operations != nullptr) *operations = w.file_system.Operations() - before;
  w.file_system.Clear();
  return steps;
}

// What a read beside found wrong is left for the walk to meet, as a failed read of its
// own: one failure anywhere changes nothing (the walk reads the record itself and goes
// on without reading ahead); a device that fails from then on fails the walk where the
// stretch read beside begins, and not before.
TEST(ReadAhead, AReadBesideThatFailsIsMetByTheWalk) {
  uint64_t reads = 0;
  const std::vector<Step> plain = WalkInKeyOrder([](pc::FaultInjectingFileSystem&) {}, &reads);
  ASSERT_EQ(plain.size(), 5000u);
  ASSERT_GE(reads, 2u);
  const int16_t failed = StatusForErrno(EIO, false);  // as GetRecord's own read reports it
  for (uint64_t n = 1; n <= reads; ++n) {
    const std::vector<Step> once =
        WalkInKeyOrder([n](pc::FaultInjectingFileSystem& f) { f.FailOperation(n, EIO); });
    EXPECT_EQ(once, plain) << "operation " << n << " failing once";
    const std::vector<Step> from =
        WalkInKeyOrder([n](pc::FaultInjectingFileSystem& f) { f.FailFrom(n, EIO); });
    ASSERT_EQ(from.size(), plain.size());
    const size_t first_failed = static_cast<size_t>(
        std::find_if(from.begin(), from.end(), [](const Step& s) { return s.status != 0; }) -
        from.begin());
    ASSERT_LT(first_failed, from.size()) << "operations from " << n << " failing";
    for (size_t i = 0; i < from.size(); ++i) {
      const Step expected = i < first_failed ? plain[i] : Step{failed, ""};
      EXPECT_EQ(from[i], expected) << "operations from " << n << " failing, step " << i;
    }
    if (n == 1) {
      EXPECT_EQ(first_failed, 0u) << "the first stretch is the walk's own read";
    } else {
      EXPECT_GT(first_failed, 0u) << "the read that failed was beside: operations from " << n;
    }
  }
}

// A table in no key order, of records as long as the company directory's, and its index,
// both written, closed and opened again (nothing of them in the pool): a walk of the
// index, and one that follows it reading each entry's record, read the index's pages and
// the records in few calls of the system, at most one for sixteen entries, in stretches
// shorter than the walk.
TEST(ReadAhead, RecordsAndPagesInNoOrderComeInFewReads) {
  const test::Env env{{"DBPOOL", "2048"}};
  DbWorld w(env);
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
  ASSERT_EQ(status, 0);
  t = w.OpenTable(w / "T.DBF", status);
  x = w.OpenIndex(w / "T.NDX", status);
  ASSERT_EQ(status, 0);
  uint64_t before = w.file_system.Operations();
  int16_t end = 0;
  EXPECT_EQ(w.Walk(x, end).size(), static_cast<size_t>(kCount));
  EXPECT_LE(w.file_system.Operations() - before, kCount / 16) << "the walk alone";
  w.engine.CloseNDX(x, status);
  x = w.OpenIndex(w / "T.NDX", status);
  w.engine.FollowNDX(t, status, x);
  ASSERT_EQ(status, 0);
  before = w.file_system.Operations();
  const std::vector<Step> steps = ReadInIndexOrder(w, t, x);
  EXPECT_LE(w.file_system.Operations() - before, kCount / 16) << "the walk reading records";
  ASSERT_EQ(steps.size(), static_cast<size_t>(kCount));
  for (int i = 0; i < kCount; ++i) {
    ASSERT_EQ(steps[i],
              (Step{0, " " + Padded(std::to_string(100000 + i), 20) + std::string(309, '.')}))
        << "entry " << i;
  }
}

// Threads the system refuses to start, while it lives: every thread's stack would be
// larger than the address space.
struct NoThreads {
  NoThreads() {
    pthread_getattr_default_np(&saved);
    pthread_attr_t huge;
    pthread_attr_init(&huge);
    pthread_attr_setstacksize(&huge, size_t{1} << 50);
    pthread_setattr_default_np(&huge);
    pthread_attr_destroy(&huge);
  }
  ~NoThreads() {
    pthread_setattr_default_np(&saved);
    pthread_attr_destroy(&saved);
  }
  pthread_attr_t saved;
};

TEST(ReadAhead, WithoutAThreadTheWalkReadsEveryStretchItself) {
  const test::Env env{{"DBPOOL", "64"}};
  const std::vector<Step> plain = WalkReading(env, false, 0);
  std::vector<Step> followed;
  {
    NoThreads no_threads;
    bool refused = false;
    try {
      std::thread([] {}).join();
    } catch (const std::system_error&) {
      refused = true;
    }
    ASSERT_TRUE(refused) << "the system started a thread";
    followed = WalkReading(env, true, 0);
  }
  EXPECT_EQ(followed, plain);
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
  // The pool has its pages back: a new index fills and walks as ever.
  x = w.CreateIndex("U.NDX", 20, true);
  for (int i = 1; i <= 3000; ++i) w.engine.AddNDX(x, status, Padded(std::to_string(i), 20), i);
  int16_t end = 0;
  EXPECT_EQ(w.Walk(x, end).size(), 3000u);
  w.engine.GetREC(t, status, 42, record);
  EXPECT_EQ(record, " " + Padded("42", 20));
}

}  // namespace
}  // namespace jb::dbase
