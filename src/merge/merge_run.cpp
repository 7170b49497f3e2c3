#include "merge/merge_run.h"

#include <cerrno>
#include <memory>
#include <vector>

#include "merge/new_database.h"
#include "merge/outcome.h"
#include "merge/record_transfer.h"
#include "screen/console/number_text.h"
#include "screen/message_box.h"

namespace jb::merge {
namespace {

const char* const kDanger = "||JOINBASE will not proceed, due to the danger of loss of data";
constexpr int16_t kFileNotFound = 53;

}  // namespace

void MergeRun::Refuse(const std::string& text) {
  screen::ShowMessage(m_.con, text + kDanger, 1, Reply);
  throw RunEnd{Outcome::Refused};
}

Outcome MergeRun::Run() {
  try {
    return Steps();
  } catch (const RunEnd& end) {
    return end.outcome;
  }
}

Outcome MergeRun::Steps() {
  m_.display.InitDisplay();
  if (m_.display.ColorOK != 0) m_.con.SetColors(7, 1);
  // Two runs in one directory would build and rename the same files.
  std::unique_ptr<pc::File> lock;
  if (m_.file_system.LockDirectory("", lock) == EWOULDBLOCK) {
    Refuse("Another JOINBASE is already working in this directory");
  }
  if (m_.files.FileExists("KVARDB.OLD") != 0) Refuse("Backup file already exists (KVARDB.OLD)");
  if (m_.files.FileExists("KVARNDX.OLD") != 0) Refuse("Backup file already exists (KVARNDX.OLD)");
  m_.files.DeleteFile("KVARDB.NEW");
  m_.files.DeleteFile("KVARNDX.NEW");
  CreateNewDatabase(m_, "KVARDB.NEW", "KVARNDX.NEW", NewTable, NewRecordLength, NewIndex);
  TransferRecords(m_, "KVARDB.DAT", "KVARNDX.DAT", NewTable, NewIndex, NewRecordLength);
  TransferRecords(m_, "KVARDB.DEF", "KVARNDX.DEF", NewTable, NewIndex, NewRecordLength);
  // The new pair must be complete and on disk before it may take the user's names.
  int16_t status = 0;
  m_.db.CloseDBF(NewTable, status, 1);
  if (status != 0) EndOnDbError(m_, status, "Closing database KVARDB.NEW");
  m_.db.CloseNDX(NewIndex, status);
  if (status != 0) EndOnDbError(m_, status, "Closing index KVARNDX.NEW");
  screen::ShowMessage(
      m_.con, "About to replace your old database with the new one.||OK to continue?", 2, Reply);
  const bool confirmed = Reply == 1;
  if (confirmed) ExchangeNames();
  m_.con.MoveCursor(24, 1);
  m_.con.WriteText("");
  return confirmed ? Outcome::Merged : Outcome::Declined;
}

// The four renames in their order. The first two may find nothing to rename (the first
// installation); any other failure puts back what was renamed, so a table never stands
// beside an index that is not its own.
void MergeRun::ExchangeNames() {
  struct Rename {
    const char* from;
    const char* to;
  };
  static constexpr Rename kRenames[] = {{"KVARDB.DAT", "KVARDB.OLD"},
                                        {"KVARNDX.DAT", "KVARNDX.OLD"},
                                        {"KVARDB.NEW", "KVARDB.DAT"},
                                        {"KVARNDX.NEW", "KVARNDX.DAT"}};
  std::vector<Rename> done;
  for (size_t i = 0; i < std::size(kRenames); ++i) {
    const Rename& r = kRenames[i];
    m_.files.RenameFile(r.from, r.to);
    const int16_t error = m_.files.FileError;
    if (error == 0) {
      done.push_back(r);
      continue;
    }
    if (error == kFileNotFound && i < 2) continue;
    bool restored = true;
    for (auto it = done.rbegin(); it != done.rend(); ++it) {
      m_.files.RenameFile(it->to, it->from);
      restored = restored && m_.files.FileError == 0;
    }
    const std::string failure = std::string("Renaming ") + r.from + " to " + r.to +
                                " failed (error" + console::NumberText(error) + ")";
    screen::ShowMessage(m_.con,
                        failure + (restored ? "||Your database was not replaced; it is as it was"
                                            : "||Your database could not be put back as it was:"
                                              "|see KVARDB.OLD, KVARNDX.OLD and the .NEW files"),
                        1, Reply);
    throw RunEnd{Outcome::NotReplaced};
  }
  // Renames reach the disk with their directory: until then a power failure may bring
  // the old names back after the run has said the database was replaced.
  if (m_.file_system.SyncDirectory("") != 0) {
    screen::ShowMessage(m_.con,
                        "Your database was replaced, but the disk reported an error"
                        "|while saving the new names||Check the disk before you go on",
                        1, Reply);
  }
}

}  // namespace jb::merge
