/*
 * Builds the empty pair that the transfers fill, leaving both handles in the caller's variables.
 * The order is fixed: fields are defined on the open table, BuildDBF writes the header from them,
 * and only then can StatDBF give the record length. A status tested here and found nonzero goes to
 * EndOnDbError, which does not return.
 */
#include "merge/new_database.h"

#include "company/layout.h"
#include "screen/console/number_text.h"
#include "screen/message_box.h"

namespace jb::merge {

void CreateNewDatabase(MergeContext& m, const std::string& table_name,
                       const std::string& index_name, int16_t& table, int16_t& record_length,
                       int16_t& index) {
  int16_t status = 0, reply = 0;
  if (m.file_routines.FileExists(table_name) != 0) m.file_routines.DeleteFile(table_name);
  int16_t type = 3;
  m.db.OpenDBF(table, status, table_name, type, 1);
  if (status != 0) EndOnDbError(m, status, "Creating database (OpenDBF)");
  int16_t number = 0;
  for (const company::LayoutField& field : company::kLayout) {
    // Numbers start at 1 and follow the order of kLayout; NewPairIsWhole expects field f of the
    // layout at number f + 1.
    m.db.DefineFLD(table, status, ++number, field.name, "C", field.width, 0);
  }
  // The header is the first write: a full disk shows here, and would otherwise be taken
  // for the table not being built.
  m.db.BuildDBF(table, status);
  if (status != 0) EndOnDbError(m, status, "Writing new DB header (BuildDBF)");
  int16_t memo = 0, fields = 0, length = 0;
  double count = 0;
  std::string date;
  m.db.StatDBF(table, status, type, memo, count, fields, length, date);
  if (status != 0) EndOnDbError(m, status, "Getting new DB status");
  record_length = length;
  if (DiagnosticMode(m.command_line)) {
    screen::ShowMessage(
        m.con, "Created database " + table_name + ", reclen=" + console::NumberText(record_length),
        -2, reply);
  }
  if (m.file_routines.FileExists(index_name) != 0) m.file_routines.DeleteFile(index_name);
  // StatDBF was given this variable too, so it is set again before OpenNDX.
  type = 3;
  // NewPairIsWhole tests for these same properties, so a change to uniqueness, key length or
  // expression must be made there as well.
  int16_t unique = 1, key_length = company::kCompanyWidth, numeric = 0;
  std::string expression = "COMPANY";
  m.db.OpenNDX(index, status, index_name, type, unique, expression, key_length, numeric, 2);
  if (status != 0) EndOnDbError(m, status, "Creating new DB index");
  if (DiagnosticMode(m.command_line)) {
    screen::ShowMessage(m.con, "Created new index " + index_name, -2, reply);
  }
}

}  // namespace jb::merge
