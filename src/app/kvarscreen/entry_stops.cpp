// The tour's stops for the selection list, the key codes, the form and the field splitter.
#include <algorithm>

#include "app/kvarscreen/tour.h"
#include "screen/library/entry_form.h"
#include "screen/library/field_splitting.h"
#include "screen/library/key_codes.h"
#include "screen/library/select_list.h"
#include "screen/library/status_row.h"
#include "screen/library/title_block.h"
#include "screen/library/tunes.h"
#include "screen/message_box.h"

namespace jb::kvarscreen {
namespace {

using library::Console;
using library::ScreenLibrary;

// Invented companies in the order of a company index; a few share their first five
// letters, so that coloured groups show.
const std::vector<std::string>& FiftyCompanies() {
  // Built on the first call and kept, so the returned reference stays valid. The names must stay
  // in ascending order of first letter, because the letter search in PageThroughCompanies takes
  // the first match.
  static const std::vector<std::string> companies = {
      "ACME ANVILS LTD",         "ACME ROCKET WORKS",      "ACME TUNNELS",
      "ALDER & BIRCH JOINERY",   "AMBERFIELD DAIRY",       "BAKER BROTHERS BAKERY",
      "BAKER STREET BOOKS",      "BELLWETHER INSURANCE",   "BLUE HERON BOATYARD",
      "COPPERLEAF PRINTING",     "CORVID DATA SYSTEMS",    "CRANE VALLEY MILLS",
      "DELTA FREIGHT",           "DUNMORE STONEWORKS",     "EASTGATE PHARMACY",
      "ELMHURST NURSERIES",      "FAIRWAY GOLF SUPPLY",    "FOXGLOVE FLORISTS",
      "GRANITE PEAK OUTFITTERS", "GREENWAY CYCLES",        "HARBOUR LIGHT CAFE",
      "HOLLIS & GRANT LAW",      "IRONBRIDGE FORGE",       "JUNIPER TEA HOUSE",
      "KESTREL AVIATION",        "LAKESIDE LAUNDRY",       "LANTERN HILL PRESS",
      "MAPLE ROW FURNITURE",     "MARLOW MARINE",          "MARLOW MOTORS",
      "MEADOWLARK FARMS",        "NORTHWIND HEATING",      "NUTMEG SPICE TRADERS",
      "OAKRIDGE TIMBER",         "ORCHARD LANE CIDER",     "PINECREST DENTAL",
      "QUARRY ROAD GARAGE",      "QUILL & INK STATIONERS", "REDFERN ROOFING",
      "RIVERBEND CANOES",        "SALTMARSH SEAFOODS",     "SILVERLINE TAXIS",
      "STONEBRIDGE BANK",        "THISTLE TEXTILES",       "TIDEWATER PLUMBING",
      "UMBER POTTERY",           "VANTAGE OPTICIANS",      "WILLOW CREEK KENNELS",
      "YARROW HERBALISTS",       "ZEPHYR KITES",
  };
  return companies;
}

// A caller of the list: twenty companies a page; a lower-case letter chooses, an
// upper-case one finds the first company from that letter on, PgUp and PgDn page.
void PageThroughCompanies(ScreenLibrary& lib, bool colours) {
  const std::vector<std::string>& companies = FiftyCompanies();
  const int total = static_cast<int>(companies.size()), per_page = 20;
  // ListColors belongs to the library that the other stops use too, so its value is kept here. The
  // loop is left by break, not return, so that the line after it can put the value back.
  const int16_t list_colours = lib.ListColors;
  lib.ListColors = colours ? -1 : 0;
  int first = 0;
  for (;;) {
    // The last index is inclusive and cut to the list: from 0 it is 19, and from 40 it is min(60,
    // 50) - 1 = 49, a page of ten.
    const int last = std::min(first + per_page, total) - 1;
    int16_t key = 0;
    // The two comparisons tell SelectList whether there are companies before and after this page;
    // the same tests guard PgUp and PgDn below.
    library::SelectList(
        lib, "FIFTY INVENTED COMPANIES", "Choose a company, or press ESC:", companies, 0,
        static_cast<int16_t>(first), static_cast<int16_t>(last), first > 0, last < total - 1, key);
    if (key == 27) break;
    if (key == library::kKeyPageUp && first > 0) {
      // A letter search can start a page anywhere, so going back may pass the beginning: from 5, 5
      // - 20 is -15 and becomes 0.
      first = std::max(0, first - per_page);
    } else if (key == library::kKeyPageDown && last < total - 1) {
      first = last + 1;
    } else if (key >= 'a' && key <= 'a' + last - first) {
      // The letter counts from the top of the page: with first at 20, "c" gives 20 + 99 - 97 = 22,
      // IRONBRIDGE FORGE. A full page ends at "t", so "u" there falls through to the tune.
      Output out;
      out.Number("key", key);
      out.Text("company", companies[static_cast<size_t>(first + key - 'a')]);
      ShowResults(lib, "SelectList gave", out);
      break;
    } else if (key >= 'A' && key <= 'Z') {
      // Testing for "at or after" rather than "equal" lets a letter without companies find the
      // next one: "X" leads to YARROW HERBALISTS.
      const auto found = std::find_if(companies.begin(), companies.end(),
                                      [key](const std::string& c) { return c[0] >= key; });
      if (found == companies.end()) {
        library::PlayTune(lib, 1);
      } else {
        // The company found becomes the top of the page, whatever the earlier page limits were:
        // "M" gives 27, and the page runs to 46.
        first = static_cast<int>(found - companies.begin());
      }
    } else {
      // PgUp on the first page and PgDn on the last also end here, since their conditions failed;
      // the same page is then shown again.
      library::PlayTune(lib, 1);
    }
  }
  lib.ListColors = list_colours;
}

void KeyCodes(ScreenLibrary& lib) {
  library::TitleBlock(lib, 0, "WaitKeyCode", "each key's code: a character, or minus its scan code",
                      "ESC ends");
  Console& con = lib.con;
  // Starting from 0 makes the loop run at least once. The code is written before it is tested, so
  // ESC gets its own line too.
  for (int16_t code = 0; code != 27;) {
    library::WaitKeyCode(lib, code);
    con.WriteLine("  key code " + std::to_string(code));
  }
  int16_t reply = 0;
  // Mode 1 waits for a key, which keeps the codes in view before the stop returns.
  library::StatusMessage(lib, "That was ESC, 27.", 1, reply);
}

// The caller must keep shown within values.size(), because the elements are indexed without a
// check. A separate count lets SeventeenFields leave out its last value.
void ShowValues(ScreenLibrary& lib, const std::vector<std::string>& values, size_t shown) {
  Output out;
  for (size_t i = 0; i < shown; ++i) out.Text("value" + std::to_string(i + 1), values[i]);
  ShowResults(lib, "EntryForm gave", out);
}

void CompanyAddress(ScreenLibrary& lib) {
  const std::vector<std::string> labels = {
      "Company name",   "Contact",
      "Street address", "City",
      "State",          "ZIP code",
      "Country",        "A label longer than the forty-five places it has"};
  // Matched to the labels by position. The samples cover surrounding blanks, lower case, an empty
  // value and one of exactly forty characters.
  std::vector<std::string> values = {"  acme anvils ltd  ",
                                     "Wile E. Coyote",
                                     "1 Mesa Road",
                                     "Phoenix",
                                     "az",
                                     "85001",
                                     "",
                                     "a value of forty characters, shown whole"};
  // The 8 is written out, so it must change together with both lists. EntryForm leaves the edited
  // texts in values, which are shown next.
  library::EntryForm(lib, "KVARNIX(tm) company entry",
                     "Please enter the company's name and address", 8, labels, values);
  ShowValues(lib, values, values.size());
}

void SeventeenFields(ScreenLibrary& lib) {
  std::vector<std::string> labels, values;
  for (int i = 1; i <= 18; ++i) {
    labels.push_back("Field " + std::to_string(i));
    values.push_back(i == 18 ? "never shown" : "value " + std::to_string(i));
  }
  // The count passed is 18, one more than the form is meant to show, so this stop tries out the
  // form's limit.
  library::EntryForm(lib, "Seventeen fields (of eighteen given)",
                     "the last on row 22, over the help line", 18, labels, values);
  // Stops at 17, so the eighteenth value, which has no place on the form, is not listed as a
  // result.
  ShowValues(lib, values, 17);
}

void SplitLines(ScreenLibrary& lib) {
  // Each line of the message at most 77 characters, so that the box shows it whole.
  std::string text = "SplitFields gave|";
  // The cases include a comma inside quotes, empty fields at either end, a line of blanks, header
  // lines starting with "** " and a quote that is never closed.
  for (const char* line : {"a,b,c", "\"x, y\",z", "a,b,", ",a", "   ", "** A,B", "a  ,b", "\"abc  ",
                           "** Colours,\"Choosing, keeping\""}) {
    std::vector<std::string> fields;
    int16_t count = 0;
    library::SplitFields(line, fields, count);
    std::string shown = std::string("[") + line + "] gives " + std::to_string(count) + ":";
    // The brackets make empty fields and blanks at the ends of a field visible.
    for (int16_t i = 0; i < count; ++i) shown += " [" + fields[static_cast<size_t>(i)] + "]";
    // A bar starts a new line in the message. The heading already ends with one, so the first
    // result leaves a blank line below it.
    text += "|" + shown;
  }
  std::string field;
  int16_t next = 0;
  // Where SplitFields takes the whole line, this makes a single step from a given position and
  // reports where the next one would start.
  library::NextField("** A,B", 2, field, next);
  text += "||NextField of [** A,B] from 2 gives [" + field + "], next " + std::to_string(next);
  int16_t reply = 0;
  screen::ShowMessage(lib.con, text, 1, reply);
}

}  // namespace

// PageThroughCompanies needs a second argument, so two lambdas fix it; the other functions already
// have the form a stop takes.
std::vector<TourStop> EntryStops() {
  return {
      {"SelectList: fifty companies", [](ScreenLibrary& lib) { PageThroughCompanies(lib, false); }},
      {"SelectList: groups in colour", [](ScreenLibrary& lib) { PageThroughCompanies(lib, true); }},
      {"WaitKeyCode: the codes of keys", KeyCodes},
      {"EntryForm: a company's address", CompanyAddress},
      {"EntryForm: seventeen fields", SeventeenFields},
      {"SplitFields and NextField", SplitLines},
  };
}

}  // namespace jb::kvarscreen
