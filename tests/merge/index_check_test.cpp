// A user's index that does not match its table, through the real joinbase: one that
// would lose or double a company stops the merge, nothing renamed; one out of date loses
// nothing and merges, said in the summary; records that a unique index on another
// expression leaves out are said before the question.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "dbase/bytes.h"
#include "dbase/index_format.h"
#include "support/company_pairs.h"
#include "support/joinbase_process.h"
#include "support/temp_dir.h"

namespace jb::test {
namespace {

namespace ndx = dbase::ndx;

constexpr uint32_t kEntry = ndx::EntrySizeFor(31);

uint32_t Peek32(const std::string& bytes, size_t at) {
  return dbase::Get32(reinterpret_cast<const uint8_t*>(bytes.data() + at));
}

std::string Firm(int i) {
  return "FIRM " + std::to_string(i * 7919 % 400 + 1000);
}

// 400 companies in no key order: a tree of two interior levels over 34 leaves.
struct Pairs {
  Pairs() {
    std::vector<Company> user, supplied;
    for (int i = 0; i < 400; ++i) user.push_back(MakeCompany(Firm(i)));
    for (int i = 0; i < 20; ++i) supplied.push_back(MakeCompany("SUPPLIED " + std::to_string(i)));
    WritePair(dir / "KVARDB.DAT", dir / "KVARNDX.DAT", CurrentLayout(), user);
    WritePair(dir / "KVARDB.DEF", dir / "KVARNDX.DEF", CurrentLayout(), supplied);
  }
  TempDir dir;
};

// The first leaf of the tree: down the first child from the root.
size_t FirstLeaf(const std::string& index) {
  size_t page = Peek32(index, ndx::kRoot);
  for (;;) {
    const uint32_t child = Peek32(index, page * ndx::kPageSize + ndx::kEntries + ndx::kChild);
    if (child == 0) return page * ndx::kPageSize;
    page = child;
  }
}

// The second entry of the first leaf taken out; the record it named, which no entry
// names any more.
uint32_t TakeOutOfTheFirstLeaf(std::string& index) {
  const size_t leaf = FirstLeaf(index);
  const uint32_t keys = Peek32(index, leaf + ndx::kKeyCount);
  const size_t second = leaf + ndx::kEntries + kEntry;
  const uint32_t record = Peek32(index, second + ndx::kRecord);
  std::memmove(&index[second], &index[second + kEntry], (keys - 2) * kEntry);
  dbase::Put32(reinterpret_cast<uint8_t*>(&index[leaf + ndx::kKeyCount]), keys - 1);
  return record;
}

void SetExpression(std::string& index, const std::string& expression) {
  std::memset(&index[ndx::kExpression], 0, ndx::kMaxExpression);
  std::memcpy(&index[ndx::kExpression], expression.data(), expression.size());
}

// No control byte reaches the terminal from what the files hold: they are glyphs.
bool OnlyGlyphs(const std::string& text) {
  return std::none_of(text.begin(), text.end(),
                      [](char ch) { return ch != '\n' && (ch & 0xE0) == 0; });
}

TEST(IndexCheck, ADamageThatLeavesCompaniesOutStopsTheMerge) {
  const struct {
    const char* what;
    std::function<void(std::string&)> damage;
    const char* finding;
  } cases[] = {
      {"the root's key count",
       [](std::string& b) { b[Peek32(b, ndx::kRoot) * ndx::kPageSize + ndx::kKeyCount] = 1; },
       "records have no entry"},
      // Named twice, the first entry's record is taken once; the second's is left out.
      {"a leaf entry's record number",
       [](std::string& b) {
         const size_t leaf = FirstLeaf(b);
         b[leaf + ndx::kEntries + kEntry + ndx::kRecord] =
             b[leaf + ndx::kEntries + ndx::kRecord];  // the second entry names the first's
       },
       "1 of the 400 records has no entry"},
      // Its keys are worked out from the records: a record left out is no later duplicate.
      {"an entry taken out of a leaf of a unique index on UPPER(COMPANY)",
       [](std::string& b) {
         SetExpression(b, "UPPER(COMPANY)");
         TakeOutOfTheFirstLeaf(b);
       },
       "1 of the 400 records has no entry"},
  };
  for (const auto& c : cases) {
    Pairs p;
    std::string index = p.dir.Read("KVARNDX.DAT");
    const std::string before = index;
    c.damage(index);
    ASSERT_NE(index, before) << c.what;
    p.dir.Write("KVARNDX.DAT", index);
    const std::string table = p.dir.Read("KVARDB.DAT");
    const ProcessResult run = RunJoinbase(p.dir.Path(), {}, " y");
    EXPECT_EQ(run.status, 3) << c.what << "\n" << run.output;
    EXPECT_TRUE(run.Showed("Index KVARNDX.DAT does not match KVARDB.DAT")) << c.what;
    EXPECT_TRUE(run.Showed(c.finding)) << c.what << "\n" << run.output;
    EXPECT_FALSE(run.Showed("OK to continue?")) << c.what;
    EXPECT_TRUE(
        run.Said("joinbase: stopped: the index KVARNDX.DAT does not match its table "
                 "KVARDB.DAT"))
        << c.what << "\n"
        << run.errors;
    EXPECT_TRUE(run.Said(c.finding)) << c.what << "\n" << run.errors;
    EXPECT_TRUE(run.Said("joinbase: your database was not changed.")) << c.what;
    EXPECT_EQ(p.dir.Read("KVARDB.DAT"), table) << c.what;
    EXPECT_EQ(p.dir.Read("KVARNDX.DAT"), index) << c.what;
    EXPECT_FALSE(p.dir.Exists("KVARDB.OLD")) << c.what;
    EXPECT_FALSE(p.dir.Exists("KVARNDX.OLD")) << c.what;
  }
}

// A COMPANY index that names each record once, with keys its records no longer have:
// every company reaches the new pair, whose index is built from the records.
TEST(IndexCheck, AKeyOutOfDateLosesNothingAndIsSaid) {
  const std::string nuls(26, '\0');
  const struct {
    const char* what;
    std::function<void(TempDir&)> prepare;
    size_t companies;
    std::string said;
  } cases[] = {
      {"a company renamed since the index was built",
       [](TempDir& dir) {
         WritePair(dir / "KVARDB.DAT", dir / "FIRST.NDX", CurrentLayout(),
                   {MakeCompany("ALPHA"), MakeCompany("BRAVO"), MakeCompany("CHARLIE")});
         WriteIndex(dir / "KVARNDX.DAT", "COMPANY", 31, true,
                    {{"ALPHA", 1}, {"BETA", 2}, {"CHARLIE", 3}});
       },
       3,
       "joinbase: KVARNDX.DAT was out of date: 1 of its entries has a key that does not match"
       " its record. The entry for record 2 has the key BETA while the record's COMPANY is"
       " BRAVO. No company was lost: the new index is built from the records."},
      // Two keys that would look the same: the NULs are shown.
      {"a key filled with NULs",
       [&](TempDir& dir) {
         WritePair(dir / "KVARDB.DAT", dir / "FIRST.NDX", CurrentLayout(),
                   {MakeCompany("ALPHA"), MakeCompany("BRAVO")});
         WriteIndex(dir / "KVARNDX.DAT", "COMPANY", 31, true, {{"ALPHA", 1}, {"BRAVO" + nuls, 2}});
       },
       2, "The entry for record 2 has the key BRAVO\\0{26} while the record's COMPANY is BRAVO."},
      {"an escape in a leaf entry's key",
       [](TempDir& dir) {
         std::vector<Company> user;
         for (int i = 0; i < 400; ++i) user.push_back(MakeCompany(Firm(i)));
         WritePair(dir / "KVARDB.DAT", dir / "KVARNDX.DAT", CurrentLayout(), user);
         std::string index = dir.Read("KVARNDX.DAT");
         index[FirstLeaf(index) + ndx::kEntries + ndx::kKey + 4] = 27;
         dir.Write("KVARNDX.DAT", index);
       },
       400, "has the key FIRM\xE2\x86\x90"},  // the glyph of 27
  };
  for (const auto& c : cases) {
    TempDir dir;
    c.prepare(dir);
    WritePair(dir / "KVARDB.DEF", dir / "KVARNDX.DEF", CurrentLayout(), {MakeCompany("ZULU")});
    const ProcessResult run = RunJoinbase(dir.Path(), {}, "y");
    EXPECT_EQ(run.status, 0) << c.what << "\n" << run.output << run.errors;
    EXPECT_EQ(ReadTable(dir / "KVARDB.DAT").size(), c.companies + 1) << c.what;
    EXPECT_EQ(WalkIndex(dir / "KVARNDX.DAT").size(), c.companies + 1) << c.what;
    EXPECT_TRUE(run.Said(c.said)) << c.what << "\n" << run.errors;
    EXPECT_TRUE(run.Said("No company was lost: the new index is built from the records."));
    for (const std::vector<std::string>& screen : run.Screens()) {
      EXPECT_NE(screen[12].find("OK to continue?"), std::string::npos) << c.what << ": no box";
    }
    EXPECT_TRUE(OnlyGlyphs(run.errors)) << c.what << "\n" << run.errors;
  }
}

// A unique index on an expression of other fields: the records it leaves out are not
// known to be later duplicates, so the run says so before the question, and the summary
// names the first; the rest of the run is as ever.
TEST(IndexCheck, RecordsAUniqueIndexOnAnotherExpressionLeavesOutAreSaidFirst) {
  Pairs p;
  std::string index = p.dir.Read("KVARNDX.DAT");
  SetExpression(index, "SUBSTR(COMPANY,1,31)");
  const uint32_t left_out = TakeOutOfTheFirstLeaf(index);
  p.dir.Write("KVARNDX.DAT", index);
  const std::string firm = Firm(static_cast<int>(left_out) - 1);
  const ProcessResult run = RunJoinbase(p.dir.Path(), {}, " y");
  EXPECT_EQ(run.status, 0) << run.output << run.errors;
  const std::vector<std::vector<std::string>> screens = run.Screens();
  ASSERT_EQ(screens.size(), 3u) << run.output;
  const std::vector<std::string> expected_box = {
      "1 record of KVARDB.DAT is not in its index KVARNDX.DAT",
      "and will not be in the new database",
      "It is record " + std::to_string(left_out) + " (" + firm + ")",
  };
  for (size_t line = 0; line < expected_box.size(); ++line) {
    const std::string& row = screens[0][10 + line];
    const size_t at = row.find(expected_box[line]);
    ASSERT_NE(at, std::string::npos) << run.output;
    EXPECT_EQ(row.substr(0, at), "\xE2\x95\x91" + std::string(at - 3, ' ')) << "centred: " << row;
  }
  EXPECT_EQ(screens[0][24], "Press any key to continue...");
  // Then the question and the answer, as a run without the box shows them.
  Pairs sound;
  const ProcessResult plain = RunJoinbase(sound.dir.Path(), {}, "y");
  EXPECT_EQ(std::vector(screens.begin() + 1, screens.end()), plain.Screens());
  EXPECT_TRUE(
      run.Said("joinbase: 1 record of KVARDB.DAT was not in its index KVARNDX.DAT and is"
               " not in the merged database; it is record " +
               std::to_string(left_out) + " (" + firm + ")."))
      << run.errors;
  EXPECT_EQ(ReadTable(p.dir / "KVARDB.DAT").size(), 399u + 20u);
  EXPECT_TRUE(p.dir.Exists("KVARDB.OLD"));
}

// An entry that names a record an earlier entry named, and a record marked deleted that
// no entry names, lose nothing: the merge goes on, takes each record once, and says what
// it found; --check finds the same and a merge that would take the pair.
TEST(IndexCheck, ARecordNamedTwiceOrADeletedOneNamedByNoneIsSaidAndMerged) {
  TempDir dir;
  WritePair(dir / "KVARDB.DAT", dir / "FIRST.NDX", CurrentLayout(),
            {MakeCompany("ALPHA", "u"), MakeCompany("BRAVO", "u"), MakeCompany("CHARLIE", "u"),
             MakeCompany("DELTA", "u")},
            true, {2});
  WriteIndex(dir / "KVARNDX.DAT", "COMPANY", 31, false,
             {{"ALPHA", 1}, {"BRAVO", 2}, {"BRAVO", 2}, {"DELTA", 4}});
  WritePair(dir / "KVARDB.DEF", dir / "FIRST.NDF", CurrentLayout(),
            {MakeCompany("ECHO", "s"), MakeCompany("BRAVO", "s")});
  WriteIndex(dir / "KVARNDX.DEF", "COMPANY", 31, false, {{"BRAVO", 2}, {"ECHO", 1}, {"ECHO", 1}});
  const ProcessResult check = RunJoinbase(dir.Path(), {"--check"}, "");
  EXPECT_EQ(check.status, 1) << check.output << check.errors;
  EXPECT_TRUE(check.Showed(
      "KVARDB.DAT and KVARNDX.DAT: not sound: 2 findings; a merge would still take the pair.\n"
      "KVARDB.DAT and KVARNDX.DAT: two entries name record 2 (BRAVO).\n"
      "KVARDB.DAT and KVARNDX.DAT: record 3 (CHARLIE) is marked deleted, and no entry of"
      " KVARNDX.DAT names it, so a merge leaves it out.\n"
      "KVARDB.DEF and KVARNDX.DEF: not sound: 1 finding; a merge would still take the pair.\n"
      "KVARDB.DEF and KVARNDX.DEF: two entries name record 1 (ECHO).\n"))
      << check.output;

  const ProcessResult run = RunJoinbase(dir.Path(), {}, "y");
  EXPECT_EQ(run.status, 0) << run.output << run.errors;
  std::vector<std::string> merged;
  for (const Company& company : ReadTable(dir / "KVARDB.DAT")) {
    merged.push_back(company.at("COMPANY").substr(0, 5) + " " + company.at("CITY").substr(4, 1));
  }
  EXPECT_EQ(merged, (std::vector<std::string>{"ALPHA u", "BRAVO u", "DELTA u", "ECHO  s"}));
  EXPECT_EQ(WalkIndex(dir / "KVARNDX.DAT").size(), 4u);
  for (const std::string& line :
       {"joinbase: merged. KVARDB.DAT and KVARNDX.DAT in " + dir.Path() +
            " now hold 4 companies: 3 from your database and 1 added from the supplied"
            " KVARDB.DEF; 1 of its 2 were in yours already (your records of them were kept).\n",
        std::string("joinbase: 1 record of KVARDB.DAT marked deleted was in no entry of its"
                    " index KVARNDX.DAT, and was left out as deleted; it is record 3"
                    " (CHARLIE).\n"),
        std::string("joinbase: KVARNDX.DAT named a record more than once: 1 of its entries"
                    " names a record that an earlier one names. Two entries name record 2"
                    " (BRAVO). No company was lost or doubled: each record was taken once.\n"),
        std::string("joinbase: KVARNDX.DEF named a record more than once: 1 of its entries"
                    " names a record that an earlier one names. Two entries name record 1"
                    " (ECHO). No company was lost or doubled: each record was taken once.\n")}) {
    EXPECT_TRUE(run.Said(line)) << line << "\n" << run.errors;
  }
  EXPECT_FALSE(run.Said("repeated")) << run.errors;
  EXPECT_EQ(run.Screens().size(), 2u) << "no box before the question\n" << run.output;
}

TEST(IndexCheck, ASoundPairMergesWhole) {
  Pairs p;
  const ProcessResult run = RunJoinbase(p.dir.Path(), {}, "y");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(ReadTable(p.dir / "KVARDB.DAT").size(), 420u);
  EXPECT_FALSE(run.Said("KVARNDX.DAT was")) << run.errors;
}

}  // namespace
}  // namespace jb::test
