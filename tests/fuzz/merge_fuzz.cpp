// Runs joinbase's merge, undo and check, whole, on a directory in memory that a script of
// fuzzed steps makes (merge_script.h): fuzzed pairs, and fuzzed leftovers of earlier
// runs. After each run it holds the run to what a user is promised, and aborts where it
// was broken:
// - the run ends with one of the documented outcomes, and a check changes nothing;
// - the user's files are byte for byte as they were unless the run says it exchanged
//   them, and then each of them is still there, under the name the exchange gives it;
// - a merged table holds each company the two sources' indexes reach exactly once, the
//   user's first, and its index agrees with it;
// - a refusal or an error loses nothing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/joinbase/merge_exit_status.h"
#include "dbase/engine.h"
#include "dosfile/file_routines.h"
#include "fuzz/merge_script.h"
#include "merge/check_run.h"
#include "merge/exchange.h"
#include "merge/merge_context.h"
#include "merge/merge_run.h"
#include "merge/pair_check.h"
#include "merge/refusals.h"
#include "merge/run_summary.h"
#include "merge/undo_run.h"
#include "pc/dos/dos.h"
#include "pc/files/existing_files_read_only.h"
#include "pc/machine/program_end.h"
#include "pc/testing/fixed_clock.h"
#include "pc/testing/memory_file_system.h"
#include "screen/console/display.h"
#include "screen/progress_bar.h"
#include "support/test_pc.h"

