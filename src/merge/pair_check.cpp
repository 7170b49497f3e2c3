#include "merge/pair_check.h"

#include <cstdlib>
#include <memory>
#include <optional>
#include <unordered_set>

#include "company/layout.h"
#include "dbase/bytes.h"
#include "dbase/status.h"
#include "dbase/table_format.h"
#include "merge/index_check.h"
#include "merge/open_pair.h"
#include "merge/run_summary.h"

namespace jb::merge {
namespace {

std::string Count(double n) {
  return std::to_string(static_cast<long long>(n));
}

std::string Status(int16_t status) {
  return "status " + std::to_string(status) + ": " + StatusInWords(status);
}

// A finding of the index check as the check's lines say it: on one line, in the
// terminal's characters, after the pair's names.
std::string Said(const std::string& finding) {
  std::string text = SummaryText(finding);
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] + 32);
  return text;
}

// The records the table's header counts, when the file holds fewer: a copy cut short.
std::optional<uint32_t> CountedBeyondTheFile(pc::FileSystem& file_system, const std::string& name,
                                             double records) {
  std::unique_ptr<pc::File> file;
  uint8_t head[12];
  size_t got = 0;
  if (file_system.Open(name, pc::OpenMode::ReadOnly, file) != 0 ||
      file->ReadAt(head, sizeof head, 0, got) != 0 || got != sizeof head) {
    return std::nullopt;
  }
  file->Close();
  const uint32_t counted = dbase::Get32(head + dbase::dbf::kRecordCount);
  if (counted <= records) return std::nullopt;
  return counted;
}

// What the index check finds, in the check's words.
class Collected final : public IndexCheck::Findings {
 public:
  Collected(PairCheck& check, const std::string& table, const std::string& index,
            const std::string& expression)
      : check_(check), table_(table), index_(index), expression_(expression) {}
  void Disagreement(const std::string& finding, const std::string&) override {
    check_.Found(Said(finding), false);
  }
  void NamedByNone(const std::string& record, uint32_t, uint32_t) override {
    check_.Found("no entry of " + index_ + " names " + record, false);
  }
  void KeyOutOfDate(const std::string& finding) override { check_.Found(Said(finding), true); }
  void LeftOut(const std::string& record) override {
    check_.Found(
        record + " is not in the unique index on " + expression_ + ", so a merge leaves it out",
        true);
  }
  void Repeated() override {}
  void Unreadable(int16_t status, const std::string&) override {
    check_.Found("a record of " + table_ + " cannot be read (" + Status(status) + ")", false);
  }

 private:
  PairCheck& check_;
  const std::string& table_;
  const std::string& index_;
  const std::string& expression_;
};

// The order of two keys as the index keeps them: bytes, or the numbers they stand for.
int Compare(const std::string& a, const std::string& b, bool numeric) {
  if (!numeric) return a.compare(b);
  const double x = std::strtod(a.c_str(), nullptr), y = std::strtod(b.c_str(), nullptr);
  return x < y ? -1 : x > y ? 1 : 0;
}

}  // namespace

void PairCheck::Found(const std::string& finding, bool a_merge_goes_on) {
  if (findings.size() < kShown) findings.push_back(finding);
  ++found;
  if (a_merge_goes_on || !merge_takes) return;
  merge_takes = false;
  first_fault = finding;
}

