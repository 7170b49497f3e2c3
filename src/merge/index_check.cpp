#include "merge/index_check.h"

#include <bit>

#include "merge/exchange.h"
#include "merge/outcome.h"
#include "merge/record_transfer.h"
#include "merge/run_summary.h"
#include "pc/dos/dos_name.h"
#include "screen/console/number_text.h"

namespace jb::merge {
namespace {

// An expression that is the field itself, as dBASE reads it: any case, blanks around.
bool IsCompanyField(const std::string& expression) {
  const size_t first = expression.find_first_not_of(' ');
  if (first == std::string::npos) return false;
  const size_t last = expression.find_last_not_of(' ');
  return pc::AsciiUpper(expression.substr(first, last - first + 1)) == "COMPANY";
}

// A count or a record number as a message shows it: a blank, then the digits.
std::string Number(uint32_t n) {
  return console::NumberText(static_cast<double>(n));
}

// A key or a company as a message shows it: without the blanks that fill it.
std::string Shown(const std::string& text) {
  const size_t last = text.find_last_not_of(' ');
  return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

}  // namespace

IndexCheck::IndexCheck(MergeContext& m, const std::string& table_name,
                       const std::string& index_name, double records, const std::string& expression,
                       int16_t unique, int16_t numeric, OnDisagreement on_disagreement)
    : m_(m),
      table_name_(table_name),
      index_name_(index_name),
      records_(static_cast<uint32_t>(records)),
      on_disagreement_(on_disagreement),
      unique_(unique != 0),
      keys_are_company_(numeric == 0 && IsCompanyField(expression)),
      named_((static_cast<size_t>(records_) + 63) / 64, 0) {}

uint32_t IndexCheck::Unnamed(uint32_t after) const {
  for (uint32_t n = after + 1; n <= records_;) {
    const uint64_t free = ~named_[(n - 1) / 64] >> ((n - 1) % 64);
    if (free != 0) {
      n += static_cast<uint32_t>(std::countr_zero(free));
      return n <= records_ ? n : 0;
    }
    n += 64 - (n - 1) % 64;
  }
  return 0;
}

void IndexCheck::Finish(int16_t table, int16_t index, std::string& buffer, std::string& company,
                        int16_t& company_field) {
  if (entries_ == records_) return;
  // The keys of an index on another expression are not known here: that some of its
  // records are left out is what a unique index does.
  if (unique_ && !keys_are_company_) return;
  for (uint32_t n = Unnamed(0); n != 0; n = Unnamed(n)) {
    int16_t status = 0;
    m_.db.GetREC(table, status, n, buffer);
    if (status != 0) EndOnDbError(m_, status, "Reading record");
    ReadField(m_, table, buffer, "COMPANY", company, company_field);
    if (!unique_) NamedByNone(n, company);
    std::string key = company;
    double found = 0;
    m_.db.SeekNDX(index, status, key, found, 0);
    if (status != 0) NamedByNone(n, company);
  }
}

void IndexCheck::TwoEntries(uint32_t record, const std::string& company) {
  Mismatch("Two entries name record" + Number(record) + " (" + Shown(company) + ")");
}

void IndexCheck::KeyIsNotCompany(uint32_t record, const std::string& key,
                                 const std::string& company) {
  Mismatch("The entry for record" + Number(record) + " has the key " + Shown(key) +
           "|while the record's COMPANY is " + Shown(company));
}

void IndexCheck::NamedByNone(uint32_t record, const std::string& company) {
  Mismatch("No entry names record" + Number(record) + " (" + Shown(company) + ");|" +
           Number(records_ - entries_).substr(1) + " of the" + Number(records_) +
           " records have no entry");
}

void IndexCheck::Mismatch(const std::string& finding) {
  if (on_disagreement_ == OnDisagreement::Throw) throw Disagreement{finding};
  m_.report.summary =
      Wrapped("joinbase: stopped: the index " + index_name_ + " does not match its table " +
              table_name_ + ": " + SummaryText(finding) +
              ". Merging it would have left companies out.") +
      Wrapped("Your database was not changed. Have " + index_name_ +
              " rebuilt by the program that keeps the database, then run joinbase again. " +
              kNewTable + " and " + kNewIndex + " may be incomplete; the next run removes them.");
  EndRun(m_, Outcome::DatabaseError,
         "Index " + index_name_ + " does not match " + table_name_ + "||" + finding);
}

}  // namespace jb::merge
