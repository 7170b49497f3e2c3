#include "merge/record_transfer.h"

#include <vector>

#include "company/layout.h"
#include "dbase/status.h"
#include "merge/exchange.h"
#include "merge/field_copy.h"
#include "merge/index_check.h"
#include "merge/source_walk.h"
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

  // True for a company the user has, met for the first time.
  bool Found(double record, RunReport::Pass& pass) {
    if (record <= earlier_) {
      const auto n = static_cast<size_t>(record) - 1;
      uint64_t& word = met_[n / 64];
      const uint64_t bit = uint64_t{1} << (n % 64);
      if ((word & bit) == 0) {
        word |= bit;
        ++pass.present;
        return true;
      }
    }
    ++pass.repeated;
    return false;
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

RunReport::Pass TransferRecords(MergeContext& m, const std::string& source_table,
                                const std::string& source_index, int16_t new_table,
                                int16_t new_index, int16_t new_record_length) {
  RunReport::Pass pass;
  int16_t status = 0, reply = 0;
  SourceWalk source(m.db, source_table, source_index);
  if (const int16_t opened = source.OpenTable(); opened != 0) {
    // Only a table that is not there at all is the first installation; one that is there
    // but cannot be opened must not be passed over as if it were empty.
    if (opened != dbase::status::kFileNotFound) {
      EndOnDbError(m, opened, "Opening database " + source_table);
    }
    screen::ShowMessage(m.con, "File not found: " + source_table + ", continuing", -2, reply);
    return pass;
  }
  pass.found = true;
  int16_t type = 0, memo = 0, fields = 0, record_length = 0;
  double earlier = 0;
  std::string date;
  // The records the new table has so far came from the passes before this one.
  m.db.StatDBF(new_table, status, type, memo, earlier, fields, record_length, date);
  if (status != 0) EndOnDbError(m, status, "Getting new DB status");
  if (const int16_t stat = source.StatTable(); stat != 0) {
    EndOnDbError(m, stat, "Getting database status for " + source_table);
  }
  const double record_count = source.Records();
  if (DiagnosticMode(m.command_line)) {
    screen::ShowMessage(m.con,
                        "Opened database " + source_table +
                            ", rlen=" + console::NumberText(source.RecordLength()) +
                            ", nrec=" + console::NumberText(record_count),
                        -2, reply);
  }
  // Without its index the table's companies would silently be left out of the merge.
  if (const int16_t opened = source.OpenIndex(); opened != 0) {
    EndOnDbError(m, opened, "Opening index " + source_index);
  }
  if (DiagnosticMode(m.command_line)) {
    screen::ShowMessage(m.con, "Opened index " + source_index, -1, reply);
  }
  screen::ShowMessage(m.con, "Adding records from " + source_table, 0, reply);
  m.progress.ShowProgress(0.0f);
  double new_record = 0, found = 0;
  std::string seek_key, new_record_buffer;
  std::array<std::string, company::kLayout.size()> values;  // COMPANY is the walk's
  std::array<std::string, company::kLayout.size()> names;
  for (size_t f = 0; f < company::kLayout.size(); ++f) names[f] = company::kLayout[f].name;
  std::array<std::string, company::kLayout.size()> work;  // one per field: its width stays put
  // Their numbers, 0 until found.
  std::array<int16_t, company::kLayout.size()> source_fields{}, new_fields{};
  FieldCopy field_copy;  // once the first record found the fields
  SourceFindings findings(m, pass, source_table, source_index);
  CompaniesPresent present(earlier);
  const bool users = source_table == kUserTable;
  // Whether the new index has a key equal to all of the company. The search finds the
  // first key that begins with what it is given: a company narrower than the keys (a
  // source's COMPANY of another width) would be taken for one it begins. Not found, it is
  // added, which fails as a key of that width must.
  const auto in_new_index = [&](const std::string& company) {
    if (company.size() != company::kCompanyWidth) return false;
    seek_key = company;
    m.db.SeekNDX(new_index, status, seek_key, found, 0);
    return status == 0;
  };
  const auto copy = [&] {
    ++pass.entries;
    const std::string& company = source.Company();
    const bool there = in_new_index(company);
    bool first_from_before = false;
    if (there) {
      // A record named again was counted at its first entry, which brought its company.
      if (source.FirstVisit()) first_from_before = present.Found(found, pass);
    } else {
      if (field_copy.Planned()) {
        field_copy.Make(source.Record(), company, new_record_buffer);
      } else {
        // The first record finds the fields by name, and meets a missing one.
        for (size_t f = 1; f < company::kLayout.size(); ++f) {
          ReadField(m, source.Table(), source.Record(), names[f], values[f], source_fields[f]);
        }
        new_record_buffer.assign(static_cast<size_t>(new_record_length), ' ');
        for (size_t f = 0; f < company::kLayout.size(); ++f) {
          WriteField(m, new_table, new_record_buffer, names[f], f == 0 ? company : values[f],
                     work[f], new_fields[f]);
        }
        field_copy.Plan(m.db, source.Table(), source.Record(), source_fields, new_table,
                        new_record_buffer, new_fields);
      }
      new_record = 0;
      m.db.AddREC(new_table, status, new_record, new_record_buffer);
      if (status != 0) EndOnDbError(m, status, "Adding item");
      m.db.AddNDX(new_index, status, company, new_record);
      if (status != 0) EndOnDbError(m, status, "Adding index key");
      ++pass.added;
    }
    if (m.entry_report != nullptr) [[unlikely]] {
      m.entry_report->Entry(FateOf(users, !there, first_from_before), source.Table(),
                            source.Record(), company, source.RecordNumber(), new_table,
                            there ? found : new_record);
    }
    m.con.MoveCursor(15, 20);
    m.con.WriteText("MENU ID: ");
    m.con.WriteText(source.Key());
    m.con.MoveCursor(16, 20);
    m.con.WriteText("Record:  ");
    m.con.WriteNumber(new_record);
    m.progress.ShowProgress(static_cast<float>(pass.entries / record_count));
  };
  const auto unread = [&](int16_t failed, const char* operation) {
    EndOnDbError(m, failed, operation);
  };
  if (!source.Walk(findings, SourceWalk::ReadEach, copy, unread)) {
    EndOnDbError(m, source.Status(), "Reading index " + source_index);
  }
  source.Finish([&](const std::string& company, double record) {
    if (!in_new_index(company)) return false;
    const bool first_from_before = present.Found(found, pass);
    if (m.entry_report != nullptr) {
      m.entry_report->Entry(FateOf(users, false, first_from_before), source.Table(),
                            source.Record(), company, record, new_table, found);
    }
    return true;
  });
  return pass;
}

}  // namespace jb::merge
