/*
 * Carries each entry of a merge from the merge's thread to the one that writes the report. Begin
 * opens the file and writes the header, Entry packs the raw bytes of one entry into a buffer, and
 * MakeRows later turns those bytes into CSV on the other side. Complete waits for the rows before
 * it closes the file. A failure at any of these steps ends the run.
 */
#include "merge/report/merge_report.h"

#include <cstring>

#include "merge/report/merge_rows.h"
#include "merge/report/report_words.h"

namespace jb::report {

using merge::EntryFate;

void MergeReport::Begin(merge::MergeContext& m, uint32_t permissions) {
  m_ = &m;
  if (const int error = file_.Open(permissions); error != 0) {
    m.report.summary = ReportNotCreatedSummary(shown_, error);
    merge::EndRun(m, merge::Outcome::DatabaseError, ReportNotCreatedBox(error));
  }
  const std::string header = RowsHeader();
  // The header goes straight to the file, before rows_ exists, so no row can come ahead of it.
  if (const int error = file_.Write(header.data(), header.size()); error != 0) NotWritten(error);
  rows_.emplace([this](const char* begin, const char* end, std::vector<char>& made,
                       double& counted) { return MakeRows(fields_, begin, end, made, counted); },
                [this](const char* bytes, size_t size) { return file_.Write(bytes, size); });
}

void MergeReport::Entry(EntryFate fate, int16_t source_table, const std::string& source_record,
                        const std::string& company, double source_number, int16_t new_table,
                        double new_number) {
  // The three sizes tell MakeRows where each part ends. The record sizes stay 0 unless the company
  // is in both, and each size has to fit 16 bits.
  RowHead head{static_cast<uint32_t>(source_number),
               static_cast<uint32_t>(new_number),
               static_cast<uint16_t>(company.size()),
               0,
               0,
               fate};
  if (fate == EntryFate::InBoth) {
    int16_t status = 0;
    m_->db.GetREC(new_table, status, new_number, new_record_);
    if (status != 0) merge::EndOnDbError(*m_, status, "Reading record of KVARDB.NEW");
    // Planned at the first company in both, when a record of each table is at hand. MakeRows reads
    // fields_ only for such rows, so this must be done before the first one is handed over, and
    // fields_ must not change afterwards.
    if (!fields_.Planned()) {
      const char* missing = "";
      status = fields_.Plan(m_->db, source_table, source_record, new_table, new_record_, missing);
      if (status != 0) merge::EndOnDbError(*m_, status, std::string("GetFLD (") + missing + ")");
    }
    head.record_size = static_cast<uint16_t>(source_record.size());
    head.new_record_size = static_cast<uint16_t>(new_record_.size());
  }
  char* out = rows_->Room(kLongestCopy);
  if (out == nullptr) [[unlikely]] {
    NotWritten(rows_->Error());
  }
  // The parts lie end to end without padding, in the order MakeRows reads them: head, company,
  // source record, new record.
  std::memcpy(out, &head, sizeof head);
  out += sizeof head;
  std::memcpy(out, company.data(), head.company_size);
  out += head.company_size;
  if (fate == EntryFate::InBoth) {
    std::memcpy(out, source_record.data(), head.record_size);
    out += head.record_size;
    std::memcpy(out, new_record_.data(), head.new_record_size);
    out += head.new_record_size;
  }
  rows_->Took(out);
}

void MergeReport::Complete(merge::MergeContext& m) {
  double disagreements = 0;
  // The rows still waiting must be written before the file is completed, and disagreements is
  // counted as they are made.
  int error = rows_->Finish(disagreements);
  if (error == 0) error = file_.Complete();
  if (error != 0) NotWritten(error);
  m.report.report_written = ReportWrittenLine(shown_, disagreements, m.report.supplied.present);
}

void MergeReport::NotWritten(int error) {
  // The rows beside stop before the file goes.
  rows_.reset();
  const bool removed = file_.RemoveIncomplete();
  m_->report.summary = ReportNotWrittenSummary(shown_, error, removed);
  merge::EndRun(*m_, merge::Outcome::DatabaseError, ReportNotWrittenBox(error));
}

}  // namespace jb::report
