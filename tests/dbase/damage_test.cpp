/*
 * Checks how the engine treats table and index files whose bytes are wrong or merely unusual.
 * GoodTable and GoodIndex let the engine write a correct file and hand back its bytes; the tests
 * driven by a list of cases then change one thing in a copy, write it into a fresh DbWorld and
 * open it. The tests on trees of many ways lay out their index pages by hand instead, with
 * Interior, Leaf and IndexFile. Damage must end in a status, on opening or later, and the two
 * refusal tests also compare the file afterwards to see that its bytes did not change.
 */
#include <gtest/gtest.h>

#include "dbase/bytes.h"
#include "dbase/index_format.h"
#include "dbase/table_format.h"
#include "support/db_world.h"

namespace jb::dbase {
namespace {

using test::DbWorld;
using test::Padded;
namespace st = status;

// A table of two records (COMPANY 8, CITY 4) as a writer would leave it.
std::string GoodTable() {
  // The table is closed before it is read because the bytes are taken from the file, not from the
  // engine. Each record is a blank deletion mark, 8 bytes of COMPANY and 4 of CITY, 13 in all, so
  // the file has 97 + 2 * 13 + 1 = 124 bytes with its end mark.
  DbWorld w;
  int16_t t = w.CreateTable("T.DBF", {{"COMPANY", 8}, {"CITY", 4}});
  int16_t status = 0;
  for (const char* name : {"ALPHA", "BETA"}) {
    double number = 0;
    w.engine.AddREC(t, status, number, " " + Padded(name, 8) + "OSLO");
  }
  w.engine.CloseDBF(t, status, 1);
  return w.dir.Read("T.DBF");
}

// An index of 150 keys of 4 characters: a root over several leaves.
std::string GoodIndex() {
  DbWorld w;
  int16_t x = w.CreateIndex("X.NDX", 4, true);
  int16_t status = 0;
  // 37 shares no factor with 150, so i * 37 % 150 takes each value from 0 to 149 once: the keys
  // come as 1000, 1037, 1074 and so on, out of order but without a duplicate that the unique index
  // would refuse.
  for (int i = 0; i < 150; ++i)
    w.engine.AddNDX(x, status, std::to_string(1000 + i * 37 % 150), i + 1);
  w.engine.CloseNDX(x, status);
  return w.dir.Read("X.NDX");
}

// Overwrites two bytes in place and does not grow the string, so the caller keeps at + 2 within
// it.
void Poke16(std::string& bytes, size_t at, uint16_t v) {
  Put16(reinterpret_cast<uint8_t*>(bytes.data() + at), v);
}
// Four bytes, with the same duty on the caller for at + 4; page numbers, record numbers and key
// counts are this wide.
void Poke32(std::string& bytes, size_t at, uint32_t v) {
  Put32(reinterpret_cast<uint8_t*>(bytes.data() + at), v);
}
// Reads back what the engine wrote, so that damage can be aimed at the root or a leaf wherever the
// engine put it.
uint32_t Peek32(const std::string& bytes, size_t at) {
  return Get32(reinterpret_cast<const uint8_t*>(bytes.data() + at));
}

// Index pages written by hand, of keys of 31 characters: 40-byte entries, 12 to a node.
constexpr uint32_t kKeyLength = 31;
// A child page, a record number and the key take 4 + 4 + 31 = 39 bytes, rounded up to 40.
const uint32_t kEntry = ndx::EntrySizeFor(kKeyLength);

// A page of zeros is already an empty leaf, with key count 0 and no child, so the builders below
// set only what differs from that.
std::string Page() {
  return std::string(ndx::kPageSize, '\0');
}
// Entry i starts i * 40 bytes after the first, so entry 2 lies 80 bytes on. The key is padded to
// the full 31 characters to be as long as the bytes it replaces; another length would shift the
// rest of the page and change its size.
void PutEntry(std::string& page, uint32_t i, uint32_t child, uint32_t record,
              const std::string& key) {
  const size_t at = ndx::kEntries + i * kEntry;
  Poke32(page, at + ndx::kChild, child);
  Poke32(page, at + ndx::kRecord, record);
  page.replace(at + ndx::kKey, kKeyLength, Padded(key, kKeyLength));
}
// An interior node of keys keys, every child of it the same page.
std::string Interior(uint32_t keys, uint32_t child, const std::string& key) {
  std::string page = Page();
  Poke32(page, ndx::kKeyCount, keys);
  for (uint32_t i = 0; i < keys; ++i) PutEntry(page, i, child, 0, key);
  // A node of n keys has n + 1 children; the last has no key and stands where entry n would begin.
  // Twelve keys therefore give 13 ways down.
  Poke32(page, ndx::kEntries + keys * kEntry + ndx::kChild, child);
  return page;
}
// Child 0 in the entries makes the page a leaf. An empty list leaves the page all zeros.
std::string Leaf(const std::vector<std::pair<std::string, uint32_t>>& entries) {
  std::string page = Page();
  Poke32(page, ndx::kKeyCount, static_cast<uint32_t>(entries.size()));
  for (uint32_t i = 0; i < entries.size(); ++i) {
    PutEntry(page, i, 0, entries[i].second, entries[i].first);
  }
  return page;
}
// The header and the nodes, nodes[0] on page 1.
std::string IndexFile(uint32_t root, const std::vector<std::string>& nodes) {
  std::string header = Page();
  Poke32(header, ndx::kRoot, root);
  // The count includes the header page: 17 nodes give 18 pages, the last of them page 17.
  Poke32(header, ndx::kPageCount, static_cast<uint32_t>(nodes.size() + 1));
  Poke16(header, ndx::kKeyLength, kKeyLength);
  Poke16(header, ndx::kMaxKeys, static_cast<uint16_t>(ndx::MaxKeysFor(kEntry)));
  Poke16(header, ndx::kEntrySize, static_cast<uint16_t>(kEntry));
  header.replace(ndx::kExpression, 7, "COMPANY");
  std::string file = header;
  for (const std::string& node : nodes) file += node;
  return file;
}

// Sixteen interior levels whose every entry points at the one page below, over an empty
// leaf: 9 KB in which a search that tries every way down would load 13^16 pages.
TEST(DamagedIndex, AFindInATreeOfManyWaysToOnePageEnds) {
  std::vector<std::string> nodes;
  // Page 16 points to page 17, which is where the empty leaf pushed next will lie. Page numbers
  // and the order of pushing must agree.
  for (uint32_t page = 1; page <= 16; ++page) nodes.push_back(Interior(12, page + 1, "M"));
  nodes.push_back(Leaf({}));
  DbWorld w;
  w.dir.Write("X.NDX", IndexFile(1, nodes));
  int16_t status = 0;
  const int16_t x = w.OpenIndex(w / "X.NDX", status);
  ASSERT_EQ(status, 0);
  std::string key = "ACME";
  double record = 0;
  w.engine.SeekNDX(x, status, key, record, 0);
  EXPECT_EQ(status, st::kNotAnIndex);
  int16_t end = 0;
  EXPECT_TRUE(w.Walk(x, end).empty());
  EXPECT_EQ(end, st::kNotAnIndex) << "the walk from the top, as ever";
}

// The walk stands on an entry reached down the left side; a key added there makes it
// find its entry again, from the root, down a right side of many ways to an empty leaf.
TEST(DamagedIndex, FindingTheWalksEntryAgainInATreeOfManyWaysToOnePageEnds) {
  constexpr uint32_t kLevels = 12;
  // These are page numbers: left 2, leaf 14, right 15, empty 27. The nodes have to be pushed in
  // this order after the root on page 1, and the size check below confirms it: 1 + 12 + 1 + 12 + 1
  // = 27.
  const uint32_t left = 2, leaf = left + kLevels, right = leaf + 1, empty = right + kLevels;
  std::vector<std::string> nodes;
  nodes.push_back(Interior(1, left, "A"));
  // Replaces the last child, which Interior had set to left, so that keys greater than A lead to
  // the right side.
  Poke32(nodes.back(), ndx::kEntries + kEntry + ndx::kChild, right);
  for (uint32_t i = 0; i < kLevels; ++i) nodes.push_back(Interior(1, left + i + 1, "Z"));
  nodes.push_back(Leaf({{"KVARNIX", 1}}));
  for (uint32_t i = 0; i < kLevels; ++i) nodes.push_back(Interior(12, right + i + 1, "Z"));
  nodes.push_back(Leaf({}));
  ASSERT_EQ(nodes.size(), empty);
  DbWorld w;
  w.dir.Write("X.NDX", IndexFile(1, nodes));
  int16_t status = 0;
  const int16_t x = w.OpenIndex(w / "X.NDX", status);
  ASSERT_EQ(status, 0);
  std::string key;
  double record = 0;
  // Going to the first entry leads down the left side to KVARNIX, although the root's key A would
  // send a search for that key to the right.
  w.engine.SeekNDX(x, status, key, record, -2);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(key, Padded("KVARNIX", kKeyLength));
  // This key sorts before A, so the add goes down the left side too and changes the very leaf the
  // walk stands on.
  w.engine.AddNDX(x, status, Padded("0 FIRST", kKeyLength), 2);
  ASSERT_EQ(status, 0);
  w.engine.SeekNDX(x, status, key, record, 1);
  EXPECT_EQ(status, st::kNotAnIndex);
}

// Each damage starts from a new copy of the good bytes, so the cases do not add up. The values are
// picked against the good file: a header of 40 cannot hold the fixed 32 bytes and one field of 32,
// 60000 lies past the file's 124 bytes, and a record of 5 is less than the 13 its fields need.
TEST(DamagedTable, RefusedWithNotATable) {
  const std::string good = GoodTable();  // header 97, records of 13
  const struct {
    const char* what;
    std::function<void(std::string&)> damage;
  } cases[] = {
      {"a few bytes", [](std::string& b) { b.resize(10); }},
      {"another format", [](std::string& b) { b[dbf::kVersion] = 0x02; }},
      {"header shorter than one field", [](std::string& b) { Poke16(b, dbf::kHeaderLength, 40); }},
      {"header past the end", [](std::string& b) { Poke16(b, dbf::kHeaderLength, 60000); }},
      {"record shorter than its fields", [](std::string& b) { Poke16(b, dbf::kRecordLength, 5); }},
      {"a field of width 0", [](std::string& b) { b[dbf::kDescriptors + dbf::kFieldWidth] = 0; }},
      {"no fields", [](std::string& b) { b[dbf::kDescriptors] = dbf::kTerminator; }},
  };
  for (const auto& c : cases) {
    DbWorld w;
    std::string bytes = good;
    c.damage(bytes);
    w.dir.Write("T.DBF", bytes);
    int16_t status = 0;
    EXPECT_EQ(w.OpenTable(w / "T.DBF", status), 0) << c.what;
    EXPECT_EQ(status, st::kNotATable) << c.what;
    EXPECT_EQ(w.dir.Read("T.DBF"), bytes) << "never made worse: " << c.what;
  }
}

// The count expected is what the file has room for, not what its header claims: 123 bytes without
// the end mark give (123 - 97) / 13 = 2 records, and a header claiming 1000 changes nothing.
TEST(DamagedTable, WhatOtherReadersAcceptIsReadAlike) {
  const std::string good = GoodTable();
  // The terminator is the last byte of the header, at offset 96 of 97.
  const size_t terminator = dbf::HeaderLengthFor(2) - 1;
  const struct {
    const char* what;
    std::function<void(std::string&)> change;
    double count;
  } cases[] = {
      {"count larger than the records", [](std::string& b) { Poke32(b, dbf::kRecordCount, 1000); },
       2},
      {"count past 2^31", [](std::string& b) { Poke32(b, dbf::kRecordCount, 0xFFFFFFFF); }, 2},
      {"no end mark", [](std::string& b) { b.pop_back(); }, 2},
      {"a half record at the end",
       [](std::string& b) {
         // The x takes the place of the end mark, so four bytes follow record 2, too few for a
         // third record of 13.
         b.back() = 'x';
         b += "abc";
       },
       2},
      {"00h for the terminator", [&](std::string& b) { b[terminator] = 0x00; }, 2},
      {"no terminator at all", [&](std::string& b) { b[terminator] = ' '; }, 2},
      {"memo version", [](std::string& b) { b[dbf::kVersion] = static_cast<char>(0x83); }, 2},
  };
  for (const auto& c : cases) {
    DbWorld w;
    std::string bytes = good;
    c.change(bytes);
    w.dir.Write("T.DBF", bytes);
    int16_t status = 0;
    const int16_t t = w.OpenTable(w / "T.DBF", status);
    ASSERT_EQ(status, 0) << c.what;
    int16_t type = 0, memo = 0, fields = 0, length = 0;
    double count = 0;
    std::string date, record;
    w.engine.StatDBF(t, status, type, memo, count, fields, length, date);
    EXPECT_EQ(count, c.count) << c.what;
    EXPECT_EQ(fields, 2) << c.what;
    w.engine.GetREC(t, status, 2, record);
    EXPECT_EQ(record, " BETA    OSLO") << c.what;
    w.engine.GetREC(t, status, 3, record);
    EXPECT_EQ(status, st::kRecordNumber) << c.what;
  }
}

TEST(DamagedTable, PaddingAndWiderRecordsOfOtherWriters) {
  // Header padded after the terminator, and records two bytes longer than their fields.
  std::string bytes = GoodTable().substr(0, dbf::HeaderLengthFor(2));
  // The record count stays at the 2 that GoodTable left, which matches the two records appended
  // below.
  Poke16(bytes, dbf::kHeaderLength, 128);
  Poke16(bytes, dbf::kRecordLength, 15);
  // Fills offsets 97 to 127, so that the records begin at 128 as the header now says.
  bytes.resize(128, '\0');
  bytes += " ALPHA   OSLO!!";
  bytes += " BETA    BERG??";
  bytes += "\x1A";
  DbWorld w;
  w.dir.Write("T.DBF", bytes);
  int16_t status = 0;
  const int16_t t = w.OpenTable(w / "T.DBF", status);
  ASSERT_EQ(status, 0);
  std::string record, value;
  w.engine.GetREC(t, status, 2, record);
  EXPECT_EQ(record, " BETA    BERG??");
  int16_t number = 2;
  // Field 2 starts at 1 + 8 = 9 and is 4 wide, so the two bytes after it must stay out of the
  // value.
  w.engine.GetFLD(t, status, number, "", value, record);
  EXPECT_EQ(value, "BERG");
}

TEST(DamagedIndex, RefusedOrStoppedWithNotAnIndex) {
  const std::string good = GoodIndex();
  const uint32_t root = Peek32(good, ndx::kRoot);
  // The header is page 0, so the last valid page is pages - 1 and pages itself is already out of
  // range.
  const uint32_t pages = Peek32(good, ndx::kPageCount);
  ASSERT_GT(pages, 4u);
  const size_t root_at = root * ndx::kPageSize;
  const uint32_t entry = ndx::EntrySizeFor(4);
  const uint32_t first_child = Peek32(good, root_at + ndx::kEntries + ndx::kChild);
  const uint32_t keys_in_root = Peek32(good, root_at + ndx::kKeyCount);
  // The child after the last key has no entry of its own; it follows keys_in_root entries of 12
  // bytes and leads to the last leaf.
  const size_t last_child_at = root_at + ndx::kEntries + keys_in_root * entry + ndx::kChild;
  const struct {
    const char* what;
    std::function<void(std::string&)> damage;
    // False where opening itself must refuse the file, true where it succeeds and the walk must
    // stop at the damage.
    bool opens;
  } cases[] = {
      {"one page", [](std::string& b) { b.resize(ndx::kPageSize); }, false},
      {"root past the page count", [&](std::string& b) { Poke32(b, ndx::kRoot, pages); }, false},
      {"root 0", [](std::string& b) { Poke32(b, ndx::kRoot, 0); }, false},
      {"page count past the file", [&](std::string& b) { Poke32(b, ndx::kPageCount, pages + 10); },
       false},
      {"key length 0", [](std::string& b) { Poke16(b, ndx::kKeyLength, 0); }, false},
      {"more keys than a page holds", [](std::string& b) { Poke16(b, ndx::kMaxKeys, 200); }, false},
      {"entries shorter than keys", [](std::string& b) { Poke16(b, ndx::kEntrySize, 8); }, false},
      {"root holding too many keys",
       [&](std::string& b) { Poke32(b, root_at + ndx::kKeyCount, 9999); }, false},
      {"a child past the page count",
       [&](std::string& b) { Poke32(b, root_at + ndx::kEntries + entry + ndx::kChild, pages + 3); },
       true},
      {"a child that is the root", [&](std::string& b) { Poke32(b, last_child_at, root); }, true},
      {"two entries to one leaf", [&](std::string& b) { Poke32(b, last_child_at, first_child); },
       true},
      {"a leaf holding too many keys",
       [&](std::string& b) { Poke32(b, first_child * ndx::kPageSize + ndx::kKeyCount, 9999); },
       false},
      {"a leaf turned interior",
       [&](std::string& b) {
         // Giving the last leaf's first entry a child makes the page pass for an interior node,
         // and with the root as that child the tree runs in a circle.
         const size_t leaf = Peek32(b, last_child_at) * ndx::kPageSize;
         Poke32(b, leaf + ndx::kEntries + ndx::kChild, root);
       },
       true},
      {"file cut inside the tree", [&](std::string& b) { b.resize(b.size() - 2 * ndx::kPageSize); },
       false},
  };
  for (const auto& c : cases) {
    DbWorld w;
    std::string bytes = good;
    c.damage(bytes);
    w.dir.Write("X.NDX", bytes);
    // Created before the index is opened, so that the same engine holds a live handle when it
    // meets the damage.
    const int16_t table = w.CreateTable("OTHER.DBF", {{"A", 1}});
    int16_t status = 0;
    const int16_t x = w.OpenIndex(w / "X.NDX", status);
    if (!c.opens) {
      EXPECT_EQ(status, st::kNotAnIndex) << c.what;
      EXPECT_EQ(x, 0) << c.what;
    } else {
      ASSERT_EQ(status, 0) << c.what;
      int16_t end = 0;
      const auto walked = w.Walk(x, end);
      EXPECT_EQ(end, st::kNotAnIndex) << c.what;
      // A circle, or a leaf reached twice, must not hand out more entries than the good tree held.
      EXPECT_LE(walked.size(), 150u) << c.what;
      std::string key = "1059";
      double record = 0;
      w.engine.SeekNDX(x, status, key, record, 0);
      // The key may lie in the intact part or behind the damage, so found, not found and refused
      // are all accepted; what counts is that the search ends.
      EXPECT_TRUE(status == 0 || status == st::kNotAnIndex || status == st::kNotFound) << c.what;
    }
    double number = 0;
    w.engine.AddREC(table, status, number, "  ");
    EXPECT_EQ(status, 0) << "other handles go on working: " << c.what;
    EXPECT_EQ(w.dir.Read("X.NDX"), bytes) << "never made worse: " << c.what;
  }
}

}  // namespace
}  // namespace jb::dbase
