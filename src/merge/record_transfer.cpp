#include "merge/record_transfer.h"

#include <vector>

#include "company/layout.h"
#include "dbase/status.h"
#include "merge/index_check.h"
#include "screen/console/number_text.h"
#include "screen/message_box.h"

namespace jb::merge {
namespace {

// Sorts the entries whose company the new index has already. The records of the passes
// before this one are the user's: one met for the first time is a company the user has;
// met again, or a record of this pass, it repeats a company listed before in this table.
class CompaniesPresent {
 public:
  explicit CompaniesPresent(double earlier)
      : earlier_(earlier), met_((static_cast<size_t>(earlier) + 63) / 64, 0) {}

  void Found(double record, RunReport::Pass& pass) {
    if (record <= earlier_) {
      const auto n = static_cast<size_t>(record) - 1;
      uint64_t& word = met_[n / 64];
      const uint64_t bit = uint64_t{1} << (n % 64);
      if ((word & bit) == 0) {
        word |= bit;
        ++pass.present;
        return;
      }
    }
    ++pass.repeated;
  }

 private:
  double earlier_;
  std::vector<uint64_t> met_;  // a bit for each record of the passes before
};

}  // namespace

// Out of line: the wrappers run fifty times a record, the reports once.
[[gnu::noinline, gnu::cold]] void FieldNotRead(MergeContext& m, int16_t status,
                                               const std::string& field_name) {
  EndOnDbError(m, status, "GetFLD (" + field_name + ")");
}

[[gnu::noinline, gnu::cold]] void FieldNotStored(MergeContext& m, int16_t status,
                                                 const std::string& field_name,
                                                 const std::string& work) {
  EndOnDbError(m, status, "PutFLD (" + field_name + ") (" + work + ")");
}

void TransferRecords(MergeContext& m, const std::string& source_table,
                     const std::string& source_index, int16_t new_table, int16_t new_index,
                     int16_t new_record_length) {
  int16_t table = 0, index = 0, status = 0, type = 0, reply = 0;
  m.report.pass = {};
  m.db.OpenDBF(table, status, source_table, type, 0);
  if (status != 0) {
    // Only a table that is not there at all is the first installation; one that is there
    // but cannot be opened must not be passed over as if it were empty.
    if (status != dbase::status::kFileNotFound) {
      EndOnDbError(m, status, "Opening database " + source_table);
    }
    screen::ShowMessage(m.con, "File not found: " + source_table + ", continuing", -2, reply);
    return;
  }
  m.report.pass.found = true;
  int16_t memo = 0, fields = 0, record_length = 0;
  double record_count = 0, earlier = 0;
  std::string date;
  // The records the new table has so far came from the passes before this one.
  m.db.StatDBF(new_table, status, type, memo, earlier, fields, record_length, date);
  if (status != 0) EndOnDbError(m, status, "Getting new DB status");
  m.db.StatDBF(table, status, type, memo, record_count, fields, record_length, date);
  if (status != 0) EndOnDbError(m, status, "Getting database status for " + source_table);
  if (DiagnosticMode(m.command_line)) {
    screen::ShowMessage(m.con,
                        "Opened database " + source_table +
                            ", rlen=" + console::NumberText(record_length) +
                            ", nrec=" + console::NumberText(record_count),
                        -2, reply);
  }
  int16_t unique = 0, key_length = 0, numeric = 0;
  std::string expression;
  m.db.OpenNDX(index, status, source_index, type, unique, expression, key_length, numeric, 0);
  // Without its index the table's companies would silently be left out of the merge.
  if (status != 0) EndOnDbError(m, status, "Opening index " + source_index);
  if (DiagnosticMode(m.command_line)) {
    screen::ShowMessage(m.con, "Opened index " + source_index, -1, reply);
  }
  screen::ShowMessage(m.con, "Adding records from " + source_table, 0, reply);
  m.progress.ShowProgress(0.0f);
  double entry_record = 0, new_record = 0, found = 0;
  std::string entry_key, source_record, seek_key, new_record_buffer;
  std::array<std::string, company::kLayout.size()> values;
  std::array<std::string, company::kLayout.size()> names;
  for (size_t f = 0; f < company::kLayout.size(); ++f) names[f] = company::kLayout[f].name;
  std::array<std::string, company::kLayout.size()> work;  // one per field: its width stays put
  std::array<int16_t, company::kLayout.size()> source_fields{},
      new_fields{};  // numbers, 0 until found
  SourceFindings findings(m, source_table, source_index);
  IndexCheck check(m.db, findings, record_count, expression, key_length, unique, numeric);
  CompaniesPresent present(earlier);
  // The records are read in index order: the engine may fetch them ahead, in file order.
  m.db.FollowNDX(table, status, index);
  m.db.SeekNDX(index, status, entry_key, entry_record, -2);
  while (status == 0) {
    const double record_number = entry_record;
    m.db.GetREC(table, status, record_number, source_record);
    if (status != 0) EndOnDbError(m, status, "Reading record");
    ++m.report.pass.entries;
    ReadField(m, table, source_record, names[0], values[0], source_fields[0]);
    check.Entry(record_number, entry_key, values[0]);
    seek_key = values[0];
    m.db.SeekNDX(new_index, status, seek_key, found, 0);
    if (status == 0) {
      present.Found(found, m.report.pass);
    } else {
      for (size_t f = 1; f < company::kLayout.size(); ++f) {
        ReadField(m, table, source_record, names[f], values[f], source_fields[f]);
      }
      new_record_buffer.assign(static_cast<size_t>(new_record_length), ' ');
      for (size_t f = 0; f < company::kLayout.size(); ++f) {
        WriteField(m, new_table, new_record_buffer, names[f], values[f], work[f], new_fields[f]);
      }
      new_record = 0;
      m.db.AddREC(new_table, status, new_record, new_record_buffer);
      if (status != 0) EndOnDbError(m, status, "Adding item");
      m.db.AddNDX(new_index, status, values[0], new_record);
      if (status != 0) EndOnDbError(m, status, "Adding index key");
      ++m.report.pass.added;
    }
    m.con.MoveCursor(15, 20);
    m.con.WriteText("MENU ID: ");
    m.con.WriteText(entry_key);
    m.con.MoveCursor(16, 20);
    m.con.WriteText("Record:  ");
    m.con.WriteNumber(new_record);
    m.progress.ShowProgress(static_cast<float>(m.report.pass.entries / record_count));
    m.db.SeekNDX(index, status, entry_key, entry_record, 1);
    check.Expect(entry_record);
  }
  // Anything but the index's normal end is a damaged or unreadable index.
  if (status != dbase::status::kNotFound && status != dbase::status::kEndOfIndex) {
    EndOnDbError(m, status, "Reading index " + source_index);
  }
  check.Finish(table, index, source_record, values[0], source_fields[0],
               [&](const std::string& company) {
                 seek_key = company;
                 m.db.SeekNDX(new_index, status, seek_key, found, 0);
                 if (status != 0) return false;
                 present.Found(found, m.report.pass);
                 return true;
               });
  m.db.CloseDBF(table, status, 1);
  m.db.CloseNDX(index, status);
}

}  // namespace jb::merge
