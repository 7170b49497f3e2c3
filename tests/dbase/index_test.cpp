/*
 * Tests the engine's indexes from the bytes of a new file up to trees of thousands of keys. The
 * larger tests feed the same keys to the engine and to a standard container, then walk the index
 * from its first entry to its end and compare keys, record numbers and order. Others check that a
 * walk keeps its place while keys are added, that the page pool may be tiny or refused by the
 * system, and that index files from other writers can be read and extended. Random keys come from
 * generators with fixed seeds, so each run repeats the same sequence.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <set>

#include "dbase/bytes.h"
#include "dbase/index_format.h"
#include "support/db_world.h"

#if defined(__SANITIZE_ADDRESS__)
// GCC defines a macro of its own, while Clang answers through __has_feature. That question stands
// in a nested #if because a preprocessor without __has_feature could not parse the call, even
// behind a defined() test on the same line.
#define JB_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define JB_ADDRESS_SANITIZER 1
#endif
#endif

namespace jb::dbase {
namespace {

using test::DbWorld;
using test::Padded;
namespace st = status;

// The path leads to the fixture itself, not to a copy. A test that writes to one must copy it
// first, as AddingToAnIndexOfAnotherWriter does.
std::string Fixture(const std::string& name) {
  return std::string(JB_FIXTURES) + "/" + name;
}

TEST(Index, NewIndexLayout) {
  DbWorld w;
  int16_t x = w.CreateIndex("X.NDX", 31, true);
  ASSERT_NE(x, 0);
  int16_t status = 0;
  // Closing puts the handle back to 0, and the bytes are read from the file only after that.
  w.engine.CloseNDX(x, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(x, 0);
  const std::string bytes = w.dir.Read("X.NDX");
  ASSERT_EQ(bytes.size(), 1024u);
  const auto* h = reinterpret_cast<const uint8_t*>(bytes.data());
  EXPECT_EQ(Get32(h + ndx::kRoot), 1u);
  // The header counts as a page, so the empty root on page 1 makes two, or 1024 bytes.
  EXPECT_EQ(Get32(h + ndx::kPageCount), 2u);
  EXPECT_EQ(Get16(h + ndx::kKeyLength), 31);
  EXPECT_EQ(Get16(h + ndx::kMaxKeys), 12);  // 509 div 40
  EXPECT_EQ(Get16(h + ndx::kKeyType), 0);
  EXPECT_EQ(Get16(h + ndx::kEntrySize), 40);
  EXPECT_EQ(h[ndx::kUnique], 0xFF);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(h + ndx::kExpression)), "COMPANY");
  // The root of an empty index is a page of zeros: no keys and no child.
  EXPECT_EQ(bytes.substr(ndx::kPageSize), std::string(ndx::kPageSize, '\0'));

  // numeric starts at 9 so that the 0 checked below can only have come from OpenNDX.
  int16_t status2 = 0, type = 0, unique = 0, key_length = 0, numeric = 9, handle = 0;
  std::string expression;
  w.engine.OpenNDX(handle, status2, w / "X.NDX", type, unique, expression, key_length, numeric, 0);
  EXPECT_EQ(status2, 0);
  EXPECT_EQ(unique, 1);
  EXPECT_EQ(expression, "COMPANY");
  EXPECT_EQ(key_length, 31);
  EXPECT_EQ(numeric, 0);
  std::string key;
  double record = 0;
  w.engine.SeekNDX(handle, status2, key, record, -2);
  EXPECT_EQ(status2, st::kEndOfIndex) << "empty";
}

// The statuses are checked on an index that keeps just one key, because each refused add must
// leave nothing behind: the later search for ABC still finds record 1.
TEST(Index, StatusesOfAddAndSeek) {
  DbWorld w;
  int16_t x = w.CreateIndex("X.NDX", 8, true);
  int16_t status = 0;
  w.engine.AddNDX(x, status, "ABCDEFGH", 1);
  EXPECT_EQ(status, 0);
  w.engine.AddNDX(x, status, "ABCDEFGH", 2);
  EXPECT_EQ(status, st::kDuplicateKey);
  // Keys must have exactly the index's 8 characters; the engine neither pads nor cuts them.
  w.engine.AddNDX(x, status, "SHORT", 3);
  EXPECT_EQ(status, st::kKeyLength);
  w.engine.AddNDX(x, status, "TOOLONGKEY", 3);
  EXPECT_EQ(status, st::kKeyLength);
  // The key is new and of the right length, which leaves the record number 0 as the only reason to
  // refuse it.
  w.engine.AddNDX(x, status, "ABCDEFGX", 0);
  EXPECT_EQ(status, st::kRecordNumber);
  std::string key = "ABC";
  double record = 0;
  // Mode 0 takes a shorter key as a prefix and overwrites it with the whole key it found.
  w.engine.SeekNDX(x, status, key, record, 0);
  EXPECT_EQ(status, 0) << "first key starting with the key given";
  EXPECT_EQ(key, "ABCDEFGH");
  EXPECT_EQ(record, 1);
  // ABD sorts after ABCDEFGH and no key begins with it. A search does not settle for a neighbour.
  key = "ABD";
  w.engine.SeekNDX(x, status, key, record, 0);
  EXPECT_EQ(status, st::kNotFound);
  w.engine.SeekNDX(x, status, key, record, 5);
  EXPECT_EQ(status, st::kMode);
  int16_t h = 0, type = 3, unique = 1, numeric = 0, length = 31;
  std::string long_expression(101, 'E');
  w.engine.OpenNDX(h, status, w / "Y.NDX", type, unique, long_expression, length, numeric, 2);
  EXPECT_EQ(status, st::kExpressionTooLong);
  std::string e = "COMPANY";
  length = 0;
  // The expression is short enough now, so the key length of 0 is what gets refused.
  w.engine.OpenNDX(h, status, w / "Y.NDX", type, unique, e, length, numeric, 2);
  EXPECT_EQ(status, st::kKeyLength);
  w.engine.OpenNDX(h, status, w / "Y.NDX", type, unique, e, length, numeric, 1);
  EXPECT_EQ(status, st::kMode);
}

// Keys in random order through many splits: walking and finding agree with a map.
TEST(Index, StaysRightThroughManySplits) {
  // The two kinds need different ranges of keys. Out of 1000000 the 6000 draws seldom repeat, so
  // the unique tree grows large; out of 700 each key comes about 8 or 9 times, so runs of equal
  // keys get split across pages.
  for (const bool unique : {true, false}) {
    DbWorld w;
    int16_t x = w.CreateIndex("X.NDX", 12, unique);
    std::mt19937 random(unique ? 7 : 11);
    std::multimap<std::string, uint32_t> expected;
    for (uint32_t n = 1; n <= 6000; ++n) {
      std::string key = Padded("K" + std::to_string(random() % (unique ? 1000000 : 700)), 12);
      int16_t status = 0;
      w.engine.AddNDX(x, status, key, n);
      if (unique && expected.count(key) != 0) {
        EXPECT_EQ(status, st::kDuplicateKey);
        continue;
      }
      ASSERT_EQ(status, 0);
      // A multimap puts an equal key after those already there, which is the order the index must
      // keep as well.
      expected.emplace(key, n);
    }
    // The first round checks the tree as it was built, the second the same tree opened again from
    // its file.
    for (int round = 0; round < 2; ++round) {
      int16_t end = 0;
      const auto walked = w.Walk(x, end);
      EXPECT_EQ(end, st::kEndOfIndex);
      ASSERT_EQ(walked.size(), expected.size());
      auto it = expected.begin();
      for (const auto& [key, record] : walked) {
        EXPECT_EQ(key, it->first);
        EXPECT_EQ(record, it->second) << "equal keys keep the order they came in";
        ++it;
      }
      // upper_bound skips the other copies of a key, so each key is sought once and e stands on
      // its first copy.
      for (auto e = expected.begin(); e != expected.end(); e = expected.upper_bound(e->first)) {
        std::string key = e->first;
        double record = 0;
        int16_t status = 0;
        w.engine.SeekNDX(x, status, key, record, 0);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(record, e->second) << "the first of equal keys";
      }
      // Once more after closing and opening again.
      int16_t status = 0;
      w.engine.CloseNDX(x, status);
      ASSERT_EQ(status, 0);
      x = w.OpenIndex(w / "X.NDX", status);
      ASSERT_EQ(status, 0);
    }
  }
}

// The merge's way: keys in order, each sought before it is added, in two passes that
// interleave (the second adds between the keys of the first); a short key sought now and
// then. Found keys, the walk and the records must be a map's, unique or not.
TEST(Index, KeysSoughtAndAddedInOrder) {
  for (const bool unique : {true, false}) {
    DbWorld w;
    const int16_t x = w.CreateIndex("X.NDX", 12, unique);
    std::multimap<std::string, uint32_t> expected;
    uint32_t record = 0;
    // The first pass adds the 2500 even numbers, the second goes through all 5000. A unique index
    // ends with 5000 entries; the other takes the even keys a second time and ends with 7500.
    for (const int step : {2, 1}) {
      for (int n = 0; n < 5000; n += step) {
        // The search gets a copy, found, because SeekNDX writes to the key it is given.
        std::string key = Padded("K" + std::to_string(100000 + n), 12), found = key;
        double at = 0;
        int16_t status = 0;
        w.engine.SeekNDX(x, status, found, at, 0);
        // Each key comes up once in a pass, so at this point the map holds at most one copy of it
        // and the record to expect is not in doubt.
        const auto e = expected.find(key);
        ASSERT_EQ(status, e == expected.end() ? st::kNotFound : 0) << key;
        if (e != expected.end()) {
          EXPECT_EQ(at, e->second) << key;
        }
        if (n % 97 == 0 && !expected.empty()) {
          // For K101940 the prefix is K101, shared by a thousand numbers. This search also comes
          // between the search for the key and its add, so the add cannot rely on the last way
          // down.
          std::string prefix = key.substr(0, 4);
          w.engine.SeekNDX(x, status, prefix, at, 0);
          EXPECT_EQ(status, 0) << prefix;
          EXPECT_EQ(at, expected.lower_bound(prefix)->second) << "the first key with it";
        }
        if (unique && e != expected.end()) continue;
        // The record number grows only with keys that are added, so it numbers the entries 1, 2, 3
        // without gaps.
        w.engine.AddNDX(x, status, key, ++record);
        ASSERT_EQ(status, 0) << key;
        expected.emplace(key, record);
      }
    }
    int16_t end = 0;
    const auto walked = w.Walk(x, end);
    EXPECT_EQ(end, st::kEndOfIndex);
    ASSERT_EQ(walked.size(), expected.size());
    auto it = expected.begin();
    for (const auto& [key, number] : walked) {
      EXPECT_EQ(key, it->first);
      EXPECT_EQ(number, it->second);
      ++it;
    }
  }
}

// Adds after seeks of the same key, of another key and of a prefix, in no order, with
// splits between them: an Add takes the way down of the Seek before it only for the key
// that Seek sought, in the tree as it was, and every key lands where a descent from the
// root would put it.
TEST(Index, AnAddTakesTheWayOfTheSeekBeforeItOnlyForItsKey) {
  for (const bool unique : {true, false}) {
    DbWorld w;
    const int16_t x = w.CreateIndex("X.NDX", 8, unique);
    std::multimap<std::string, uint32_t> expected;
    std::mt19937 random(5);
    // With only 3000 possible keys, at least half of the 6000 adds to the unique index are
    // duplicates.
    auto any_key = [&random] { return Padded("K" + std::to_string(random() % 3000), 8); };
    for (uint32_t record = 1; record <= 6000; ++record) {
      const std::string a = any_key(), b = any_key();
      // One search in about four uses a prefix of three characters, so an add of a may follow a
      // search that stopped at a different key.
      std::string sought = random() % 4 == 0 ? a.substr(0, 3) : a;
      double at = 0;
      int16_t status = 0;
      w.engine.SeekNDX(x, status, sought, at, 0);
      // About half of the adds take b, for which the way down just found is usually wrong. A key
      // put in the wrong leaf shows up as a wrong order in the walk below.
      const std::string& added = random() % 2 == 0 ? a : b;
      w.engine.AddNDX(x, status, added, record);
      if (unique && expected.count(added) != 0) {
        EXPECT_EQ(status, st::kDuplicateKey) << added;
        continue;
      }
      ASSERT_EQ(status, 0) << added;
      expected.emplace(added, record);
    }
    int16_t end = 0;
    const auto walked = w.Walk(x, end);
    EXPECT_EQ(end, st::kEndOfIndex);
    // Comparing whole pairs also checks the order of record numbers among equal keys.
    const std::vector<std::pair<std::string, uint32_t>> in_order(expected.begin(), expected.end());
    EXPECT_EQ(walked, in_order) << (unique ? "unique" : "not unique");
  }
}

// A page holds 12 of these keys, so 1200 in rising order need 100 leaves. With 13 children to a
// node, 8 interior pages, a root and the header bring that to 110, and the limit of 115 leaves a
// little room.
TEST(Index, KeysInOrderFillPages) {
  DbWorld w;
  int16_t x = w.CreateIndex("X.NDX", 31, true);
  int16_t status = 0;
  for (uint32_t n = 1; n <= 1200; ++n) {
    char key[32];
    std::snprintf(key, sizeof key, "COMPANY %06u", n);
    w.engine.AddNDX(x, status, Padded(key, 31), n);
    ASSERT_EQ(status, 0);
  }
  w.engine.CloseNDX(x, status);
  const std::string bytes = w.dir.Read("X.NDX");
  // 100 full leaves of 12 and a few interior pages, instead of twice as many half leaves.
  EXPECT_LE(bytes.size() / ndx::kPageSize, 115u);
}

TEST(Index, WalkGoesOnAfterInsertsIntoTheSameIndex) {
  DbWorld w;
  int16_t x = w.CreateIndex("X.NDX", 4, true);
  int16_t status = 0;
  // 50 even keys already overflow one page, which holds 509 div 12 = 42 of them.
  for (int i = 0; i < 100; i += 2)
    w.engine.AddNDX(x, status, Padded(std::to_string(1000 + i), 4), i + 1);
  std::string key;
  double record = 0;
  // The walk now stands on 1000, and the adds that follow must not move it.
  w.engine.SeekNDX(x, status, key, record, -2);
  EXPECT_EQ(key, "1000");
  for (int i = 1; i < 100; i += 2)
    w.engine.AddNDX(x, status, Padded(std::to_string(1000 + i), 4), i + 1);
  std::vector<std::string> rest;
  for (;;) {
    w.engine.SeekNDX(x, status, key, record, 1);
    if (status != 0) break;
    rest.push_back(key);
  }
  // All 100 keys except 1000 itself, which the walk had already passed. The odd keys were added
  // behind its back, yet none is missed or repeated.
  ASSERT_EQ(rest.size(), 99u);
  EXPECT_EQ(rest.front(), "1001");
  EXPECT_EQ(rest.back(), "1099");
  w.engine.SeekNDX(x, status, key, record, 1);
  EXPECT_EQ(status, st::kEndOfIndex) << "stays at the end";
}

TEST(Index, AFailedAddLeavesTheWalkWhereItWas) {
  DbWorld w;
  int16_t x = w.CreateIndex("X.NDX", 4, true);
  int16_t status = 0;
  for (int i = 0; i < 300; ++i) w.engine.AddNDX(x, status, std::to_string(1000 + i), i + 1);
  std::string key;
  double record = 0;
  w.engine.SeekNDX(x, status, key, record, -2);
  w.engine.SeekNDX(x, status, key, record, 1);
  EXPECT_EQ(key, "1001");
  // The duplicate lies many leaves away from 1001, so the add goes down another way before it
  // fails. If it left its own position behind, the next step would give 1251.
  w.engine.AddNDX(x, status, "1250", 999);
  EXPECT_EQ(status, st::kDuplicateKey);
  w.engine.SeekNDX(x, status, key, record, 1);
  EXPECT_EQ(key, "1002") << "the walk goes on from its own place";
}

TEST(Index, PoolOfAFewPagesStillWorks) {
  DbWorld w(test::Env{{"DBPOOL", "16"}});  // 32 page buffers
  int16_t x = w.CreateIndex("X.NDX", 20, true);
  std::set<std::string> expected;
  std::mt19937 random(3);
  int16_t status = 0;
  for (uint32_t n = 1; n <= 3000; ++n) {
    // A page holds 509 div 28 = 18 keys of this length, so 3000 of them need well over 32 pages
    // and buffers have to be given up and loaded again all the time.
    const std::string key = Padded(std::to_string(random()), 20);
    if (!expected.insert(key).second) continue;
    w.engine.AddNDX(x, status, key, n);
    ASSERT_EQ(status, 0);
  }
  int16_t end = 0;
  const auto walked = w.Walk(x, end);
  ASSERT_EQ(walked.size(), expected.size());
  // This form of std::equal does not look for the end of the second range, so the sizes have to be
  // compared first.
  EXPECT_TRUE(std::equal(walked.begin(), walked.end(), expected.begin(),
                         [](const auto& a, const std::string& b) { return a.first == b; }));
  std::vector<int16_t> more;
  // The index x is still open and counts as the first, so the eighth pass asks for the ninth. The
  // loop ends at the first refusal, which leaves handle 0 at the back.
  for (int i = 0; i < 8; ++i) {
    int16_t s = 0;
    more.push_back(w.OpenIndex(w / "X.NDX", s));
    if (s != 0) {
      EXPECT_EQ(s, st::kPoolTooSmall);
      break;
    }
  }
  EXPECT_EQ(more.back(), 0) << "the ninth index finds no pages of its own";
}

#ifndef JB_ADDRESS_SANITIZER
// Starts an engine whose 4 GiB pool the system refuses, then lets it have memory again:
// exits with 0 when the first two operations got 127 and the third worked.
[[noreturn]] void RefusedPoolThenMemory() {
  // The limit covers the whole address space, so it has to start from what the process already has
  // mapped; the first number in statm is that size in pages.
  size_t pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  rlimit limit{};
  getrlimit(RLIMIT_AS, &limit);
  const rlim_t before = limit.rlim_cur;
  // Only the soft limit is lowered. A process may raise it again up to the hard limit without
  // special rights, which the second half depends on.
  limit.rlim_cur = pages * 4096 + (256u << 20);  // room for all but the pool
  setrlimit(RLIMIT_AS, &limit);
  DbWorld w(test::Env{{"DBPOOL", "4194304"}});
  int16_t refused = 0, again = 0, later = 0, status = 0;
  const int16_t none = w.CreateIndex("X.NDX", 8, true);
  w.OpenIndex(w / "X.NDX", refused);
  w.OpenIndex(w / "X.NDX", again);
  limit.rlim_cur = before;
  setrlimit(RLIMIT_AS, &limit);
  // The smaller size counts only if the engine reads its environment again, which it does because
  // the refusals left it not started.
  w.environment["DBPOOL"] = "64";
  int16_t x = w.CreateIndex("X.NDX", 8, true);
  w.engine.AddNDX(x, status, "ABCDEFGH", 1);
  w.engine.CloseNDX(x, later);
  // The values go to the error output, where the test framework shows them if the exit code is
  // wrong.
  std::fprintf(stderr, "%d %d %d %d %d", none, refused, again, status, later);
  const bool right = none == 0 && refused == st::kOutOfMemory && again == st::kOutOfMemory &&
                     status == 0 && later == 0;
  std::exit(right ? 0 : 1);
}
#endif

// The pool is taken at first use. When the system refuses it, that operation gets 127 and
// the engine is not started: the next operation tries again, instead of finding no pool.
TEST(Index, APoolTheSystemRefusedIsAskedForAgain) {
#ifdef JB_ADDRESS_SANITIZER
  GTEST_SKIP() << "the address sanitizer reserves more address space than the limit leaves";
#else
  // The function runs in a child process, so neither the memory limit nor the call to exit reaches
  // the other tests.
  EXPECT_EXIT(RefusedPoolThenMemory(), testing::ExitedWithCode(0), "");
#endif
}

// What the walk of one fixture must show: how many entries it has, how its first key begins and
// which record that key belongs to. The name comes without its extension.
struct FixtureCase {
  const char* name;
  size_t entries;
  const char* first_key;
  uint32_t first_record;
};

TEST(Index, FixturesOfOtherWriters) {
  const FixtureCase cases[] = {
      {"DEEP", 400, "FIRM 000001", 400},
      {"DUPS", 30, "FIRM 000000", 1},
      {"SHORT", 50, "K00 \x81\x94\x9A", 1},
      {"EMPTY", 0, "", 0},
  };
  for (const auto& c : cases) {
    DbWorld w;
    int16_t status = 0;
    const int16_t t = w.OpenIndex(Fixture(std::string(c.name) + ".NDX"), status);
    ASSERT_EQ(status, 0) << c.name;
    int16_t end = 0;
    const auto walked = w.Walk(t, end);
    EXPECT_EQ(end, st::kEndOfIndex) << c.name;
    ASSERT_EQ(walked.size(), c.entries) << c.name;
    // Without entries there is no walked[0] to look at.
    if (c.entries == 0) continue;
    EXPECT_EQ(walked[0].first.substr(0, std::strlen(c.first_key)), c.first_key);
    EXPECT_EQ(walked[0].second, c.first_record);
    // Only keys are compared, so equal keys may have their records in any order here. std::string
    // compares characters as unsigned bytes, which puts 81h and above after the letters.
    EXPECT_TRUE(std::is_sorted(walked.begin(), walked.end(),
                               [](const auto& a, const auto& b) { return a.first < b.first; }));
    // Every key is found again, with the first record of equal keys.
    for (const auto& [key, record] : walked) {
      // SeekNDX writes the key it found into its argument, so a copy is sought and compared with
      // the original.
      std::string sought = key;
      double found = 0;
      w.engine.SeekNDX(t, status, sought, found, 0);
      ASSERT_EQ(status, 0) << c.name << " " << key;
      EXPECT_EQ(sought, key);
    }
  }
}

// Follows each entry of the index to its record in the table and compares the key with the COMPANY
// field there, which ties the two files together.
TEST(Index, FixtureTablesMatchTheirIndexes) {
  DbWorld w;
  int16_t status = 0;
  const int16_t table = w.OpenTable(Fixture("DUPS.DBF"), status);
  ASSERT_EQ(status, 0);
  const int16_t index = w.OpenIndex(Fixture("DUPS.NDX"), status);
  int16_t end = 0;
  const auto walked = w.Walk(index, end);
  ASSERT_EQ(walked.size(), 30u);
  int deleted = 0;
  for (const auto& [key, record] : walked) {
    std::string buffer, company;
    w.engine.GetREC(table, status, record, buffer);
    ASSERT_EQ(status, 0);
    // Number 0 leaves the choice of the field to its name, and it is set anew for each record.
    int16_t number = 0;
    w.engine.GetFLD(table, status, number, "COMPANY", company, buffer);
    EXPECT_EQ(company, key);
    // A star in the first byte marks a deleted record. Record 5 is deleted but keeps its entry in
    // the index, so the walk still meets it.
    if (buffer[0] == '*') {
      ++deleted;
      EXPECT_EQ(record, 5u);
    }
  }
  EXPECT_EQ(deleted, 1);
  std::string sought = "FIRM 000001";
  double record = 0;
  w.engine.SeekNDX(index, status, sought, record, 0);
  EXPECT_EQ(record, 4) << "the first of the three copies";

  const int16_t deep = w.OpenTable(Fixture("DEEP.DBF"), status);
  int16_t type = 0, memo = 0, fields = 0, length = 0;
  double count = 0;
  std::string date;
  // The 400 records match the 400 entries that DEEP.NDX gives in the test above.
  w.engine.StatDBF(deep, status, type, memo, count, fields, length, date);
  EXPECT_EQ(count, 400);
  EXPECT_EQ(fields, 16);
  EXPECT_EQ(length, 330);
}

TEST(Index, AddingToAnIndexOfAnotherWriter) {
  DbWorld w;
  // Works on a copy, because the adds would otherwise change the fixture.
  w.dir.Write("DEEP.NDX", test::TempDir::ReadFile(Fixture("DEEP.NDX")));
  int16_t status = 0;
  int16_t x = w.OpenIndex(w / "DEEP.NDX", status);
  for (uint32_t n = 0; n < 300; ++n) {
    // 7919 shares no factor with 1000, so the 300 keys all differ: NEW 0, NEW 919, NEW 838 and so
    // on, in no order. The records start at 1000.
    w.engine.AddNDX(x, status, Padded("NEW " + std::to_string(n * 7919 % 1000), 31), 1000 + n);
    ASSERT_EQ(status, 0);
  }
  int16_t end = 0;
  // 400 entries from the fixture and 300 new ones. The count is taken again after closing and
  // opening, to see that the file holds them too.
  EXPECT_EQ(w.Walk(x, end).size(), 700u);
  w.engine.CloseNDX(x, status);
  x = w.OpenIndex(w / "DEEP.NDX", status);
  ASSERT_EQ(status, 0);
  const auto walked = w.Walk(x, end);
  EXPECT_EQ(walked.size(), 700u);
  // Whole pairs are compared here, so equal keys would also need rising record numbers.
  EXPECT_TRUE(std::is_sorted(walked.begin(), walked.end()));
}

}  // namespace
}  // namespace jb::dbase