PairCheck CheckPair(dbase::Engine& db, pc::FileSystem& file_system, const std::string& table_name,
                    const std::string& index_name) {
  PairCheck check;
  OpenPair pair(db);
  int16_t status = 0, type = 0, unique = 0, key_length = 0, numeric = 0;
  std::string expression;
  db.OpenNDX(pair.index, status, index_name, type, unique, expression, key_length, numeric, 0);
  const int16_t index_status = status;
  check.index_there = status != dbase::status::kFileNotFound;
  db.OpenDBF(pair.table, status, table_name, type, 0);
  check.table_there = status != dbase::status::kFileNotFound;
  if (!check.table_there) {
    if (check.index_there) check.Found(table_name + " is not there, only its index", false);
    return check;
  }
  if (status != 0) {
    check.Found(table_name + " cannot be read as a table (" + Status(status) + ")", false);
    return check;
  }
  int16_t memo = 0, fields = 0, length = 0;
  std::string date;
  db.StatDBF(pair.table, status, type, memo, check.records, fields, length, date);
  if (const std::optional<uint32_t> counted =
          CountedBeyondTheFile(file_system, table_name, check.records)) {
    check.Found(table_name + " holds " + Count(check.records) +
                    " records where its header counts " + Count(*counted) + ": it was cut short",
                true);
  }
  const std::string blank(static_cast<size_t>(length > 0 ? length : 1), ' ');
  bool has_company = true;
  for (size_t f = 0; f < company::kLayout.size(); ++f) {
    const char* name = company::kLayout[f].name;
    int16_t number = 0;
    std::string value;
    db.GetFLD(pair.table, status, number, name, value, blank);
    if (status != 0) {
      check.Found(table_name + " has no field " + name + ", which a merge needs", false);
      has_company = has_company && f != 0;
    } else if (f == 0 && value.size() != company::kCompanyWidth) {
      check.Found("the COMPANY field of " + table_name + " is " + Count(value.size()) +
                      " characters wide, where a merge needs " + Count(company::kCompanyWidth),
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

  Collected findings(check, table_name, index_name, expression);
  IndexCheck index_check(db, findings, check.records, expression, key_length, unique, numeric);
  // Each key is looked for as a search would: a tree whose upper pages lead elsewhere
  // walks whole but finds nothing. A number's key as text is not exact enough for that.
  if (numeric == 0) {
    db.OpenNDX(pair.second_index, status, index_name, type, unique, expression, key_length, numeric,
               0);
    if (status != 0) pair.second_index = 0;
  }
  db.FollowNDX(pair.table, status, pair.index);
  std::string key, previous, sought, record, company;
  double entry_record = 0, found_record = 0;
  int16_t company_field = 0;
  bool first = true;
  for (db.SeekNDX(pair.index, status, key, entry_record, -2); status == 0;
       db.SeekNDX(pair.index, status, key, entry_record, 1)) {
    if (!first) {
      const int order = Compare(previous, key, numeric != 0);
      if (order > 0) {
        check.Found("the keys of " + index_name + " are out of order: " + VisibleText(key) +
                        " comes after " + VisibleText(previous),
                    true);
      } else if (order == 0 && unique != 0) {
        check.Found(
            "the unique index " + index_name + " has the key " + VisibleText(key) + " twice", true);
      }
    }
    first = false;
    previous = key;
    if (pair.second_index != 0) {
      sought = key;
      int16_t search = 0;
      db.SeekNDX(pair.second_index, search, sought, found_record, 0);
      if (search != 0 || sought != key) {
        check.Found(
            "a search of " + index_name + " for the key " + VisibleText(key) + " does not find it",
            true);
      }
    }
    if (entry_record < 1 || entry_record > check.records) {
      check.Found("an entry of " + index_name + " names record " + Count(entry_record) + ", and " +
                      table_name + " holds " + Count(check.records),
                  false);
      continue;
    }
    db.GetREC(pair.table, status, entry_record, record);
    if (status == 0) db.GetFLD(pair.table, status, company_field, "COMPANY", company, record);
    if (status != 0) {
      check.Found("record " + Count(entry_record) + " of " + table_name + " cannot be read (" +
                      Status(status) + ")",
                  false);
      return check;
    }
    index_check.Entry(entry_record, key, company);
  }
  if (status != dbase::status::kNotFound && status != dbase::status::kEndOfIndex) {
    check.Found(index_name + " cannot be read to its end (" + Status(status) + ")", false);
    return check;
  }
  // A record no entry names loses nothing where another record brings its company, as
  // it would to a merge; in an index that is not unique, every record has its entry.
  std::optional<std::unordered_set<std::string>> named;
  const auto brought = [&](const std::string& unnamed) {
    if (unique == 0) return false;
    if (!named) {
      named.emplace();
      std::string other_record, other;
      int16_t other_field = 0;
      for (db.SeekNDX(pair.index, status, key, entry_record, -2); status == 0;
           db.SeekNDX(pair.index, status, key, entry_record, 1)) {
        if (entry_record < 1 || entry_record > check.records) continue;
        db.GetREC(pair.table, status, entry_record, other_record);
        if (status == 0) {
          db.GetFLD(pair.table, status, other_field, "COMPANY", other, other_record);
        }
        if (status == 0) named->insert(other);
      }
    }
    return named->count(unnamed) != 0;
  };
  index_check.Finish(pair.table, pair.index, record, company, company_field, brought);
  return check;
}

}  // namespace jb::merge
