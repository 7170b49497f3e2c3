/*
 * Joins the status and the operation's name into one message and shows it through ShowMessage; the
 * reply is required by the call but not used.
 */
#include "screen/db_error_report.h"

#include "screen/console/number_text.h"
#include "screen/message_box.h"

namespace jb::screen {

void ReportDbError(console::Console& con, int16_t status, const std::string& operation) {
  const std::string text =
      "A database processing error has occurred.|| Error number: " + console::NumberText(status) +
      "| Operation: " + operation + ".";
  int16_t reply = 0;
  ShowMessage(con, text, 1, reply);
}

}  // namespace jb::screen