namespace {

namespace script = jb::test::merge_script;
namespace merge = jb::merge;
using jb::pc::MemoryFileSystem;
using Files = std::map<std::string, std::string>;

constexpr size_t kMostSteps = 64;
constexpr size_t kMostRuns = 6;

[[noreturn]] void Broken(const std::string& what) {
  std::fprintf(stderr, "merge_fuzz: %s\n", what.c_str());
  std::abort();
}

const char* NameOf(unsigned file) {
  return merge::kProgramNames[file & 7];
}

Files Contents(MemoryFileSystem& files) {
  std::vector<std::string> names;
  files.List("", names);
  Files contents;
  for (const std::string& name : names) contents[name] = files.Get(name);
  return contents;
}

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Byte(uint8_t& byte) {
    if (at_ >= size_) return false;
    byte = data_[at_++];
    return true;
  }
  bool Number24(size_t& value) {
    value = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      uint8_t byte = 0;
      if (!Byte(byte)) return false;
      value |= static_cast<size_t>(byte) << shift;
    }
    return true;
  }
  std::string Bytes(size_t count) {
    count = std::min(count, size_ - at_);
    std::string bytes(reinterpret_cast<const char*>(data_ + at_), count);
    at_ += count;
    return bytes;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

const char* Environment(const char* name) {
  // A small pool: the read-ahead's loans and the pages' eviction take part.
  return std::string(name) == "DBPOOL" ? "64" : nullptr;
}

// How a run ended: its outcome (none when input ended before it was decided) and what it
// would write to standard error.
struct Ended {
  std::optional<merge::Outcome> outcome;
  std::string summary;
};

Ended RunProgram(MemoryFileSystem& memory, script::Command command, script::Answer answer,
                 const std::string& keys) {
  jb::pc::ExistingFilesReadOnly files{memory};
  jb::pc::Dos dos{files};
  jb::dosfile::FileRoutines routines{dos};
  jb::pc::FixedClock clock;
  jb::dbase::Engine db{files, clock, Environment};
  if (command == script::kCheck) {
    const merge::CheckReport report = merge::CheckPairs(files, db, "DIR");
    return {std::nullopt, report.refusal ? merge::RefusedLine(*report.refusal)
                                         : merge::CheckWords(report, false)};
  }
  jb::test::TestPc pc;
  jb::console::Display display{pc.machine};
  jb::screen::ProgressBar progress{pc.con};
  const merge::Answer answered = answer == script::kYes  ? merge::Answer::Yes
                                 : answer == script::kNo ? merge::Answer::No
                                                         : merge::Answer::Asked;
  merge::MergeContext context{pc.con,
                              display,
                              progress,
                              routines,
                              db,
                              files,
                              command == script::kMergeDebug ? "/debug" : "",
                              answered};
  pc.backend.TypeAfter(1000, keys);
  const bool undo = command == script::kUndo;
  Ended ended;
  std::optional<jb::pc::EndReason> reason;
  try {
    ended.outcome = undo ? merge::UndoRun(context).Run() : merge::MergeRun(context).Run();
  } catch (const jb::pc::ProgramEnd& end) {
    if (end.reason != jb::pc::EndReason::InputEnded) Broken("ended by a signal");
    reason = end.reason;
    ended.outcome = context.report.outcome;
  }
  ended.summary = merge::RunSummary(context.report, reason, undo);
  return ended;
}

// The COMPANY of each record an index's entries reach, in the index's order; nothing
// when the table is not there.
std::vector<std::string> Reached(jb::dbase::Engine& db, const std::string& table_name,
                                 const std::string& index_name) {
  std::vector<std::string> companies;
  int16_t table = 0, index = 0, status = 0, type = 0, unique = 0, key_length = 0, numeric = 0;
  db.OpenDBF(table, status, table_name, type, 0);
  if (status != 0) return companies;
  std::string expression, key, record, company;
  db.OpenNDX(index, status, index_name, type, unique, expression, key_length, numeric, 0);
  double entry = 0;
  int16_t field = 0, read = 0;
  for (db.SeekNDX(index, status, key, entry, -2); status == 0;
       db.SeekNDX(index, status, key, entry, 1)) {
    db.GetREC(table, read, entry, record);
    if (read == 0) db.GetFLD(table, read, field, "COMPANY", company, record);
    if (read != 0) Broken("a merged source has an entry whose record cannot be read");
    companies.push_back(company);
  }
  db.CloseDBF(table, status, 1);
  db.CloseNDX(index, status);
  return companies;
}

// The companies of a table, in the order of its records.
std::vector<std::string> Companies(jb::dbase::Engine& db, const std::string& table_name) {
  std::vector<std::string> companies;
  int16_t table = 0, status = 0, type = 0, memo = 0, fields = 0, length = 0, field = 0;
  double count = 0;
  std::string date, record, company;
  db.OpenDBF(table, status, table_name, type, 0);
  if (status == 0) db.StatDBF(table, status, type, memo, count, fields, length, date);
  if (status != 0) Broken("the new table cannot be read");
  for (double n = 1; n <= count; ++n) {
    db.GetREC(table, status, n, record);
    if (status == 0) db.GetFLD(table, status, field, "COMPANY", company, record);
    if (status != 0) Broken("a record of the new table cannot be read");
    companies.push_back(company);
  }
  db.CloseDBF(table, status, 1);
  return companies;
}

// The new pair of a merge, under the names it has after the run, against the sources as
// they were before it.
void ExpectTheMergedCompanies(const Files& before, const Files& after, const char* table,
                              const char* index) {
  MemoryFileSystem sources, merged;
  for (const auto& [name, bytes] : before) sources.Put(name, bytes);
  for (const auto& [name, bytes] : after) merged.Put(name, bytes);
  jb::pc::FixedClock clock;
  jb::dbase::Engine source_db{sources, clock, Environment}, merged_db{merged, clock, Environment};
  std::vector<std::string> expected;
  for (const auto& [source_table, source_index] :
       {std::pair{merge::kUserTable, merge::kUserIndex},
        {merge::kSuppliedTable, merge::kSuppliedIndex}}) {
    for (const std::string& company : Reached(source_db, source_table, source_index)) {
      if (std::find(expected.begin(), expected.end(), company) == expected.end()) {
        expected.push_back(company);
      }
    }
  }
  if (const std::vector<std::string> companies = Companies(merged_db, table);
      companies != expected) {
    const std::vector<std::string>& reached = expected;
    for (const auto& [what, list] : {std::pair{"reached", &reached}, {"merged", &companies}}) {
      std::fprintf(stderr, "%s:", what);
      for (const std::string& company : *list) std::fprintf(stderr, " [%s]", company.c_str());
      std::fprintf(stderr, "\n");
    }
    Broken(
        "the merged table does not hold each company the sources reach once, the user's"
        " first");
  }
  if (!merge::CheckPair(merged_db, merged, table, index).Sound()) {
    Broken("the merged pair is not sound");
  }
}

// A merge stopped because an index does not match its table: that must be where a record
// no entry names, and not marked deleted, has a company the new pair would lack (one the
// passes so far do not bring). Unique indexes may leave later duplicates out, which this
// does not work out.
void ExpectTheStopNeeded(const Files& before, bool supplied) {
  MemoryFileSystem sources;
  for (const auto& [name, bytes] : before) sources.Put(name, bytes);
  jb::pc::FixedClock clock;
  jb::dbase::Engine db{sources, clock, Environment};
  std::vector<std::string> brought = Reached(db, merge::kUserTable, merge::kUserIndex);
  const char* table_name = supplied ? merge::kSuppliedTable : merge::kUserTable;
  const char* index_name = supplied ? merge::kSuppliedIndex : merge::kUserIndex;
  if (supplied) {
    const std::vector<std::string> more = Reached(db, table_name, index_name);
    brought.insert(brought.end(), more.begin(), more.end());
  }
  int16_t table = 0, index = 0, status = 0, type = 0, unique = 0, key_length = 0, numeric = 0;
  int16_t memo = 0, fields = 0, length = 0, field = 0;
  double count = 0, entry = 0;
  std::string expression, key, date, record, company;
  db.OpenDBF(table, status, table_name, type, 0);
  if (status == 0) db.StatDBF(table, status, type, memo, count, fields, length, date);
  if (status == 0) {
    db.OpenNDX(index, status, index_name, type, unique, expression, key_length, numeric, 0);
  }
  if (status != 0) Broken("an index was found not to match a table that cannot be read");
  if (unique != 0) return;
  std::vector<bool> named(static_cast<size_t>(count) + 1, false);
  for (db.SeekNDX(index, status, key, entry, -2); status == 0;
       db.SeekNDX(index, status, key, entry, 1)) {
    if (entry >= 1 && entry <= count) named[static_cast<size_t>(entry)] = true;
  }
  for (size_t n = 1; n < named.size(); ++n) {
    if (named[n]) continue;
    db.GetREC(table, status, static_cast<double>(n), record);
    if (status == 0) db.GetFLD(table, status, field, "COMPANY", company, record);
    if (status != 0) return;  // the check could not read it either
    if (record[0] == '*') continue;
    if (std::find(brought.begin(), brought.end(), company) == brought.end()) return;
  }
  Broken(std::string("the merge stopped on ") + index_name + ", which loses no company");
}

bool Same(const Files& before, const Files& after, const char* name) {
  const auto b = before.find(name), a = after.find(name);
  if (b == before.end() || a == after.end()) return b == before.end() && a == after.end();
  return b->second == a->second;
}

// Every name but the .NEW ones, which a merge builds afresh, as it was.
bool UsersFilesAsTheyWere(const Files& before, const Files& after) {
  for (const char* name : merge::kProgramNames) {
    if (std::string_view(name) == merge::kNewTable || std::string_view(name) == merge::kNewIndex) {
      continue;
    }
    if (!Same(before, after, name)) return false;
  }
  return true;
}

std::vector<std::string> Values(const Files& files) {
  std::vector<std::string> values;
  for (const auto& [name, bytes] : files) values.push_back(bytes);
  std::sort(values.begin(), values.end());
  return values;
}

bool StartsWith(const std::string& text, const std::string& start) {
  return text.compare(0, start.size(), start) == 0;
}

void ExpectKept(const Files& before, const Files& after, const Ended& ended,
                script::Command command) {
  if (command == script::kCheck) {
    if (after != before) Broken("a check changed the files");
    return;
  }
  for (const char* name : {merge::kSuppliedTable, merge::kSuppliedIndex}) {
    if (!Same(before, after, name)) Broken(std::string("a run changed ") + name);
  }
  if (ended.outcome && jb::app::ExitStatusFor(*ended.outcome) == jb::app::kExitInternalError) {
    Broken("an outcome without a documented status");
  }
  // A merge that built a new pair, as its summary says it.
  const bool merge_declined =
      ended.outcome == merge::Outcome::Declined &&
      StartsWith(ended.summary,
                 "joinbase: you answered no, so nothing was renamed: your database is as it"
                 " was. The merged database");
  if (!ended.outcome) {
    if (!UsersFilesAsTheyWere(before, after)) Broken("input that ended changed the user's files");
    return;
  }
  switch (*ended.outcome) {
    case merge::Outcome::Refused:
      if (after != before) Broken("a refusal changed the files");
      return;
    case merge::Outcome::Declined:
      if (!merge_declined) {
        if (after != before) Broken("a no changed the files");
        return;
      }
      if (!UsersFilesAsTheyWere(before, after)) Broken("a merge answered no changed them");
      ExpectTheMergedCompanies(before, after, merge::kNewTable, merge::kNewIndex);
      return;
    case merge::Outcome::DatabaseError:
      for (const bool supplied : {false, true}) {
        const std::string stopped = std::string("joinbase: stopped: the index ") +
                                    (supplied ? merge::kSuppliedIndex : merge::kUserIndex) +
                                    " does not match its table";
        if (StartsWith(ended.summary, stopped)) ExpectTheStopNeeded(before, supplied);
      }
      [[fallthrough]];
    case merge::Outcome::NotReplaced:
      if (!UsersFilesAsTheyWere(before, after)) Broken("an error changed the user's files");
      return;
    case merge::Outcome::Merged:
      if (StartsWith(ended.summary, "joinbase: merged. ")) {
        for (const auto& [from, to] : {std::pair{merge::kUserTable, merge::kOldTable},
                                       {merge::kUserIndex, merge::kOldIndex}}) {
          const auto user = before.find(from), kept = after.find(to);
          if (user == before.end() ? kept != after.end()
                                   : kept == after.end() || kept->second != user->second) {
            Broken("a merge did not keep the user's pair as the .OLD one");
          }
        }
        if (after.count(merge::kNewTable) + after.count(merge::kNewIndex) != 0) {
          Broken("a merge left .NEW files");
        }
        ExpectTheMergedCompanies(before, after, merge::kUserTable, merge::kUserIndex);
        return;
      }
      break;
    case merge::Outcome::Undone:
    case merge::Outcome::NotRestored:
      break;
  }
  // Names exchanged: every file is still there, under one of them. A merge that stopped
  // in its exchange built its new pair afresh.
  Files kept = before;
  if (*ended.outcome == merge::Outcome::NotRestored && command != script::kUndo) {
    kept.erase(merge::kNewTable);
    kept.erase(merge::kNewIndex);
  }
  const std::vector<std::string> there = Values(after);
  std::vector<std::string> lost;
  const std::vector<std::string> wanted = Values(kept);
  std::set_difference(wanted.begin(), wanted.end(), there.begin(), there.end(),
                      std::back_inserter(lost));
  if (!lost.empty()) Broken("an exchange lost a file");
  if (*ended.outcome == merge::Outcome::NotRestored) return;
  if (there != wanted) Broken("an exchange made or changed a file");
  // No table stands beside an index that is not its own.
  if (after.count(merge::kUserTable) != 0) {
    MemoryFileSystem now;
    for (const auto& [name, bytes] : after) now.Put(name, bytes);
    jb::pc::FixedClock clock;
    jb::dbase::Engine db{now, clock, Environment};
    if (!merge::CheckPair(db, now, merge::kUserTable, merge::kUserIndex).merge_takes) {
      Broken("an exchange left a pair that a merge would not take");
    }
  }
}

// With MERGE_FUZZ_TELL set, each run's outcome and summary go to standard error: what
// an input that broke a promise did.
void Exercise(const uint8_t* data, size_t size, bool tell) {
  Reader in(data, size);
  MemoryFileSystem memory;
  size_t runs = 0;
  uint8_t step = 0;
  for (size_t steps = 0; steps < kMostSteps && in.Byte(step); ++steps) {
    const unsigned argument = step & 0x0F;
    const char* name = NameOf(argument);
    uint8_t other = 0;
    size_t number = 0;
    switch (static_cast<script::Kind>(step >> 4)) {
      case script::kPut:
        if (!in.Number24(number)) return;
        memory.Put(name, in.Bytes(number));
        break;
      case script::kRename:
        if (!in.Byte(other)) return;
        memory.RenameNoReplace(name, NameOf(other));
        break;
      case script::kRemove:
        memory.Remove(name);
        break;
      case script::kCut:
        if (!in.Number24(number)) return;
        if (memory.Has(name)) memory.Put(name, memory.Get(name).substr(0, number));
        break;
      case script::kPoke: {
        uint8_t value = 0;
        if (!in.Number24(number) || !in.Byte(value)) return;
        std::string bytes = memory.Get(name);
        if (number < bytes.size()) {
          bytes[number] = static_cast<char>(value);
          memory.Put(name, bytes);
        }
        break;
      }
      case script::kCopy:
        if (!in.Byte(other)) return;
        if (memory.Has(name) && !memory.Has(NameOf(other))) {
          memory.Put(NameOf(other), memory.Get(name));
        }
        break;
      case script::kRun: {
        if (++runs > kMostRuns || !in.Byte(other)) return;
        const std::string keys = in.Bytes(other);
        const auto command = static_cast<script::Command>(argument & 3);
        const auto answer = static_cast<script::Answer>(argument >> 2 & 3);
        const Files before = Contents(memory);
        const Ended ended = RunProgram(memory, command, answer, keys);
        if (tell) {
          std::fprintf(stderr, "run %zu (command %d, answer %d, keys \"%s\"): outcome %d\n%s", runs,
                       command, answer, keys.c_str(),
                       ended.outcome ? static_cast<int>(*ended.outcome) : -1,
                       ended.summary.c_str());
        }
        ExpectKept(before, Contents(memory), ended, command);
        break;
      }
      default:
        break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool tell = std::getenv("MERGE_FUZZ_TELL") != nullptr;
  Exercise(data, size, tell);
  return 0;
}
