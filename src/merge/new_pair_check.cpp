#include "merge/new_pair_check.h"

#include "company/layout.h"
#include "dbase/status.h"
#include "merge/index_check.h"
#include "merge/pair_check.h"
#include "merge/run_summary.h"
#include "merge/source_walk.h"

namespace jb::merge {
namespace {

std::string Status(int16_t status) {
  return "status " + std::to_string(status);
}

std::string Count(double n) {
  return std::to_string(static_cast<long long>(n));
}

// A file of the pair could not be read: that says nothing of its bytes, so the pair is
// not called damaged; the run ends as on a database error, nothing renamed.
[[noreturn]] void EndOnUnreadPair(MergeContext& m, const std::string& table_name,
                                  const std::string& index_name, int16_t status,
                                  const std::string& operation) {
  m.report.step = "checking " + table_name + " and " + index_name;
  EndOnDbError(m, status, operation, CheckErrorSummary(m.report.step, status, operation));
}

// A new pair is held to more than a source: a key out of date is a disagreement too.
// The first one found ends the walk.
struct Disagreed {
  std::string finding;
};
struct FirstDisagreement : IndexCheck::Findings {
  void KeyOutOfDate(const std::string& finding) override { throw Disagreed{finding}; }
  void NamedAgain(const std::string& finding) override { throw Disagreed{finding}; }
  // Only the records no entry names could give these, and they are counted instead.
  void NamedByNone(const std::string&, uint32_t, uint32_t) override {}
  void DeletedUnnamed(const std::string&) override {}
  void LeftOut(const std::string&) override {}
  void Repeated() override {}
  void Unreadable(int16_t, const std::string&) override {}
};

}  // namespace

bool NewPairIsWhole(MergeContext& m, const std::string& table_name, const std::string& index_name,
                    std::string& problem) {
  SourceWalk pair(m.db, table_name, index_name);
  const auto end_if_unread = [&](int16_t status, const std::string& operation) {
    if (dbase::IsAccessError(status)) EndOnUnreadPair(m, table_name, index_name, status, operation);
  };
  if (const int16_t status = pair.OpenTable(); status != 0) {
    end_if_unread(status, "Opening database " + table_name);
    problem = table_name + " cannot be read as a table (" + Status(status) + ")";
    return false;
  }
  bool layout =
      pair.StatTable() == 0 && pair.Fields() == static_cast<int16_t>(company::kLayout.size());
  for (size_t f = 0; layout && f < company::kLayout.size(); ++f) {
    int16_t number = 0;
    size_t width = 0;
    layout = pair.FindField(company::kLayout[f].name, number, width) == 0 &&
             number == static_cast<int16_t>(f + 1) &&
             width == static_cast<size_t>(company::kLayout[f].width);
  }
  if (!layout) {
    problem = table_name + " is not of the current layout";
    return false;
  }
  if (const int16_t status = pair.OpenIndex(); status != 0) {
    end_if_unread(status, "Opening index " + index_name);
    problem = index_name + " cannot be read as an index (" + Status(status) + ")";
    return false;
  }
  if (!pair.Unique() || pair.Expression() != "COMPANY" ||
      pair.KeyLength() != company::kCompanyWidth || pair.Numeric()) {
    problem = index_name + " is not the unique COMPANY index";
    return false;
  }
  // The agreement a source of the merge is held to, and more: the merge leaves no later
  // duplicate out, so every record must be named (none twice, and as many as there are).
  FirstDisagreement findings;
  const double count = pair.Records();
  double entries = 0;
  try {
    const bool whole = pair.Walk(
        findings,
        [&] {
          if (pair.RecordNumber() >= 1 && pair.RecordNumber() <= count) {
            return SourceWalk::Next::Read;
          }
          problem = index_name + " does not match " + table_name + ":|An entry names record " +
                    Count(pair.RecordNumber()) + "; the table holds " + Count(count);
          return SourceWalk::Next::Stop;
        },
        [&] { ++entries; },
        [&](int16_t status, const char*) {
          end_if_unread(status,
                        "Reading record " + Count(pair.RecordNumber()) + " of " + table_name);
          problem = "record " + Count(pair.RecordNumber()) + " of " + table_name +
                    " cannot be read (" + Status(status) + ")";
        });
    if (!whole) {
      if (problem.empty()) {
        end_if_unread(pair.Status(), "Reading index " + index_name);
        problem = index_name + " cannot be read to its end (" + Status(pair.Status()) + ")";
      }
      return false;
    }
  } catch (const Disagreed& disagreement) {
    problem = index_name + " does not match " + table_name + ":|" + disagreement.finding;
    return false;
  }
  if (entries != count) {
    problem = index_name + " names " + Count(entries) + " of the " + Count(count) + " records of " +
              table_name;
    return false;
  }
  return true;
}

bool PreviousPairIsWhole(MergeContext& m, const std::string& table_name,
                         const std::string& index_name, std::string& problem) {
  const PairCheck check = CheckPair(m.db, m.file_system, table_name, index_name);
  if (!check.ReadThrough()) {
    EndOnUnreadPair(m, table_name, index_name, check.refused, check.refused_operation);
  }
  if (check.merge_takes) return true;
  problem = check.first_fault;
  return false;
}

}  // namespace jb::merge
