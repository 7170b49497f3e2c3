#include "merge/new_pair_check.h"

#include "company/layout.h"
#include "dbase/status.h"
#include "merge/index_check.h"
#include "merge/open_pair.h"
#include "merge/pair_check.h"

namespace jb::merge {
namespace {

std::string Status(int16_t status) {
  return "status " + std::to_string(status);
}

std::string Count(double n) {
  return std::to_string(static_cast<long long>(n));
}

// A new pair is held to more than a source: a key out of date is a disagreement too.
// The first one found ends the walk.
struct Disagreed {
  std::string finding;
};
struct FirstDisagreement : IndexCheck::Findings {
  void Disagreement(const std::string& finding, const std::string&) override {
    throw Disagreed{finding};
  }
  void KeyOutOfDate(const std::string& finding) override { throw Disagreed{finding}; }
  // Only the records no entry names could give these, and they are counted instead.
  void NamedByNone(const std::string&, uint32_t, uint32_t) override {}
  void LeftOut(const std::string&) override {}
  void Repeated() override {}
  void Unreadable(int16_t, const std::string&) override {}
};

}  // namespace

bool NewPairIsWhole(MergeContext& m, const std::string& table_name, const std::string& index_name,
                    std::string& problem) {
  OpenPair pair(m.db);
  int16_t status = 0, type = 0;
  m.db.OpenDBF(pair.table, status, table_name, type, 0);
  if (status != 0) {
    problem = table_name + " cannot be read as a table (" + Status(status) + ")";
    return false;
  }
  int16_t memo = 0, fields = 0, length = 0;
  double count = 0;
  std::string date;
  m.db.StatDBF(pair.table, status, type, memo, count, fields, length, date);
  const std::string blank(static_cast<size_t>(length > 0 ? length : 1), ' ');
  bool layout = status == 0 && fields == static_cast<int16_t>(company::kLayout.size());
  for (size_t f = 0; layout && f < company::kLayout.size(); ++f) {
    int16_t number = 0;
    std::string value;
    m.db.GetFLD(pair.table, status, number, company::kLayout[f].name, value, blank);
    layout = status == 0 && number == static_cast<int16_t>(f + 1) &&
             value.size() == static_cast<size_t>(company::kLayout[f].width);
  }
  if (!layout) {
    problem = table_name + " is not of the current layout";
    return false;
  }
  int16_t unique = 0, key_length = 0, numeric = 0;
  std::string expression;
  m.db.OpenNDX(pair.index, status, index_name, type, unique, expression, key_length, numeric, 0);
  if (status != 0) {
    problem = index_name + " cannot be read as an index (" + Status(status) + ")";
    return false;
  }
  if (unique == 0 || expression != "COMPANY" || key_length != company::kCompanyWidth ||
      numeric != 0) {
    problem = index_name + " is not the unique COMPANY index";
    return false;
  }
  // The agreement a source of the merge is held to, and more: the merge leaves no later
  // duplicate out, so every record must be named (none twice, and as many as there are).
  FirstDisagreement findings;
  IndexCheck check(m.db, findings, count, expression, key_length, unique, numeric);
  m.db.FollowNDX(pair.table, status, pair.index);
  std::string key, record, company;
  double entry_record = 0;
  double entries = 0;
  int16_t company_field = 0;
  try {
    for (m.db.SeekNDX(pair.index, status, key, entry_record, -2); status == 0;
         m.db.SeekNDX(pair.index, status, key, entry_record, 1)) {
      ++entries;
      if (entry_record < 1 || entry_record > count) {
        problem = index_name + " does not match " + table_name + ":|An entry names record " +
                  Count(entry_record) + "; the table holds " + Count(count);
        return false;
      }
      m.db.GetREC(pair.table, status, entry_record, record);
      if (status == 0) m.db.GetFLD(pair.table, status, company_field, "COMPANY", company, record);
      if (status != 0) {
        problem = "record " + Count(entry_record) + " of " + table_name + " cannot be read (" +
                  Status(status) + ")";
        return false;
      }
      check.Entry(entry_record, key, company);
    }
  } catch (const Disagreed& disagreement) {
    problem = index_name + " does not match " + table_name + ":|" + disagreement.finding;
    return false;
  }
  if (status != dbase::status::kNotFound && status != dbase::status::kEndOfIndex) {
    problem = index_name + " cannot be read to its end (" + Status(status) + ")";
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
  if (check.merge_takes) return true;
  problem = check.first_fault;
  return false;
}

}  // namespace jb::merge
