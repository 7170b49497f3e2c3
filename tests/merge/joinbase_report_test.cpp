// joinbase --report: the CSV a merge or a check writes, read back as other programs read
// it, and what the run does when the report cannot be made.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "joinbase_directory.h"
#include "support/company_pairs.h"
#include "support/joinbase_process.h"
#include "support/temp_dir.h"

namespace jb::test {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// A strict reader of RFC 4180: rows end with CR LF, a field is quoted whole or holds no
// quote, a quote inside is doubled, every row has the header's fields. Fails the test on
// anything else.
Rows ReadRfc4180(const std::string& text) {
  Rows rows;
  std::vector<std::string> row;
  std::string field;
  size_t at = 0;
  while (at < text.size()) {
    if (text[at] == '"') {
      for (++at;; ++at) {
        if (at >= text.size()) {
          ADD_FAILURE() << "a quoted field that does not end";
          return rows;
        }
        if (text[at] == '"') {
          if (at + 1 < text.size() && text[at + 1] == '"') {
            field += '"';
            ++at;
            continue;
          }
          ++at;
          break;
        }
        field += text[at];
      }
    } else {
      while (at < text.size() && text[at] != ',' && text[at] != '\r' && text[at] != '\n') {
        EXPECT_NE(text[at], '"') << "a quote in an unquoted field, row " << rows.size() + 1;
        field += text[at++];
      }
    }
    row.push_back(field);
    field.clear();
    if (at < text.size() && text[at] == ',') {
      ++at;
      continue;
    }
    EXPECT_EQ(text.compare(at, 2, "\r\n"), 0) << "a row not ended by CR LF: " << rows.size() + 1;
    at += 2;
    if (!rows.empty()) {
      EXPECT_EQ(row.size(), rows[0].size()) << "row " << rows.size() + 1;
    }
    rows.push_back(row);
    row.clear();
  }
  return rows;
}

// The same file as Python's csv module reads it (strict, UTF-8), a row a line, its fields
// between unit separators.
Rows ReadWithPython(const std::string& path) {
  const std::string script =
      "import csv, sys\n"
      "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
      "    for row in csv.reader(f, strict=True):\n"
      "        print('\\x1f'.join(row))\n";
  TempDir scripts;
  scripts.Write("read.py", script);
  const std::string out = scripts / "rows";
  const int status = std::system(
      ("/usr/bin/python3 " + (scripts / "read.py") + " '" + path + "' > " + out).c_str());
  EXPECT_EQ(status, 0) << "python3 could not read " << path;
  Rows rows;
  std::istringstream lines(TempDir::ReadFile(out));
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> row;
    std::string field;
    std::istringstream fields(line);
    while (std::getline(fields, field, '\x1f')) row.push_back(field);
    if (!line.empty() && line.back() == '\x1f') row.emplace_back();
    rows.push_back(row);
  }
  return rows;
}

constexpr size_t kFirstValue = 5;  // the columns before the fields' values

// A row of the merge's report: the first five columns, and the release's value and yours
// of the fields that differ.
std::vector<std::string> Row(
    const std::string& company, const std::string& fate, const std::string& record,
    const std::string& new_record, const std::string& differ = "",
    const std::map<std::string, std::pair<std::string, std::string>>& values = {}) {
  std::vector<std::string> row = {company, fate, record, new_record, differ};
  for (size_t f = 1; f < CurrentLayout().size(); ++f) {
    const auto it = values.find(CurrentLayout()[f].first);
    row.push_back(it == values.end() ? "" : it->second.first);
    row.push_back(it == values.end() ? "" : it->second.second);
  }
  return row;
}

// The user's pair: a company twice (the index not unique, so both are walked); the
// supplied pair shares BETA as it is and DELTA with other details, holds GAMMA twice (its
// unique index leaves the second out) and a company whose name is accented.
struct ReportDirectory {
  ReportDirectory() {
    Company delta = MakeCompany("DELTA", "u");
    delta["CITY"] = "Zurich";
    WritePair(dir / "KVARDB.DAT", dir / "KVARNDX.DAT", CurrentLayout(),
              {delta, MakeCompany("ALPHA", "u"), MakeCompany("BETA", "x"),
               MakeCompany("TWICE", "first"), MakeCompany("TWICE", "second")},
              false);
    Company theirs = delta;
    theirs["CONTACT"] = "Smith, \"Jr\"";
    theirs["CITY"] = "Z\x81rich";  // u with diaeresis in code page 437
    theirs["ZIP"] = "8000";
    WritePair(dir / "KVARDB.DEF", dir / "KVARNDX.DEF", CurrentLayout(),
              {MakeCompany("GAMMA", "s"), MakeCompany("BETA", "x"), MakeCompany("CAF\x90", "s"),
               theirs, MakeCompany("GAMMA", "again")});
  }
  TempDir dir;
};

