#include "merge/pair_check.h"

#include <cstdlib>
#include <memory>
#include <optional>
#include <unordered_set>
#include <utility>

#include "company/layout.h"
#include "dbase/bytes.h"
#include "dbase/status.h"
#include "dbase/table_format.h"
#include "merge/company_key.h"
#include "merge/index_check.h"
#include "merge/run_summary.h"
#include "merge/source_walk.h"
#include "pc/machine/cp437.h"

namespace jb::merge {
namespace {

// Record counts and numbers travel as doubles; going through an integer prints 12 as "12", where
// to_string of the double would give "12.000000".
std::string Count(double n) {
  return std::to_string(static_cast<long long>(n));
}

std::string Status(int16_t status) {
  return "status " + std::to_string(status) + ": " + StatusInWords(status);
}

// Bytes from the files (keys, companies, an expression), escaped as the boxes show them
// (VisibleText), in the terminal's characters: never its controls, never a line break.
std::string Shown(const std::string& text) {
  return pc::Cp437ToUtf8(VisibleText(text));
}

// A finding of the index check as the check's lines say it: on one line, in the
// terminal's characters, after the pair's names.
std::string Said(const std::string& finding) {
  std::string text = SummaryText(finding);
  // Adding 32 makes an ASCII capital small ('A' is 65, 'a' is 97), since the finding continues a
  // line already begun. The test for empty text comes first because text[0] is read and written.
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] + 32);
  return text;
}

// The records the table's header counts, when the file holds fewer: a copy cut short.
std::optional<uint32_t> CountedBeyondTheFile(pc::FileSystem& file_system, const std::string& name,
                                             double records) {
  std::unique_ptr<pc::File> file;
  uint8_t head[12];
  size_t got = 0;
  // A file that cannot be opened, or is shorter than these twelve bytes, gives no finding here:
  // the header is compared only when its count could be read whole.
  if (file_system.Open(name, pc::OpenMode::ReadOnly, file) != 0 ||
      file->ReadAt(head, sizeof head, 0, got) != 0 || got != sizeof head) {
    return std::nullopt;
  }
  file->Close();
  const uint32_t counted = dbase::Get32(head + dbase::dbf::kRecordCount);
  // With 100 records in the file, a header count of 120 returns 120; a count of 100 or less
  // returns nothing.
  if (counted <= records) return std::nullopt;
  return counted;
}

// What the index check finds, in the check's words.
class Collected final : public IndexCheck::Findings {
 public:
  Collected(PairCheck& check, std::string table, std::string index, std::string expression)
      : check_(check),
        table_(std::move(table)),
        index_(std::move(index)),
        expression_(std::move(expression)) {}
  // The record the check looks at, and the key of its entry (none after the walk).
  void At(double record, const std::string& key) {
    record_ = record;
    key_ = key;
  }
  void NamedByNone(const std::string& record, uint32_t, uint32_t) override {
    check_.Found("no entry of " + index_ + " names " + pc::Cp437ToUtf8(record), false, record_);
  }
  void KeyOutOfDate(const std::string& finding) override {
    check_.Found(Said(finding), true, record_, key_);
  }
  void NamedAgain(const std::string& finding) override {
    check_.Found(Said(finding), true, record_, key_);
  }
  void DeletedUnnamed(const std::string& record) override {
    check_.Found(pc::Cp437ToUtf8(record) + " is marked deleted, and no entry of " + index_ +
                     " names it, so a merge leaves it out",
                 true, record_);
  }
  void LeftOut(const std::string& record) override {
    check_.Found(pc::Cp437ToUtf8(record) + " is not in the unique index on " + Shown(expression_) +
                     ", so a merge leaves it out",
                 true, record_);
  }
  void Repeated() override {}
  void Unreadable(int16_t status, const std::string&) override {
    if (dbase::IsAccessError(status)) {
      check_.Refused(status, "Reading a record of " + table_);
    } else {
      // The record read after the walk is not always the one named last.
      check_.Found("a record of " + table_ + " cannot be read (" + Status(status) + ")", false);
    }
  }

