/*
 * Exchanges dBASE files between joinbase and two other programs' libraries. In one test the engine
 * builds a table and an index, closes both, and a Perl script dumps them for comparison; in the
 * other a Python script writes a table that the engine then opens and reads. Each test first
 * probes for the module it needs and returns early without it. The scripts run as child processes,
 * and a failing exit status fails the test.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <sstream>

#include "support/db_world.h"

namespace jb::dbase {
namespace {

using test::DbWorld;
using test::Padded;

// Returns what the command writes to standard output, read until end of file. An exit status other
// than 0 fails the test but does not stop it.
std::string RunCommand(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  EXPECT_EQ(pclose(pipe), 0) << command;
  return out;
}

const std::string kScripts = std::string(JB_SOURCE_DIR) + "/tests/interop/";

// The other programs' modules are not needed to build or to use joinbase, so a machine
// without them skips these tests, saying why; CI sets JOINBASE_REQUIRE_INTEROP, and there
// a missing module fails them instead. The caller returns when the test is not to go on.
void RequireModule(const std::string& probe, const std::string& what) {
  if (std::system((probe + " >/dev/null 2>&1").c_str()) == 0) return;
  if (std::getenv("JOINBASE_REQUIRE_INTEROP") != nullptr) FAIL() << what << " is missing";
  GTEST_SKIP() << what << " is missing (on Debian: see tools/install-needs)";
}

// FAIL and GTEST_SKIP only return from RequireModule, not from the test that called it, so the
// test has to ask here and return itself.
bool Stopped() {
  return testing::Test::IsSkipped() || testing::Test::HasFatalFailure();
}

TEST(Interop, PerlXBaseReadsOurTableAndWalksOurIndex) {
  RequireModule("perl -MXBase -MXBase::Index -e 1", "Perl's XBase module");
  if (Stopped()) return;
  DbWorld w;
  const int16_t t = w.CreateTable("OURS.DBF", {{"COMPANY", 31}, {"CITY", 20}});
  const int16_t x = w.CreateIndex("OURS.NDX", 31, true);
  std::mt19937 random(5);
  std::map<std::string, uint32_t> expected;
  int16_t status = 0;
  while (expected.size() < 3000) {
    const std::string company = Padded("Firma " + std::to_string(random() % 100000), 31);
    // Draws may repeat, and a second record of the same company would put the map and the table
    // out of step.
    if (expected.count(company) != 0) continue;
    double number = 0;
    // The leading blank is the record's deletion flag, so a record is 1 + 31 + 20 = 52 bytes.
    // AddREC sets number, which the index entry then carries.
    w.engine.AddREC(t, status, number, " " + company + Padded("Bergen", 20));
    ASSERT_EQ(status, 0);
    w.engine.AddNDX(x, status, company, number);
    ASSERT_EQ(status, 0);
    expected.emplace(company, static_cast<uint32_t>(number));
  }
  int16_t handle = t;
  w.engine.CloseDBF(handle, status, 1);
  handle = x;
  w.engine.CloseNDX(handle, status);

  std::istringstream lines(RunCommand("perl " + kScripts + "walk_index.pl " + (w / "OURS.DBF") +
                                      " " + (w / "OURS.NDX")));
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "records 3000");
  // The map sorts by padded company, which is the order the index walk must give.
  auto it = expected.begin();
  size_t seen = 0;
  while (std::getline(lines, line)) {
    // Stops before the end iterator is read if the script prints too many lines; too few are
    // caught by the count below.
    ASSERT_NE(it, expected.end());
    std::istringstream parts(line);
    std::string key, number, company;
    std::getline(parts, key, '|');
    std::getline(parts, number, '|');
    std::getline(parts, company, '|');
    EXPECT_EQ(Padded(key, 31), it->first);
    EXPECT_EQ(std::stoul(number), it->second);
    EXPECT_EQ(Padded(company, 31), it->first) << "the record the entry points at";
    ++it;
    ++seen;
  }
  EXPECT_EQ(seen, expected.size());
}

TEST(Interop, WeReadATableOfPythonDbf) {
  RequireModule("/usr/bin/python3 -c 'from dbf import Table'", "Python's dbf module");
  if (Stopped()) return;
  DbWorld w;
  RunCommand("/usr/bin/python3 " + kScripts + "write_table.py " + (w / "THEIRS.DBF"));
  int16_t status = 0;
  const int16_t t = w.OpenTable(w / "THEIRS.DBF", status);
  ASSERT_EQ(status, 0);
  int16_t type = 0, memo = 0, fields = 0, length = 0;
  double count = 0;
  std::string date, record, value;
  w.engine.StatDBF(t, status, type, memo, count, fields, length, date);
  EXPECT_EQ(count, 250);
  EXPECT_EQ(fields, 5);
  EXPECT_EQ(length, 1 + 31 + 20 + 8 + 8 + 1);
  // Records count from 1 and the companies from 0, so record 101 holds Company 100.
  w.engine.GetREC(t, status, 101, record);
  ASSERT_EQ(status, 0);
  const struct {
    const char* field;
    std::string value;
  } expected[] = {{"COMPANY", Padded("Company 100", 31)},
                  {"city", Padded("City 2", 20)},
                  {"AMOUNT", "  150.00"},
                  {"SEEN", "20200117"},
                  {"OK", "T"}};
  for (const auto& e : expected) {
    int16_t number = 0;
    w.engine.GetFLD(t, status, number, e.field, value, record);
    EXPECT_EQ(status, 0) << e.field;
    EXPECT_EQ(value, e.value) << e.field << " comes back as its bytes";
  }
}

}  // namespace
}  // namespace jb::dbase
