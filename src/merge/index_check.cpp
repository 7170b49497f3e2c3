#include "merge/index_check.h"

#include <bit>
#include <tuple>

#include "merge/exchange.h"
#include "merge/outcome.h"
#include "merge/run_summary.h"
#include "screen/console/number_text.h"
#include "screen/message_box.h"

namespace jb::merge {
namespace {

// A count or a record number as a message shows it: a blank, then the digits.
std::string Number(double n) {
  return console::NumberText(n);
}

}  // namespace

std::string IndexCheck::Record(uint32_t record, const std::string& company) {
  return "record" + Number(record) + " (" + VisibleText(company) + ")";
}

std::string VisibleText(const std::string& text) {
  const size_t end = text.find_last_not_of(' ') + 1;  // 0 when all blanks
  std::string shown;
  for (size_t i = 0; i < end;) {
    const char c = text[i];
    if (c != '\0' && c != '\xFF') {
      if (c == '\\' || c == '{') shown += '\\';
      shown += c;
      ++i;
      continue;
    }
    size_t run = 1;
    while (i + run < end && text[i + run] == c) ++run;
    shown += c == '\0' ? "\\0" : "\\xFF";
    if (run > 1) shown += "{" + std::to_string(run) + "}";
    i += run;
  }
  return shown;
}

IndexCheck::IndexCheck(dbase::Engine& db, Findings& findings, double records,
                       const std::string& expression, int16_t key_length, int16_t unique,
                       int16_t numeric)
    : db_(db),
      findings_(findings),
      records_(static_cast<uint32_t>(records)),
      unique_(unique != 0),
      key_length_(static_cast<size_t>(key_length > 0 ? key_length : 0)),
      key_(numeric == 0 ? CompanyKey::Of(expression) : std::nullopt),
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

// The record and its COMPANY; false, once the findings are told, when they cannot be read.
bool IndexCheck::ReadCompany(int16_t table, double record, std::string& buffer,
                             std::string& company, int16_t& company_field) {
  int16_t status = 0;
  db_.GetREC(table, status, record, buffer);
  if (status != 0) {
    findings_.Unreadable(status, "Reading record");
    return false;
  }
  db_.GetFLD(table, status, company_field, "COMPANY", company, buffer);
  if (status != 0) {
    findings_.Unreadable(status, "GetFLD (COMPANY)");
    return false;
  }
  return true;
}

void IndexCheck::Finish(
    int16_t table, int16_t index, std::string& buffer, std::string& company, int16_t& company_field,
    const std::function<bool(const std::string& company, double record)>& in_new_pair) {
  if (entries_ == records_) return;
  for (uint32_t n = Unnamed(0); n != 0; n = Unnamed(n)) {
    if (!ReadCompany(table, n, buffer, company, company_field)) return;
    // Its company comes from another record: nothing is lost.
    if (in_new_pair(company, n)) continue;
    // Deleted and left out: nothing the user keeps.
    if (!buffer.empty() && buffer[0] == '*') {
      findings_.DeletedUnnamed(Record(n, company));
      continue;
    }
    if (unique_ && key_ && !key_->IsCompany()) {
      const std::optional<bool> later =
          LaterDuplicate(table, index, company, buffer, company_field);
      if (!later) return;
      if (*later) {
        findings_.Repeated();
        continue;
      }
    }
    // The keys of a unique index on another expression are not known here: leaving
    // records out may be what it does.
    if (unique_ && !key_) {
      findings_.LeftOut(Record(n, company));
      continue;
    }
    findings_.NamedByNone(Record(n, company), records_ - entries_, records_);
  }
}

// Whether an entry has the key this record would have, and still names a record that
// gives it (a key out of date would stand for a company that went elsewhere); nothing
// when that record cannot be read.
std::optional<bool> IndexCheck::LaterDuplicate(int16_t table, int16_t index,
                                               const std::string& company, std::string& buffer,
                                               int16_t& company_field) {
  if (key_length_ == 0) return false;
  std::string key;
  key_->Compute(company, key_length_, key);
  double found = 0;
  int16_t status = 0;
  db_.SeekNDX(index, status, key, found, 0);
  if (status != 0) return false;
  std::string other;
  if (!ReadCompany(table, found, buffer, other, company_field)) return std::nullopt;
  return IsKeyOf(key, other);
}

void IndexCheck::KeyOutOfDate(uint32_t record, const std::string& key, const std::string& company) {
  std::string record_gives = "the record's COMPANY is " + VisibleText(company);
  if (!key_->IsCompany()) {
    // UPPER(COMPANY) and the like: the key the record gives may look like neither.
    key_->Compute(company, key.size(), computed_);
    record_gives = "the record gives the key " + VisibleText(computed_) + " (its COMPANY is " +
                   VisibleText(company) + ")";
  }
  findings_.KeyOutOfDate("The entry for record" + Number(record) + " has the key " +
                         VisibleText(key) + "|while " + record_gives);
}

void SourceFindings::NamedByNone(const std::string& record, uint32_t without_entry,
                                 uint32_t records) {
  const std::string finding = "No entry names " + record + ";|" + Number(without_entry).substr(1) +
                              " of the" + Number(records) +
                              (without_entry == 1 ? " records has" : " records have") + " no entry";
  m_.report.summary = IndexDisagreementSummary(index_name_, table_name_, finding,
                                               "Merging it would have left companies out.");
  EndRun(m_, Outcome::DatabaseError,
         "Index " + index_name_ + " does not match " + table_name_ + "||" + finding);
}

void SourceFindings::KeyOutOfDate(const std::string& finding) {
  if (pass_.stale++ == 0) pass_.first_stale = finding;
}

void SourceFindings::NamedAgain(const std::string& finding) {
  if (pass_.named_again++ == 0) pass_.first_named_again = finding;
}

void SourceFindings::DeletedUnnamed(const std::string& record) {
  if (pass_.deleted_unnamed++ == 0) pass_.first_deleted_unnamed = record;
}

void SourceFindings::LeftOut(const std::string& record) {
  if (pass_.left_out++ == 0) pass_.first_left_out = record;
}

void SourceFindings::Unreadable(int16_t status, const std::string& operation) {
  EndOnDbError(m_, status, operation);
}

void ShowRecordsLeftOut(MergeContext& m) {
  std::string text;
  for (const auto& [pass, table, index] :
       {std::tuple{&m.report.user, kUserTable, kUserIndex},
        std::tuple{&m.report.supplied, kSuppliedTable, kSuppliedIndex}}) {
    if (pass->left_out == 0) continue;
    const bool one = pass->left_out == 1;
    if (!text.empty()) text += "||";
    text += Number(pass->left_out).substr(1) + (one ? " record of " : " records of ") + table +
            (one ? " is" : " are") + " not in its index " + index +
            "|and will not be in the new database|" + (one ? "It is " : "The first is ") +
            pass->first_left_out;
  }
  if (text.empty()) return;
  int16_t reply = 0;
  const float done = m.progress.ProgressDone;
  // Answered on the command line, the question waits for no one: nor does this box.
  screen::ShowMessage(m.con, text, m.answer == Answer::Asked ? 1 : -3, reply);
  // The question then stands over the bar as it would without this box.
  m.progress.ShowProgress(0.0f);
  if (done != 0.0f) m.progress.ShowProgress(done);
}

}  // namespace jb::merge
