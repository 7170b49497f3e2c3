// Writes a user's pair (KVARDB.DAT, KVARNDX.DAT) and a supplied pair (KVARDB.DEF,
// KVARNDX.DEF) of invented companies into a directory: see kUsage.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "company/layout.h"
#include "dbase/engine.h"
#include "pc/files/posix_file_system.h"
#include "pc/time/real_time.h"

namespace {

// Printed on standard output for --help, and on standard error with status 2 for bad arguments.
// The defaults quoted here are set separately in main, so change both together.
const char kUsage[] =
    "Usage: make-sample-data [--key-order] DIR [USER_COUNT [SUPPLIED_COUNT [SHARED]]]\n"
    "\n"
    "Writes sample data for joinbase into DIR (made when missing): a user's pair\n"
    "KVARDB.DAT and KVARNDX.DAT of USER_COUNT invented companies (default 40), and a\n"
    "supplied pair KVARDB.DEF and KVARNDX.DEF of SUPPLIED_COUNT (default 250) in an older\n"
    "layout (other field order and widths, and a PHONE field), SHARED of them (default\n"
    "12) also in the user's pair with other details. Records are in no particular order,\n"
    "as in tables that grew by hand; --key-order writes them in index order. The four\n"
    "files must not exist yet.\n";

// The 30 names and 20 trades give 600 distinct pairs. The longest, "Quarry Hill Machine Shop", has
// 24 characters; with the largest number CompanyName can append, " 33333", it is 30, still within
// the 31 of the index key. Longer words could make two keys equal once cut.
const char* const kNames[] = {"Aurora",    "Birchwood",   "Cobalt",   "Driftwood",  "Evergreen",
                              "Fjord",     "Granite",     "Harbor",   "Ironbridge", "Juniper",
                              "Keystone",  "Lakeside",    "Meridian", "Northwind",  "Oakridge",
                              "Pinecrest", "Quarry Hill", "Redstone", "Silverline", "Tidewater",
                              "Upland",    "Valley",      "Westgate", "Yellowpine", "Zenith",
                              "Amber",     "Beacon",      "Cedar",    "Delta",      "Elm Street"};
const char* const kTrades[] = {
    "Bakery",   "Builders",  "Consulting", "Dental Care", "Electric",     "Foods",     "Glassworks",
    "Hardware", "Insurance", "Joinery",    "Logistics",   "Machine Shop", "Nurseries", "Optics",
    "Printing", "Roofing",   "Software",   "Textiles",    "Travel",       "Veterinary"};
const char* const kSuffixes[] = {"INC", "LLC", "CORP", "CO", "LTD", ""};
const char* const kFirst[] = {"Anna",  "Ben",  "Carla", "David", "Elena", "Frank", "Grace",
                              "Henry", "Iris", "Jonas", "Karen", "Leo",   "Maria", "Nils"};
const char* const kLast[] = {"Berg",    "Carter", "Dahl",     "Ellis", "Fischer", "Garcia", "Holm",
                             "Iversen", "Jensen", "Kowalski", "Lund",  "Moreau",  "Novak"};
const char* const kDepts[] = {"Sales", "Purchasing", "Accounts", "Service", "Management"};
const char* const kStreets[] = {"Main St", "Oak Ave", "Harbor Rd", "Mill Lane", "Park Blvd"};
const std::pair<const char*, const char*> kCities[] = {
    {"Portland", "OR"}, {"Madison", "WI"}, {"Burlington", "VT"}, {"Boise", "ID"},
    {"Savannah", "GA"}, {"Duluth", "MN"},  {"Santa Fe", "NM"},   {"Asheville", "NC"}};
const char* const kMenus[] = {"Suppliers", "Customers", "Services", "Contractors", "Partners"};

// Takes exactly one draw from the generator, so adding or removing a call shifts every later value
// made from the same seed.
template <typename T, size_t N>
const T& Pick(const T (&items)[N], std::mt19937& random) {
  return items[random() % N];
}

// Gives exactly width bytes. Records are plain concatenations, so one value of another length
// would displace all the fields after it.
std::string Fit(const std::string& text, size_t width) {
  std::string s = text.substr(0, width);
  s.resize(width, ' ');
  return s;
}

// The n-th company name: the first 600 from the word lists, later ones numbered.
std::string CompanyName(uint32_t n) {
  const size_t names = std::size(kNames), trades = std::size(kTrades);
  // The name changes fastest, the trade once per 30: n = 31 gives "Birchwood Builders". From 600
  // on the pairs repeat with a number: n = 1234 gives "Evergreen Builders 2".
  std::string name = std::string(kNames[n % names]) + " " + kTrades[(n / names) % trades];
  if (n >= names * trades) name += " " + std::to_string(n / (names * trades));
  return name;
}

using Column = jb::company::LayoutField;

const std::vector<Column> kCurrentLayout(jb::company::kLayout.begin(), jb::company::kLayout.end());
// An older layout: another order, other widths, and a PHONE field the merge leaves out.
const std::vector<Column> kOlderLayout = {
    {"COMPANY", 31}, {"CONTACT", 30}, {"PHONE", 15}, {"PRE", 3},    {"SUF", 10}, {"DESCRIP", 60},
    {"DEPT", 25},    {"ADDRESS", 30}, {"CITY", 30},  {"ST", 2},     {"ZIP", 10}, {"COUNTRY", 15},
    {"CHGDATE", 8},  {"MENU1", 20},   {"MENU2", 20}, {"MENU3", 20}, {"MEMO", 3}};

// Makes one field's value, not yet padded; WritePair fits it to the layout's width. A field name
// not handled here comes out blank.
std::string ValueFor(const std::string& field, uint32_t n, bool supplied, std::mt19937& random) {
  // Drawn for every field, also those that ignore it. Moving it into the city branches would
  // change all the data a seed produces.
  const auto& city = Pick(kCities, random);
  if (field == "COMPANY") return CompanyName(n);
  if (field == "PRE") return random() % 4 == 0 ? "THE" : "";
  if (field == "SUF") return Pick(kSuffixes, random);
  // The trade is indexed just as in CompanyName, so the description agrees with the company's
  // name. The publisher prefix tells a supplied record from the user's own for the same company.
  if (field == "DESCRIP") {
    return std::string(supplied ? "Listed by the publisher: " : "") + "local " +
           kTrades[(n / std::size(kNames)) % std::size(kTrades)] + ", est. " +
           std::to_string(1950 + random() % 70);
  }
  // Each draw in its own statement: the order of operands is not fixed, and compilers differ.
  if (field == "CONTACT") {
    const std::string last = Pick(kLast, random);
    return std::string(Pick(kFirst, random)) + " " + last;
  }
  if (field == "DEPT") return Pick(kDepts, random);
  if (field == "ADDRESS") {
    const std::string street = Pick(kStreets, random);
    return std::to_string(10 + random() % 990) + " " + street;
  }
  if (field == "CITY") return city.first;
  if (field == "ST") return city.second;
  // 10000 to 99998, so there are five digits without padding.
  if (field == "ZIP") return std::to_string(10000 + random() % 89999);
  if (field == "COUNTRY") return "USA";
  if (field == "CHGDATE") {
    // Stopping at 28 keeps the day valid in every month, February included. The casts give
    // snprintf the unsigned that %u expects, as the generator's result type may be wider.
    const auto day = static_cast<unsigned>(1 + random() % 28);
    const auto month = static_cast<unsigned>(1 + random() % 12);
    const auto year = static_cast<unsigned>(1988 + random() % 8);
    char date[16];
    std::snprintf(date, sizeof date, "%04u%02u%02u", year, month, day);
    return date;
  }
  if (field == "MENU1" || field == "MENU2" || field == "MENU3") return Pick(kMenus, random);
  if (field == "MEMO") return random() % 3 == 0 ? "YES" : "";
  if (field == "PHONE") return "(555) " + std::to_string(100 + random() % 900) + "-0100";
  return "";
}

// Ends the whole program on the first failure. Nothing here removes files already made, so a rerun
// in the same directory can then stop at status 80.
void Check(int16_t status, const char* what) {
  if (status != 0) {
    std::fprintf(stderr, "make-sample-data: %s failed with status %d%s\n", what, status,
                 status == 80 ? " (the file exists already)" : "");
    std::exit(1);
  }
}

// Creates one table with its index and fills both in the order of companies. The fields must be
// defined before BuildDBF, and each record added before its key.
void WritePair(jb::dbase::Engine& db, const std::string& table_name, const std::string& index_name,
               const std::vector<Column>& layout, const std::vector<uint32_t>& companies,
               bool supplied, uint32_t seed) {
  int16_t table = 0, index = 0, status = 0, type = 3, number = 0;
  db.OpenDBF(table, status, table_name, type, 1);
  Check(status, "creating a table");
  // Fields are numbered from 1 in layout order, the same order in which the values are joined into
  // a record below.
  for (const Column& c : layout) db.DefineFLD(table, status, ++number, c.name, "C", c.width, 0);
  db.BuildDBF(table, status);
  Check(status, "building a table");
  int16_t unique = 1, key_length = 31, numeric = 0;
  std::string expression = "COMPANY";
  db.OpenNDX(index, status, index_name, type, unique, expression, key_length, numeric, 2);
  Check(status, "creating an index");
  std::mt19937 random(seed);
  for (uint32_t n : companies) {
    // The leading blank is dBASE's deletion mark, meaning a live record. A record in the older
    // layout is thus 1 + 332 = 333 bytes.
    std::string record = " ", company;
    for (const Column& c : layout) {
      const std::string value =
          Fit(ValueFor(c.name, n, supplied, random), static_cast<size_t>(c.width));
      // The key is the padded value, byte for byte what the record holds in COMPANY.
      if (std::string(c.name) == "COMPANY") company = value;
      record += value;
    }
    double added = 0;
    db.AddREC(table, status, added, record);
    Check(status, "adding a record");
    // What AddREC left in added ties the key to its record.
    db.AddNDX(index, status, company, added);
    Check(status, "adding a key");
  }
  db.CloseDBF(table, status, 0);
  Check(status, "closing a table");
  db.CloseNDX(index, status);
  Check(status, "closing an index");
}

// Accepts a whole decimal number up to 10000000 and leaves count alone otherwise. Empty text and
// "4x" fail on end; a minus sign is refused because strtoul would wrap it round. The limit also
// keeps the doubled company numbers in main well inside 32 bits.
bool Count(const char* text, uint32_t& count) {
  char* end = nullptr;
  const unsigned long value = std::strtoul(text, &end, 10);
  if (end == text || *end != '\0' || text[0] == '-' || value > 10000000) return false;
  count = static_cast<uint32_t>(value);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    // The flush brings out a write error, such as a full disk, that buffering would hide until
    // after the status was chosen.
    if (std::fputs(kUsage, stdout) >= 0 && std::fflush(stdout) == 0) return 0;
    std::fprintf(stderr, "make-sample-data: cannot write to standard output: %s\n",
                 std::strerror(errno));
    return 74;
  }
  const bool key_order = argc > 1 && std::string(argv[1]) == "--key-order";
  // Drops the option so that DIR is argv[1] either way; it is recognised only in first place.
  if (key_order) {
    --argc;
    ++argv;
  }
  uint32_t users = 40, supplied = 250, shared = 12;
  if (argc < 2 || argc > 5 || argv[1][0] == '-' || (argc > 2 && !Count(argv[2], users)) ||
      (argc > 3 && !Count(argv[3], supplied)) || (argc > 4 && !Count(argv[4], shared))) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string dir = argv[1];
  // The default of 12 counts too: "DIR 5" alone is refused, while "DIR 5 250 5" is accepted.
  if (shared > users || shared > supplied) {
    std::fprintf(stderr, "make-sample-data: SHARED is larger than a pair\n");
    return 2;
  }
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error) {
    std::fprintf(stderr, "make-sample-data: cannot make %s: %s\n", dir.c_str(),
                 error.message().c_str());
    return 1;
  }
  std::vector<uint32_t> mine, theirs;
  // The user's companies have even numbers; the supplied pair repeats the first SHARED of these
  // and goes on with odd ones, so exactly SHARED are in both. By default that is 0 to 78 against 0
  // to 22 and 1 to 475.
  for (uint32_t i = 0; i < users; ++i) mine.push_back(i * 2);
  for (uint32_t i = 0; i < shared; ++i) theirs.push_back(i * 2);
  for (uint32_t i = shared; i < supplied; ++i) theirs.push_back((i - shared) * 2 + 1);
  if (key_order) {
    auto by_name = [](uint32_t a, uint32_t b) { return CompanyName(a) < CompanyName(b); };
    std::sort(mine.begin(), mine.end(), by_name);
    std::sort(theirs.begin(), theirs.end(), by_name);
  } else {
    // Fixed seeds, so that repeated runs of one build give the same order.
    std::shuffle(mine.begin(), mine.end(), std::mt19937(1));
    std::shuffle(theirs.begin(), theirs.end(), std::mt19937(2));
  }

  // The engine takes DOS names, where a backslash separates directories: the files are
  // named from inside DIR, whatever its path holds.
  if (chdir(dir.c_str()) != 0) {
    std::fprintf(stderr, "make-sample-data: cannot work in %s: %s\n", dir.c_str(),
                 std::strerror(errno));
    return 1;
  }
  jb::pc::PosixFileSystem file_system;
  jb::pc::SystemClock clock;
  jb::dbase::Engine db(file_system, clock, jb::dbase::ProcessEnvironment);
  // Different seeds give a shared company other details in each pair.
  WritePair(db, "KVARDB.DAT", "KVARNDX.DAT", kCurrentLayout, mine, false, 11);
  WritePair(db, "KVARDB.DEF", "KVARNDX.DEF", kOlderLayout, theirs, true, 22);
  return 0;
}
