/*
 * Opens a run in a fixed order: the display, the directory's lock, then the scan of the names and
 * the checks made on it.
 */
#include "merge/run_start.h"

#include <cerrno>

#include "merge/refusals.h"

namespace jb::merge {

RunStart StartRun(MergeContext& m, std::span<const char* const> needed) {
  m.display.InitDisplay();
  if (m.display.ColorOK != 0) m.con.SetColors(7, 1);
  RunStart start;
  if (m.file_system.LockDirectory("", pc::LockMode::Exclusive, start.lock) == EWOULDBLOCK) {
    Refuse(m,
           AnotherRunWorksHere(m.report.directory.empty() ? "this directory" : m.report.directory));
  }
  // Scanned once the lock has been tried, so that another run holding it cannot rename files
  // between the scan and the exchange.
  start.scan = NameScan::Take(m.file_system);
  if (start.scan.Refused()) Refuse(m, *start.scan.Refused());
  if (const std::optional<Refusal> refusal = NamesInTheWay(start.scan, needed)) {
    Refuse(m, *refusal);
  }
  if (const std::optional<Refusal> refusal = SharedFiles(start.scan)) Refuse(m, *refusal);
  return start;
}

void EndScreen(MergeContext& m) {
  m.con.MoveCursor(24, 1);
  m.con.WriteText("");
}

}  // namespace jb::merge
