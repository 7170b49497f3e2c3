/*
 * Places up to three headings and a rule by counting the non-empty lines first, since that count
 * fixes every row.
 */
#include "screen/library/title_block.h"

#include "screen/frame.h"

namespace jb::library {

void TitleBlock(ScreenLibrary& lib, int16_t at_bottom, const std::string& line1,
                const std::string& line2, const std::string& line3) {
  Console& con = lib.con;
  const int16_t k = static_cast<int16_t>(!line1.empty() + !line2.empty() + !line3.empty());
  int16_t row = 0, rule_row = 0;
  if (at_bottom != 0) {
    // With two lines the rule is on row 22 and the text on 23 and 24; at the top the text takes 1
    // and 2, the rule 3 and the cursor 4.
    row = static_cast<int16_t>(25 - k);
    rule_row = static_cast<int16_t>(24 - k);
  } else {
    con.ClearScreen();
    row = 1;
    rule_row = static_cast<int16_t>(k + 1);
  }
  con.MoveCursor(rule_row, 1);
  con.WriteText(std::string(80, '\xC4'));
  for (const std::string* line : {&line1, &line2, &line3}) {
    if (line->empty()) continue;
    screen::PrintCentered(con, *line, row, 1, 80);
    ++row;
  }
  if (at_bottom == 0) con.MoveCursor(static_cast<int16_t>(k + 2), 1);
}

}  // namespace jb::library
