#include "merge/report/merge_report.h"

#include <cstring>
#include <string_view>

#include "merge/report/csv.h"
#include "merge/report/report_words.h"

namespace jb::report {
namespace {

using merge::EntryFate;

// A row at its longest: every field of the layout twice, as the widest UTF-8 it can be,
// quoted, the field names and the rest besides.
constexpr size_t kLongestRow = 4096;
static_assert(2 * MostForCp437(330) + 512 < kLongestRow);

std::string_view FateWords(EntryFate fate) {
  switch (fate) {
    case EntryFate::Yours:
      return "yours";
    case EntryFate::RepeatedInYours:
      return "\"repeated in yours, kept once\"";
    case EntryFate::Added:
      return "added from the release";
    case EntryFate::InBoth:
      return "\"in both, yours kept\"";
    case EntryFate::RepeatedInRelease:
      return "repeated in the release";
  }
  return "";
}

char* Append(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

std::string Header() {
  std::string header = "company,what became of it,record in its table,record in the new table,"
                       "fields that differ";
  for (size_t f = 1; f < FieldComparison::kFields; ++f) {
    const std::string name = company::kLayout[f].name;
    header += ",release's " + name + ",your " + name;
  }
  return header + "\r\n";
}

}  // namespace

void MergeReport::Begin(merge::MergeContext& m, uint32_t permissions) {
  m_ = &m;
  if (const int error = file_.Open(permissions); error != 0) {
    m.report.summary = ReportNotCreatedSummary(shown_, error);
    merge::EndRun(m, merge::Outcome::DatabaseError, ReportNotCreatedBox(error));
  }
  const std::string header = Header();
  char* out = file_.Room(header.size());
  if (out == nullptr) NotWritten(file_.Error());
  file_.Took(Append(out, header));
}

void MergeReport::Entry(EntryFate fate, int16_t source_table, const std::string& source_record,
                        const std::string& company, double source_number, int16_t new_table,
                        double new_number) {
  char* out = file_.Room(kLongestRow);
  if (out == nullptr) [[unlikely]] {
    NotWritten(file_.Error());
  }
  out = Separator(Cp437Field(out, company.data(), company.size()));
  out = Separator(Append(out, FateWords(fate)));
  out = Separator(NumberField(out, source_number));
  out = NumberField(out, new_number);
  if (fate == EntryFate::InBoth) {
    Compare(out, source_table, source_record, new_table, new_number);
  } else {
    std::memset(out, ',', 2 * FieldComparison::kFields - 1);
    out += 2 * FieldComparison::kFields - 1;
  }
  file_.Took(EndRow(out));
}

void MergeReport::Compare(char*& out, int16_t source_table, const std::string& source_record,
                          int16_t new_table, double new_number) {
  int16_t status = 0;
  m_->db.GetREC(new_table, status, new_number, new_record_);
  if (status != 0) merge::EndOnDbError(*m_, status, "Reading record of KVARDB.NEW");
  if (!fields_.Planned()) {
    const char* missing = "";
    status = fields_.Plan(m_->db, source_table, source_record, new_table, new_record_, missing);
    if (status != 0) merge::EndOnDbError(*m_, status, std::string("GetFLD (") + missing + ")");
  }
  const uint32_t differing = fields_.Differing(source_record, new_record_);
  if (differing != 0) ++disagreements_;
  *out++ = ',';
  bool first = true;
  for (size_t f = 1; f < FieldComparison::kFields; ++f) {
    if ((differing & (uint32_t{1} << f)) == 0) continue;
    if (!first) *out++ = ' ';
    first = false;
    out = Append(out, company::kLayout[f].name);
  }
  for (size_t f = 1; f < FieldComparison::kFields; ++f) {
    *out++ = ',';
    if ((differing & (uint32_t{1} << f)) == 0) {
      *out++ = ',';
      continue;
    }
    const std::string_view release = fields_.SourceValue(f, source_record);
    const std::string_view yours = fields_.NewValue(f, new_record_);
    out = Separator(Cp437Field(out, release.data(), release.size()));
    out = Cp437Field(out, yours.data(), yours.size());
  }
}

void MergeReport::Complete(merge::MergeContext& m) {
  if (const int error = file_.Complete(); error != 0) NotWritten(error);
  m.report.report_written = ReportWrittenLine(shown_, disagreements_, m.report.supplied.present);
}

void MergeReport::NotWritten(int error) {
  const bool removed = file_.RemoveIncomplete();
  m_->report.summary = ReportNotWrittenSummary(shown_, error, removed);
  merge::EndRun(*m_, merge::Outcome::DatabaseError, ReportNotWrittenBox(error));
}

}  // namespace jb::report
