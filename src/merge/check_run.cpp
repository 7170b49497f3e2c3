/*
 * Checks the user's pair and the supplied pair, then puts the result in words. CheckPairs goes
 * through the reasons to refuse, from another run in the directory to an exchange left part-way,
 * and returns at the first that applies; only then does it hand the pairs to CheckPair. CheckWords
 * works from the finished report alone and does not mention its refusal, so a caller has to look
 * at that first.
 */
#include "merge/check_run.h"

#include <cerrno>
#include <memory>
#include <tuple>

#include "merge/exchange.h"
#include "merge/half_done_exchange.h"
#include "merge/name_checks.h"
#include "merge/refusals.h"
#include "merge/run_summary.h"

namespace jb::merge {
namespace {

inline constexpr std::array<const char*, 4> kSources = {kUserTable, kUserIndex, kSuppliedTable,
                                                        kSuppliedIndex};

// The cast drops the fraction part: std::to_string of the double itself would give 12.000000 for
// 12.
std::string Count(double n) {
  return std::to_string(static_cast<long long>(n));
}

}  // namespace

CheckReport CheckPairs(pc::FileSystem& file_system, dbase::Engine& db, const std::string& directory,
                       const EachPairFinding& each) {
  CheckReport report;
  // A merge renames the pairs while it works: they are read only when none does. Checks
  // may share the directory.
  std::unique_ptr<pc::File> lock;
  // Only a lock held elsewhere refuses the check; any other error lets it go on. The lock object
  // lives until the function returns, so it spans the scan and both pair checks.
  if (file_system.LockDirectory("", pc::LockMode::Shared, lock) == EWOULDBLOCK) {
    report.refusal = AnotherRunWorksHere(directory);
    return report;
  }
  const NameScan scan = NameScan::Take(file_system);
  report.refusal = scan.Refused();
  if (!report.refusal) report.refusal = NamesInTheWay(scan, kSources);
  if (!report.refusal) report.refusal = SharedFiles(scan);
  if (report.refusal) return report;
  bool any = false;
  for (const char* name : kSources) any = any || scan.Present(name);
  if (!any) {
    report.refusal = NothingToCheck(directory);
    return report;
  }
  // Mid-exchange the pairs are not where a merge would read them: a user's pair "not
  // there" would pass for a first installation.
  if (const std::optional<ExchangeState> state =
          FindHalfDoneExchange(db, file_system, scan, Direction::Merge)) {
    report.refusal = HalfDoneNotChecked(*state);
    return report;
  }
  const auto of = [&](const char* table, const char* index) -> PairCheck::EachFinding {
    // An empty function has to stay empty: wrapped in the lambda it would look callable, and throw
    // std::bad_function_call at the first finding.
    if (!each) return {};
    return
        [&each, table, index](const std::string& finding, double record, const std::string& key) {
          each(table, index, finding, record, key);
        };
  };
  report.user = CheckPair(db, file_system, kUserTable, kUserIndex, of(kUserTable, kUserIndex));
  report.supplied = CheckPair(db, file_system, kSuppliedTable, kSuppliedIndex,
                              of(kSuppliedTable, kSuppliedIndex));
  // The callbacks refer to the caller's function, which may be gone while the report lives on.
  report.user.each = report.supplied.each = nullptr;  // they end with this call
  return report;
}

std::string CheckWords(const CheckReport& report, bool quiet) {
  std::string words;
  for (const auto& [check, table, index] :
       {std::tuple{&report.user, kUserTable, kUserIndex},
        std::tuple{&report.supplied, kSuppliedTable, kSuppliedIndex}}) {
    const std::string pair = std::string(table) + " and " + index + ": ";
    const std::string refused = check->Read() ? ""
                                              : check->refused_operation + " gave status " +
                                                    std::to_string(check->refused) + " (" +
                                                    StatusInWords(check->refused) + ")";
    // The order of the cases matters: a pair that could not be read through is told as such, quiet
    // or not, before its absence or soundness is asked.
    if (!check->ReadThrough()) {
      // What was found before the check stopped is found all the same.
      words += pair + "could not be checked: " + refused + ".\n";
      for (const std::string& finding : check->findings) words += pair + finding + ".\n";
    } else if (!check->There()) {
      if (!quiet) words += pair + "not there.\n";
    } else if (check->Sound()) {
      if (!quiet) {
        const bool one = check->records == 1;
        // Keys that were not checked leave only that every record is named once.
        std::string agrees = one ? "agrees with it" : "agrees with them";
        if (!check->unchecked_keys.empty()) {
          agrees = one ? "names it once" : "names each of them once";
        }
        // Not "sound" alone while a check was left out (the searches).
        words += pair + (check->Read() ? "sound: " : "sound as far as it was checked: ") +
                 Count(check->records) + (one ? " record" : " records") + ", and the index " +
                 agrees + ".\n";
      }
    } else {
      // The total may exceed the findings kept: with 25 found and 20 kept, the line says 25
      // findings, the first 20 here, and 20 lines follow.
      words += pair + "not sound: " + Count(static_cast<double>(check->found)) +
               (check->found == 1 ? " finding" : " findings") +
               (check->found > check->findings.size()
                    ? ", the first " + Count(static_cast<double>(check->findings.size())) + " here"
                    : "") +
               (check->merge_takes ? "; a merge would still take the pair" : "") + ".\n";
      for (const std::string& finding : check->findings) words += pair + finding + ".\n";
    }
    // This comes on top of the lines above, and quiet does not hold it back, even for a sound
    // pair.
    if (!check->Read() && check->searches_only) {
      words += pair + "its keys were not looked up by a search: " + refused + ".\n";
    }
    if (!check->unchecked_keys.empty() && (!quiet || !check->Sound())) {
      words += pair + "the keys were not checked against the records: joinbase cannot work out " +
               index + "'s expression, " + check->unchecked_keys +
               " (only COMPANY, through UPPER, LOWER and the TRIMs).\n";
    }
  }
  return words;
}

}  // namespace jb::merge
