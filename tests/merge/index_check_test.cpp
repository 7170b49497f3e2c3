// A user's index that does not match its table, one byte damaged, through the real
// joinbase: the merge is stopped and reported, and nothing is renamed.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "dbase/bytes.h"
#include "dbase/index_format.h"
#include "support/company_pairs.h"
#include "support/joinbase_process.h"
#include "support/temp_dir.h"

namespace jb::test {
namespace {

namespace ndx = dbase::ndx;

uint32_t Peek32(const std::string& bytes, size_t at) {
  return dbase::Get32(reinterpret_cast<const uint8_t*>(bytes.data() + at));
}

// 400 companies in no key order: a tree of two interior levels over 34 leaves.
struct Pairs {
  Pairs() {
    std::vector<Company> user, supplied;
    for (int i = 0; i < 400; ++i)
      user.push_back(MakeCompany("FIRM " + std::to_string(i * 7919 % 400 + 1000)));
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
    if (child == 0) return page;
    page = child;
  }
}

TEST(IndexCheck, AOneByteDamageThatLeavesCompaniesOutStopsTheMerge) {
  constexpr uint32_t entry = ndx::EntrySizeFor(31);
  const struct {
    const char* what;
    std::function<void(std::string&)> damage;
    const char* finding;
  } cases[] = {
      {"the root's key count",
       [](std::string& b) { b[Peek32(b, ndx::kRoot) * ndx::kPageSize + ndx::kKeyCount] = 1; },
       "records have no entry"},
      {"a leaf entry's record number",
       [](std::string& b) {
         const size_t leaf = FirstLeaf(b) * ndx::kPageSize;
         b[leaf + ndx::kEntries + entry + ndx::kRecord] =
             b[leaf + ndx::kEntries + ndx::kRecord];  // the second entry names the first's
       },
       "Two entries name record"},
      {"an escape in a leaf entry's key",
       [](std::string& b) {
         b[FirstLeaf(b) * ndx::kPageSize + ndx::kEntries + ndx::kKey + 4] = 27;
       },
       "has the key FIRM\xE2\x86\x90"},  // the glyph of 27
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
    EXPECT_TRUE(run.Said("Your database was not changed.")) << c.what;
    // What the files hold reaches the terminal as glyphs, never as its control codes.
    EXPECT_TRUE(std::none_of(run.errors.begin(), run.errors.end(),
                             [](char ch) { return ch != '\n' && (ch & 0xE0) == 0; }))
        << c.what << "\n"
        << run.errors;
    EXPECT_EQ(p.dir.Read("KVARDB.DAT"), table) << c.what;
    EXPECT_EQ(p.dir.Read("KVARNDX.DAT"), index) << c.what;
    EXPECT_FALSE(p.dir.Exists("KVARDB.OLD")) << c.what;
    EXPECT_FALSE(p.dir.Exists("KVARNDX.OLD")) << c.what;
  }
}

TEST(IndexCheck, ASoundPairMergesWhole) {
  Pairs p;
  const ProcessResult run = RunJoinbase(p.dir.Path(), {}, "y");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(ReadTable(p.dir / "KVARDB.DAT").size(), 420u);
}

}  // namespace
}  // namespace jb::test
