#include <gtest/gtest.h>

#include "dbase/bytes.h"
#include "support/db_world.h"

namespace jb::dbase {
namespace {

using test::DbWorld;
using test::Padded;
namespace st = status;

// A table of two records (COMPANY 8, CITY 4) as a writer would leave it.
std::string GoodTable() {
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
  for (int i = 0; i < 150; ++i)
    w.engine.AddNDX(x, status, std::to_string(1000 + i * 37 % 150), i + 1);
  w.engine.CloseNDX(x, status);
  return w.dir.Read("X.NDX");
}

void Poke16(std::string& bytes, size_t at, uint16_t v) {
  Put16(reinterpret_cast<uint8_t*>(bytes.data() + at), v);
}
void Poke32(std::string& bytes, size_t at, uint32_t v) {
  Put32(reinterpret_cast<uint8_t*>(bytes.data() + at), v);
}
uint32_t Peek32(const std::string& bytes, size_t at) {
  return Get32(reinterpret_cast<const uint8_t*>(bytes.data() + at));
}

TEST(DamagedTable, RefusedWithNotATable) {
  const std::string good = GoodTable();  // header 97, records of 13
  const struct {
    const char* what;
    std::function<void(std::string&)> damage;
  } cases[] = {
      {"a few bytes", [](std::string& b) { b.resize(10); }},
      {"another format", [](std::string& b) { b[0] = 0x02; }},
      {"header shorter than one field", [](std::string& b) { Poke16(b, 8, 40); }},
      {"header past the end", [](std::string& b) { Poke16(b, 8, 60000); }},
      {"record shorter than its fields", [](std::string& b) { Poke16(b, 10, 5); }},
      {"a field of width 0", [](std::string& b) { b[32 + 16] = 0; }},
      {"no fields", [](std::string& b) { b[32] = 0x0D; }},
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

TEST(DamagedTable, WhatOtherReadersAcceptIsReadAlike) {
  const std::string good = GoodTable();
  const struct {
    const char* what;
    std::function<void(std::string&)> change;
    double count;
  } cases[] = {
      {"count larger than the records", [](std::string& b) { Poke32(b, 4, 1000); }, 2},
      {"count past 2^31", [](std::string& b) { Poke32(b, 4, 0xFFFFFFFF); }, 2},
      {"no end mark", [](std::string& b) { b.pop_back(); }, 2},
      {"a half record at the end",
       [](std::string& b) {
         b.back() = 'x';
         b += "abc";
       },
       2},
      {"00h for the terminator", [](std::string& b) { b[96] = 0x00; }, 2},
      {"no terminator at all", [](std::string& b) { b[96] = ' '; }, 2},
      {"memo version", [](std::string& b) { b[0] = static_cast<char>(0x83); }, 2},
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
  std::string bytes = GoodTable().substr(0, 97);
  Poke16(bytes, 8, 128);
  Poke16(bytes, 10, 15);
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
  w.engine.GetFLD(t, status, number, "", value, record);
  EXPECT_EQ(value, "BERG");
}

TEST(DamagedIndex, RefusedOrStoppedWithNotAnIndex) {
  const std::string good = GoodIndex();
  const uint32_t root = Peek32(good, 0);
  const uint32_t pages = Peek32(good, 4);
  ASSERT_GT(pages, 4u);
  const size_t root_at = root * 512;
  const uint32_t first_child = Peek32(good, root_at + 4);
  const uint32_t keys_in_root = Peek32(good, root_at);
  const size_t last_child_at = root_at + 4 + keys_in_root * 12;
  const struct {
    const char* what;
    std::function<void(std::string&)> damage;
    bool opens;
  } cases[] = {
      {"one page", [](std::string& b) { b.resize(512); }, false},
      {"root past the page count", [&](std::string& b) { Poke32(b, 0, pages); }, false},
      {"root 0", [](std::string& b) { Poke32(b, 0, 0); }, false},
      {"page count past the file", [&](std::string& b) { Poke32(b, 4, pages + 10); }, false},
      {"key length 0", [](std::string& b) { Poke16(b, 12, 0); }, false},
      {"more keys than a page holds", [](std::string& b) { Poke16(b, 14, 200); }, false},
      {"entries shorter than keys", [](std::string& b) { Poke16(b, 18, 8); }, false},
      {"root holding too many keys", [&](std::string& b) { Poke32(b, root_at, 9999); }, false},
      {"a child past the page count",
       [&](std::string& b) { Poke32(b, root_at + 4 + 12, pages + 3); }, true},
      {"a child that is the root", [&](std::string& b) { Poke32(b, last_child_at, root); }, true},
      {"two entries to one leaf", [&](std::string& b) { Poke32(b, last_child_at, first_child); },
       true},
      {"a leaf holding too many keys", [&](std::string& b) { Poke32(b, first_child * 512, 9999); },
       false},
      {"a leaf turned interior",
       [&](std::string& b) { Poke32(b, Peek32(b, last_child_at) * 512 + 4, root); }, true},
      {"file cut inside the tree", [&](std::string& b) { b.resize(b.size() - 1024); }, false},
  };
  for (const auto& c : cases) {
    DbWorld w;
    std::string bytes = good;
    c.damage(bytes);
    w.dir.Write("X.NDX", bytes);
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
      EXPECT_LE(walked.size(), 150u) << c.what;
      std::string key = "1059";
      double record = 0;
      w.engine.SeekNDX(x, status, key, record, 0);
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
