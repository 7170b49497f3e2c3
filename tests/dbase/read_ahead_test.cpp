#include <gtest/gtest.h>

#include <algorithm>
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

// A table of 3000 records in no order, with an index over them that also holds a second
// entry for some records and one entry past the table's end; both still open, their
// pages partly unwritten. Then a walk that reads each entry's record (one of them twice)
// and, half way, rewrites records that later entries ask for.
std::vector<Step> WalkReading(const test::Env& env, bool follow, bool beside = false) {
  // The layer that counts file operations reads from one thread only: the system's
  // files let a reader beside read the next stretch.
  DbWorld w(env, !beside);
  const int16_t t = w.CreateTable("T.DBF", {{"COMPANY", 20}, {"CITY", 12}});
  const int16_t x = w.CreateIndex("T.NDX", 20, false);
  std::mt19937 random(11);
  int16_t status = 0;
  for (int i = 1; i <= 3000; ++i) {
    const std::string key = Padded(std::to_string(random() % 100000), 20);
    double number = 0;
    w.engine.AddREC(t, status, number, " " + key + Padded(std::to_string(i), 12));
    w.engine.AddNDX(x, status, key, number);
    if (i % 7 == 0) w.engine.AddNDX(x, status, Padded("Z" + key, 20), number);
  }
  w.engine.AddNDX(x, status, Padded("M", 20), 5000);
  if (follow) {
    w.engine.FollowNDX(t, status, x);
    EXPECT_EQ(status, 0);
  }
  std::vector<Step> steps;
  std::string key, record;
  double entry = 0;
  for (w.engine.SeekNDX(x, status, key, entry, -2); status == 0;
       w.engine.SeekNDX(x, status, key, entry, 1)) {
    int16_t read = 0;
    w.engine.GetREC(t, read, entry, record);
    steps.push_back({read, read == 0 ? record : ""});
    if (steps.size() == 10) {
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
  }
  EXPECT_EQ(status, st::kEndOfIndex);
  return steps;
}

TEST(ReadAhead, FollowingAnIndexReadsWhatGetRecAlwaysReads) {
  // The smallest pool lends nothing; the others lend a stretch shorter or longer than
  // the walk, and must write back the index pages they held first.
  for (const char* pool : {"16", "64", "4096"}) {
    const test::Env env{{"DBPOOL", pool}};
    const std::vector<Step> plain = WalkReading(env, false);
    ASSERT_GT(plain.size(), 3400u);
    EXPECT_EQ(std::count_if(plain.begin(), plain.end(),
                            [](const Step& s) { return s.status == st::kRecordNumber; }),
              1);
    for (const bool beside : {false, true}) {
      const std::vector<Step> followed = WalkReading(env, true, beside);
      ASSERT_EQ(followed.size(), plain.size());
      for (size_t i = 0; i < plain.size(); ++i) {
        ASSERT_EQ(followed[i], plain[i])
            << "DBPOOL " << pool << ", step " << i << (beside ? ", read beside" : "");
      }
    }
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