 private:
  PairCheck& check_;
  const std::string table_;
  const std::string index_;
  const std::string expression_;
  double record_ = 0;
  std::string key_;
};

// The order of two keys as the index keeps them: bytes, or the numbers they stand for.
int Compare(const std::string& a, const std::string& b, bool numeric) {
  // The two orders differ: "10" comes before "9" as bytes and after it as numbers. As numbers, "1"
  // and "1.0" are equal.
  if (!numeric) return a.compare(b);
  const double x = std::strtod(a.c_str(), nullptr), y = std::strtod(b.c_str(), nullptr);
  return x < y ? -1 : x > y ? 1 : 0;
}

}  // namespace

void PairCheck::Refused(int16_t status, const std::string& operation, bool searches) {
  refused = status;
  refused_operation = operation;
  searches_only = searches;
}

void PairCheck::Found(const std::string& finding, bool a_merge_goes_on, double record,
                      const std::string& key) {
  if (each) each(finding, record, key);
  if (findings.size() < kShown) findings.push_back(finding);
  ++found;
  if (a_merge_goes_on || !merge_takes) return;
  merge_takes = false;
  first_fault = finding;
}

PairCheck CheckPair(dbase::Engine& db, pc::FileSystem& file_system, const std::string& table_name,
                    const std::string& index_name, const PairCheck::EachFinding& each) {
  PairCheck check;
  check.each = each;
  SourceWalk pair(db, table_name, index_name);
  const int16_t index_status = pair.OpenIndex();
  check.index_there = index_status != dbase::status::kFileNotFound;
  const int16_t table_status = pair.OpenTable();
  check.table_there = table_status != dbase::status::kFileNotFound;
  // A file that could not be opened is not damaged: nothing of it was read.
  if (check.index_there && dbase::IsAccessError(index_status)) {
    check.Refused(index_status, "Opening index " + index_name);
    return check;
  }
  if (check.table_there && dbase::IsAccessError(table_status)) {
    check.Refused(table_status, "Opening database " + table_name);
    return check;
  }
  if (!check.table_there) {
    if (check.index_there) check.Found(table_name + " is not there, only its index", false);
    return check;
  }
  if (table_status != 0) {
    check.Found(table_name + " cannot be read as a table (" + Status(table_status) + ")", false);
    return check;
  }
  pair.StatTable();
  check.records = pair.Records();
  if (const std::optional<uint32_t> counted =
          CountedBeyondTheFile(file_system, table_name, check.records)) {
    check.Found(table_name + " holds " + Count(check.records) +
                    " records where its header counts " + Count(*counted) + ": it was cut short",
                true);
  }
  bool has_company = true;
  for (size_t f = 0; f < company::kLayout.size(); ++f) {
    const char* name = company::kLayout[f].name;
    int16_t number = 0;
    size_t width = 0;
    if (pair.FindField(name, number, width) != 0) {
      check.Found(table_name + " has no field " + name + ", which a merge needs", false);
      has_company = has_company && f != 0;
    } else if (f == 0 && width != company::kCompanyWidth) {
      check.Found("the COMPANY field of " + table_name + " is " +
                      Count(static_cast<double>(width)) + " characters wide, where a merge needs " +
                      Count(company::kCompanyWidth),
                  false);
    }
  }
  if (!check.index_there) {
    check.Found(index_name + ", the index of " + table_name + ", is not there", false);
    return check;
  }
  if (index_status != 0) {
    check.Found(index_name + " cannot be read as an index (" + Status(index_status) + ")", false);
    return check;
  }
  if (!has_company) return check;

  Collected findings(check, table_name, index_name, pair.Expression());
  if (pair.Numeric() || !CompanyKey::Of(pair.Expression())) {
    check.unchecked_keys = SummaryText(VisibleText(pair.Expression()));
  }
  // Each key is looked for as a search would: a tree whose upper pages lead elsewhere
  // walks whole but finds nothing. A number's key as text is not exact enough for that.
  int16_t second_index = 0;
  if (!pair.Numeric()) {
    const int16_t status = pair.OpenSecondIndex(second_index);
    if (status != 0) {
      check.Refused(status, "Opening index " + index_name + " again, for the searches", true);
    }
  }
  std::string previous, sought;
  double found_record = 0;
  bool first = true, unread = false;
  const auto before = [&] {
    const std::string& key = pair.Key();
    const double record = pair.RecordNumber();
    findings.At(record, key);
    if (!first) {
      const int order = Compare(previous, key, pair.Numeric());
      if (order > 0) {
        check.Found("the keys of " + index_name + " are out of order: " + Shown(key) +
                        " comes after " + Shown(previous),
                    true, record, key);
      } else if (order == 0 && pair.Unique()) {
        check.Found("the unique index " + index_name + " has the key " + Shown(key) + " twice",
                    true, record, key);
      }
    }
    first = false;
    previous = key;
    if (second_index != 0) {
      sought = key;
      int16_t search = 0;
      db.SeekNDX(second_index, search, sought, found_record, 0);
      if (search != 0 || sought != key) {
        check.Found(
            "a search of " + index_name + " for the key " + Shown(key) + " does not find it", true,
            record, key);
      }
    }
    if (record >= 1 && record <= check.records) return SourceWalk::Next::Read;
    check.Found("an entry of " + index_name + " names record " + Count(record) + ", and " +
                    table_name + " holds " + Count(check.records),
                false, record, key);
    return SourceWalk::Next::PassBy;
  };
  const auto read_failed = [&](int16_t status, const char*) {
    unread = true;
    if (dbase::IsAccessError(status)) {
      check.Refused(status, "Reading record " + Count(pair.RecordNumber()) + " of " + table_name);
      return;
    }
    check.Found("record " + Count(pair.RecordNumber()) + " of " + table_name + " cannot be read (" +
                    Status(status) + ")",
                false, pair.RecordNumber(), pair.Key());
  };
  if (!pair.Walk(
          findings, before, [] {}, read_failed)) {
    if (unread) return check;
    if (dbase::IsAccessError(pair.Status())) {
      check.Refused(pair.Status(), "Reading index " + index_name);
    } else {
      findings.At(0, {});
      check.Found(index_name + " cannot be read to its end (" + Status(pair.Status()) + ")", false);
    }
    return check;
  }
  // A record no entry names loses nothing where another record brings its company, as
  // it would to a merge; in an index that is not unique, every record has its entry.
  std::optional<std::unordered_set<std::string>> named;
  bool all_named_read = true;
  const auto brought = [&](const std::string& unnamed, double record) {
    findings.At(record, {});
    if (!pair.Unique()) return false;
    if (!named) {
      named.emplace();
      std::string key, other_record, other;
      double entry_record = 0;
      int16_t status = 0, other_field = 0;
      for (db.SeekNDX(pair.Index(), status, key, entry_record, -2); status == 0;
           db.SeekNDX(pair.Index(), status, key, entry_record, 1)) {
        if (entry_record < 1 || entry_record > check.records) continue;
        db.GetREC(pair.Table(), status, entry_record, other_record);
        if (status == 0) {
          db.GetFLD(pair.Table(), status, other_field, "COMPANY", other, other_record);
        }
        if (status == 0) {
          named->insert(other);
        } else if (dbase::IsAccessError(status)) {
          all_named_read = false;
          check.Refused(status, "Reading record " + Count(entry_record) + " of " + table_name);
        }
      }
    }
    // A record that could not be read may have brought it: nothing is called lost then.
    return !all_named_read || named->count(unnamed) != 0;
  };
  pair.Finish(brought);
  return check;
}

}  // namespace jb::merge