TEST(JoinbaseReport, EveryEntryAndWhatBecameOfItReadsBackAlikeInPythonAndAStrictReader) {
  ReportDirectory d;
  const ProcessResult run = RunJoinbase(d.dir.Path(), {"--no", "--report", "report.csv"}, "");
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(run.Showed("(Y=Yes or N=No)? N")) << "the same screens";
  EXPECT_FALSE(d.dir.Exists("KVARDB.OLD")) << "--no is a dry run";
  const Rows rows = ReadRfc4180(d.dir.Read("report.csv"));
  ASSERT_EQ(rows.size(), 11u);
  EXPECT_EQ(rows[0][0], "company");
  EXPECT_EQ(rows[0][1], "what became of it");
  EXPECT_EQ(rows[0][kFirstValue + 6], "release's CONTACT");
  EXPECT_EQ(rows[0][kFirstValue + 7], "your CONTACT");
  const Rows expected = {
      Row("ALPHA", "yours", "2", "1"),
      Row("BETA", "yours", "3", "2"),
      Row("DELTA", "yours", "1", "3"),
      Row("TWICE", "yours", "4", "4"),
      Row("TWICE", "repeated in yours, kept once", "5", "4"),
      Row("BETA", "in both, yours kept", "2", "2"),
      Row("CAFÉ", "added from the release", "3", "5"),
      Row("DELTA", "in both, yours kept", "4", "3", "CONTACT CITY ZIP",
          {{"CONTACT", {"Smith, \"Jr\"", "CON uDELTA"}},
           {"CITY", {"Zürich", "Zurich"}},
           {"ZIP", {"8000", "ZIP uDELTA"}}}),
      Row("GAMMA", "added from the release", "1", "6"),
      Row("GAMMA", "repeated in the release", "5", "6"),
  };
  for (size_t r = 0; r < expected.size(); ++r) {
    EXPECT_EQ(rows[r + 1], expected[r]) << "row " << r + 2;
  }
  EXPECT_EQ(ReadWithPython(d.dir / "report.csv"), rows);
  EXPECT_TRUE(
      run.Said("joinbase: the report of every company of both is report.csv: the supplied "
               "KVARDB.DEF differs from yours in 1 of the 2 companies in both;"))
      << run.errors;
}

TEST(JoinbaseReport, ToStandardOutputTheScreensGoAway) {
  ReportDirectory d;
  const ProcessResult run = RunJoinbase(d.dir.Path(), {"--yes", "--report", "-"}, "");
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_FALSE(run.Showed("OK to continue?")) << "no screen among the rows";
  const Rows rows = ReadRfc4180(run.output);
  EXPECT_EQ(rows.size(), 11u);
  EXPECT_TRUE(d.dir.Exists("KVARDB.OLD")) << "merged as ever";
  EXPECT_TRUE(run.Said("joinbase: the report of every company of both went to standard output"))
      << run.errors;
}

// An existing name, a link to a file or to nowhere, a directory that is not there: said
// on the command line, before anything is touched.
TEST(JoinbaseReport, ANameThatIsNoNewFileIsRefusedBeforeAnythingIsTouched) {
  const struct {
    const char* name;
    std::function<void(TempDir&)> make;
    const char* said;
  } cases[] = {
      {"report.csv", [](TempDir& d) { d.Write("report.csv", "mine"); },
       "joinbase: report.csv is there already: the report is written only to a new file"},
      {"report.csv", [](TempDir& d) { symlink("KVARDB.DAT", (d / "report.csv").c_str()); },
       "joinbase: report.csv is a link"},
      {"report.csv", [](TempDir& d) { symlink("nowhere", (d / "report.csv").c_str()); },
       "joinbase: report.csv is a link"},
      {"gone/report.csv", [](TempDir&) {}, "its directory is not there"},
      {"kvardb.new", [](TempDir&) {}, "that is KVARDB.NEW, a file of the merge"},
      {"KVARDB.OLD", [](TempDir&) {}, "that is KVARDB.OLD, a file of the merge"},
  };
  for (const auto& c : cases) {
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"--yes"}, std::vector<std::string>{"--check"}}) {
      Directory d;
      c.make(d.dir);
      const auto before = Snapshot(d.dir);
      std::vector<std::string> arguments = command;
      arguments.insert(arguments.end(), {"--report", c.name});
      const ProcessResult run = RunJoinbase(d.dir.Path(), arguments, "");
      EXPECT_EQ(run.status, 64) << c.said << "\n" << run.errors;
      EXPECT_TRUE(run.Said(c.said)) << run.errors;
      EXPECT_TRUE(Snapshot(d.dir) == before) << c.said << ": nothing touched";
    }
  }
  Directory d;
  EXPECT_EQ(RunJoinbase(d.dir.Path(), {"--undo", "--report", "r.csv"}, "").status, 64);
  EXPECT_EQ(RunJoinbase(d.dir.Path(), {"--report"}, "").status, 64);
}

