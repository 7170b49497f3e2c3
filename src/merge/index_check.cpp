#include "merge/index_check.h"

#include <bit>
#include <tuple>

#include "merge/exchange.h"
#include "merge/outcome.h"
#include "merge/record_transfer.h"
#include "merge/run_summary.h"
#include "screen/console/number_text.h"
#include "screen/message_box.h"

namespace jb::merge {
namespace {

// A count or a record number as a message shows it: a blank, then the digits.
std::string Number(double n) {
  return console::NumberText(n);
}

std::string Record(uint32_t record, const std::string& company) {
  return "record" + Number(record) + " (" + VisibleText(company) + ")";
}

}  // namespace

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

IndexCheck::IndexCheck(MergeContext& m, const std::string& table_name,
                       const std::string& index_name, double records, const std::string& expression,
                       int16_t key_length, int16_t unique, int16_t numeric,
                       OnDisagreement on_disagreement)
    : m_(m),
      table_name_(table_name),
      index_name_(index_name),
      records_(static_cast<uint32_t>(records)),
      on_disagreement_(on_disagreement),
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

void IndexCheck::Finish(int16_t table, int16_t index, std::string& buffer, std::string& company,
                        int16_t& company_field,
                        const std::function<bool(const std::string& company)>& in_new_pair) {
  if (entries_ == records_) return;
  for (uint32_t n = Unnamed(0); n != 0; n = Unnamed(n)) {
    int16_t status = 0;
    m_.db.GetREC(table, status, n, buffer);
    if (status != 0) EndOnDbError(m_, status, "Reading record");
    ReadField(m_, table, buffer, "COMPANY", company, company_field);
    // Its company comes from another record: nothing is lost.
    if (in_new_pair(company)) continue;
    if (unique_ && key_ && !key_->IsCompany() &&
        LaterDuplicate(table, index, company, buffer, company_field)) {
      ++m_.report.pass.repeated;
      continue;
    }
    // The keys of a unique index on another expression are not known here: leaving
    // records out may be what it does, and the user is told before the question.
    if (unique_ && !key_) {
      LeftOut(n, company);
      continue;
    }
    NamedByNone(n, company);
  }
}

// Whether an entry has the key this record would have, and still names a record that
// gives it (a key out of date would stand for a company that went elsewhere).
bool IndexCheck::LaterDuplicate(int16_t table, int16_t index, const std::string& company,
                                std::string& buffer, int16_t& company_field) {
  if (key_length_ == 0) return false;
  std::string key;
  key_->Compute(company, key_length_, key);
  double found = 0;
  int16_t status = 0;
  m_.db.SeekNDX(index, status, key, found, 0);
  if (status != 0) return false;
  m_.db.GetREC(table, status, found, buffer);
  if (status != 0) EndOnDbError(m_, status, "Reading record");
  std::string other;
  ReadField(m_, table, buffer, "COMPANY", other, company_field);
  return IsKeyOf(key, other);
}

void IndexCheck::KeyOutOfDate(uint32_t record, const std::string& key, const std::string& company) {
  const std::string finding = "The entry for record" + Number(record) + " has the key " +
                              VisibleText(key) + "|while the record's COMPANY is " +
                              VisibleText(company);
  if (on_disagreement_ == OnDisagreement::Throw) throw Disagreement{finding};
  if (m_.report.pass.stale++ == 0) m_.report.pass.first_stale = finding;
}

void IndexCheck::LeftOut(uint32_t record, const std::string& company) {
  if (m_.report.pass.left_out++ == 0) m_.report.pass.first_left_out = Record(record, company);
}

void IndexCheck::TwoEntries(uint32_t record, const std::string& company) {
  Mismatch("Two entries name " + Record(record, company),
           "An index that names a record twice is damaged: merging it could leave companies"
           " out.");
}

void IndexCheck::NamedByNone(uint32_t record, const std::string& company) {
  Mismatch("No entry names " + Record(record, company) + ";|" +
               Number(records_ - entries_).substr(1) + " of the" + Number(records_) +
               " records have no entry",
           "Merging it would have left companies out.");
}

void IndexCheck::Mismatch(const std::string& finding, const std::string& consequence) {
  if (on_disagreement_ == OnDisagreement::Throw) throw Disagreement{finding};
  m_.report.summary =
      SummaryLine("stopped: the index " + index_name_ + " does not match its table " + table_name_ +
                  ": " + SummaryText(finding) + ". " + consequence) +
      SummaryLine("your database was not changed. Have " + index_name_ +
                  " rebuilt by the program that keeps the database, then run joinbase again. " +
                  kNewTable + " and " + kNewIndex +
                  " may be incomplete; the next run removes them.");
  EndRun(m_, Outcome::DatabaseError,
         "Index " + index_name_ + " does not match " + table_name_ + "||" + finding);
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
