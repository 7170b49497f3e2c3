// The report of a merge in the whole program (MergeWorld): rows made beside the merge, in
// many blocks, as joinbase makes them (and under the thread sanitizer, as tools/run-tests
// runs these tests again).
#include <fcntl.h>
#include <gtest/gtest.h>

#include <sstream>

#include "merge/report/merge_report.h"
#include "merge/report/report_file.h"
#include "merge_world.h"
#include "support/company_pairs.h"

namespace jb::test {
namespace {

// Each test builds the user's pair (DAT and NDX) and the pair to merge in (DEF), hangs a
// MergeReport over a ReportFile on the context, and lets MergeWorld run the whole merge. The
// report has to be in the context before Run, which writes it. The first test then reads the rows
// back from the directory and checks order and counts; the second has the report's name taken and
// checks that the run ends early.
TEST(MergeReport, RowsMadeBesideComeInTheMergesOrder) {
  MergeWorld w;
  // Enough companies for many blocks of rows; every other one in both, all its fields
  // but COMPANY other.
  std::vector<Company> mine, theirs;
  // The user has the even numbers 0 to 11998, the other pair has 0 to 5999. The even ones below
  // 6000 are in both, 3000 companies.
  for (int n = 0; n < 6000; ++n) {
    mine.push_back(MakeCompany(FirmName(2 * n), "mine"));
    theirs.push_back(MakeCompany(FirmName(n), "theirs"));
  }
  WritePair(w.dir / "KVARDB.DAT", w.dir / "KVARNDX.DAT", CurrentLayout(), mine);
  WritePair(w.dir / "KVARDB.DEF", w.dir / "KVARNDX.DEF", CurrentLayout(), theirs);
  report::ReportFile file("report.csv", AT_FDCWD);
  report::MergeReport entries(file, "report.csv");
  w.context.entry_report = &entries;
  // The answer is no, so no merge is carried out, yet the report must be complete.
  w.context.answer = merge::Answer::No;
  ASSERT_EQ(w.Run(), merge::Outcome::Declined) << w.context.report.summary;
  EXPECT_TRUE(file.Completed());
  EXPECT_NE(w.context.report.report_written.find(
                "differs from yours in 3000 of the 3000 companies in both"),
            std::string::npos)
      << w.context.report.report_written;

  std::istringstream lines(w.dir.Read("report.csv"));
  std::string line;
  std::getline(lines, line);
  size_t rows = 0, in_both = 0;
  double last_user = 0;
  while (std::getline(lines, line)) {
    ++rows;
    std::istringstream fields(line);
    std::string company, fate, record, new_record;
    std::getline(fields, company, ',');
    std::getline(fields, fate, ',');
    // The fate of a company in both is a quoted field with a comma inside, so splitting at commas
    // cuts it in two; the second piece is taken here to keep the later fields in place.
    if (fate == "\"in both") {
      std::getline(fields, fate, ',');  // " yours kept"""
      ++in_both;
    }
    std::getline(fields, record, ',');
    std::getline(fields, new_record, ',');
    if (rows <= mine.size()) {
      EXPECT_EQ(std::stod(new_record), static_cast<double>(rows)) << "in the user's order";
      last_user = std::stod(new_record);
    }
  }
  // A company in both has a row from each side, so there are 12000 rows and not 9000, but only one
  // of its two rows has the fate counted in in_both.
  EXPECT_EQ(rows, mine.size() + theirs.size());
  EXPECT_EQ(in_both, 3000u);
  EXPECT_EQ(last_user, 6000);
}

TEST(MergeReport, AReportThatIsThereAlreadyEndsTheRunBeforeTheNewPair) {
  MergeWorld w;
  WritePair(w.dir / "KVARDB.DAT", w.dir / "KVARNDX.DAT", CurrentLayout(), {MakeCompany("ONE")});
  WritePair(w.dir / "KVARDB.DEF", w.dir / "KVARNDX.DEF", CurrentLayout(), {MakeCompany("TWO")});
  w.dir.Write("report.csv", "made meanwhile");
  report::ReportFile file("report.csv", AT_FDCWD);
  report::MergeReport entries(file, "report.csv");
  w.context.entry_report = &entries;
  w.pc.backend.Type(" ");
  EXPECT_EQ(w.Run(), merge::Outcome::DatabaseError);
  EXPECT_TRUE(
      w.Said("joinbase: stopped before merging: the report report.csv could not be "
             "created (File exists)"))
      << w.context.report.summary;
  EXPECT_EQ(w.dir.Read("report.csv"), "made meanwhile");
  EXPECT_FALSE(w.dir.Exists("KVARDB.NEW"));
}

}  // namespace
}  // namespace jb::test