// A full disk (here a file size limit, which fails a write as a full disk does) and a
// closed standard output end the run as a database error does, before the question.
TEST(JoinbaseReport, AReportThatCannotBeWrittenEndsTheRunAndTouchesNothing) {
  const auto pairs = [](TempDir& dir) {
    std::vector<Company> mine, theirs;
    for (int n = 0; n < 40; ++n) {
      mine.push_back(MakeCompany(FirmName(n), "mine"));
      theirs.push_back(MakeCompany(FirmName(n), "theirs"));
    }
    WritePair(dir / "KVARDB.DAT", dir / "KVARNDX.DAT", CurrentLayout(), mine);
    WritePair(dir / "KVARDB.DEF", dir / "KVARNDX.DEF", CurrentLayout(), theirs);
  };
  const struct {
    const char* report;
    StartedWith start;
    const char* said;
  } cases[] = {
      {"report.csv",
       {.file_size_limit = 16 * 1024},
       "joinbase: stopped: the report report.csv could not be written (File too large), and "
       "what was written of it was removed. Your database was not changed."},
      {"-",
       {.output_closed = true},
       "joinbase: stopped: the report on standard output could not be written (Bad file "
       "descriptor). Your database was not changed."},
      {"-",
       {.output_full = true},
       "joinbase: stopped: the report on standard output could not be written (No space left "
       "on device)."},
  };
  for (const auto& c : cases) {
    TempDir dir;
    pairs(dir);
    const std::string table = dir.Read("KVARDB.DAT"), index = dir.Read("KVARNDX.DAT");
    const ProcessResult run =
        RunProgram("joinbase", dir.Path(), {"--yes", "--report", c.report}, "", {}, c.start);
    EXPECT_EQ(run.status, 3) << c.said << "\n" << run.errors;
    EXPECT_TRUE(run.Said(c.said)) << run.errors;
    EXPECT_FALSE(run.Showed("OK to continue?"));
    EXPECT_FALSE(dir.Exists("report.csv"));
    EXPECT_FALSE(dir.Exists("KVARDB.OLD"));
    EXPECT_EQ(dir.Read("KVARDB.DAT"), table);
    EXPECT_EQ(dir.Read("KVARNDX.DAT"), index);
  }
}

TEST(JoinbaseReport, TheCheckWritesARowAFinding) {
  Directory d;
  std::string supplied = d.dir.Read("KVARDB.DEF");
  supplied.resize(545 + 3 * 330);  // DELTA, the fourth record, cut off
  d.dir.Write("KVARDB.DEF", supplied);
  const ProcessResult run = RunJoinbase(d.dir.Path(), {"--check", "--report", "check.csv"}, "");
  EXPECT_EQ(run.status, 1) << run.errors;
  EXPECT_TRUE(run.Showed("KVARDB.DEF and KVARNDX.DEF: not sound: 2 findings.")) << run.output;
  const Rows rows = ReadRfc4180(d.dir.Read("check.csv"));
  const Rows expected = {
      {"pair", "record", "key", "finding"},
      {"KVARDB.DEF and KVARNDX.DEF", "", "",
       "KVARDB.DEF holds 3 records where its header counts 4: it was cut short"},
      {"KVARDB.DEF and KVARNDX.DEF", "4", "DELTA",
       "an entry of KVARNDX.DEF names record 4, and KVARDB.DEF holds 3"},
  };
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(ReadWithPython(d.dir / "check.csv"), rows);

  // Sound pairs: the header alone; to standard output, the words go to standard error.
  Directory sound;
  const ProcessResult to_output = RunJoinbase(sound.dir.Path(), {"--check", "--report", "-"}, "");
  EXPECT_EQ(to_output.status, 0) << to_output.errors;
  EXPECT_EQ(to_output.output, "pair,record,key,finding\r\n");
  EXPECT_TRUE(to_output.Said("KVARDB.DAT and KVARNDX.DAT: sound")) << to_output.errors;
}

}  // namespace
}  // namespace jb::test
