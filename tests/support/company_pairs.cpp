/*
 * Writes and reads real table and index files through dbase::Engine, as the data other tests work
 * on. The functions that touch files each set up a file system, a fixed clock and an engine of
 * their own, so they share nothing but the files. WritePair adds a record to the table first,
 * because the record number that returns is what the index stores beside the key. ReadTable and
 * WalkIndex read such files back in record order and in key order.
 */
#include "support/company_pairs.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "dbase/engine.h"
#include "dbase/status.h"
#include "pc/files/posix_file_system.h"
#include "pc/testing/fixed_clock.h"
#include "support/padded.h"

namespace jb::test {
namespace {

// The engine's view of the environment: every variable is unset, so the files do not depend on the
// settings of the machine running the tests.
const char* NoEnvironment(const char*) {
  return nullptr;
}

// Status 0 is success; anything else ends the calling test with an exception naming the engine
// call.
void Check(int16_t status, const char* what) {
  if (status != 0)
    throw std::runtime_error(std::string(what) + " failed: " + std::to_string(status));
}

}  // namespace

const Layout& CurrentLayout() {
  static const Layout layout = {{"COMPANY", 31}, {"PRE", 3},    {"SUF", 10},     {"DESCRIP", 74},
                                {"CONTACT", 25}, {"DEPT", 25},  {"ADDRESS", 25}, {"CITY", 20},
                                {"ST", 2},       {"ZIP", 11},   {"COUNTRY", 20}, {"CHGDATE", 20},
                                {"MENU1", 20},   {"MENU2", 20}, {"MENU3", 20},   {"MEMO", 3}};
  return layout;
}

Company MakeCompany(const std::string& name, const std::string& tag) {
  Company c;
  for (const auto& [field, width] : CurrentLayout()) {
    // Other fields get the first three letters of their name, a blank, the tag and the company
    // name, cut to the width. For "FIRM 007", CITY is "CIT FIRM 007" but SUF, 10 wide, is "SUF
    // FIRM 0", the same for all firms below 100.
    c[field] = field == "COMPANY"
                   ? name
                   : (field.substr(0, 3) + " " + tag + name).substr(0, static_cast<size_t>(width));
  }
  return c;
}

std::string FirmName(int n) {
  char text[16];
  // The leading zeros make text order equal number order, up to 999: "FIRM 1000" would sort before
  // "FIRM 999".
  std::snprintf(text, sizeof text, "FIRM %03d", n);
  return text;
}

std::vector<Company> Firms(int from, int to) {
  std::vector<Company> firms;
  for (int n = from; n < to; ++n) firms.push_back(MakeCompany(FirmName(n)));
  return firms;
}

void WritePair(const std::string& table_path, const std::string& index_path, const Layout& layout,
               const std::vector<Company>& companies, bool unique,
               const std::vector<size_t>& deleted) {
  pc::PosixFileSystem file_system;
  pc::FixedClock clock;
  dbase::Engine db(file_system, clock, NoEnvironment);
  int16_t table = 0, index = 0, status = 0, type = 3, number = 0;
  db.OpenDBF(table, status, table_path, type, 1);
  Check(status, "OpenDBF");
  // The key is as wide as the layout's COMPANY field, so a layout with another width gets an index
  // to match; 31 holds when the layout has no such field.
  int company_width = 31;
  for (const auto& [field, width] : layout) {
    db.DefineFLD(table, status, ++number, field, "C", static_cast<int16_t>(width), 0);
    Check(status, "DefineFLD");
    if (field == "COMPANY") company_width = width;
  }
  db.BuildDBF(table, status);
  int16_t u = unique ? 1 : 0, key_length = static_cast<int16_t>(company_width), numeric = 0;
  std::string expression = "COMPANY";
  db.OpenNDX(index, status, index_path, type, u, expression, key_length, numeric, 2);
  Check(status, "OpenNDX");
  for (size_t i = 0; i < companies.size(); ++i) {
    bool is_deleted = false;
    for (size_t d : deleted) is_deleted = is_deleted || d == i;
    // The first byte of a dBASE record is its deletion mark, a blank for a live record and an
    // asterisk for a deleted one.
    std::string record = is_deleted ? "*" : " ";
    for (const auto& [field, width] : layout) {
      auto it = companies[i].find(field);
      // A field the company lacks is written as blanks, since each field must fill its width for
      // the next to start at its place.
      record += Padded(it == companies[i].end() ? "" : it->second, static_cast<size_t>(width));
    }
    double added = 0;
    db.AddREC(table, status, added, record);
    Check(status, "AddREC");
    db.AddNDX(index, status, Padded(companies[i].at("COMPANY"), static_cast<size_t>(company_width)),
              added);
    // This must come before Check, which would throw. The record stays in the table; only its
    // index entry is missing.
    if (unique && status == dbase::status::kDuplicateKey) continue;  // left out, as dBASE does
    Check(status, "AddNDX");
  }
  db.CloseDBF(table, status, 0);
  Check(status, "CloseDBF");
  db.CloseNDX(index, status);
  Check(status, "CloseNDX");
}

void WriteIndex(const std::string& index_path, const std::string& expression, int key_length,
                bool unique, const IndexEntries& entries) {
  pc::PosixFileSystem file_system;
  pc::FixedClock clock;
  dbase::Engine db(file_system, clock, NoEnvironment);
  int16_t index = 0, status = 0, type = 3, u = unique ? 1 : 0, numeric = 0;
  int16_t length = static_cast<int16_t>(key_length);
  std::string e = expression;
  db.OpenNDX(index, status, index_path, type, u, e, length, numeric, 2);
  Check(status, "OpenNDX");
  // Entries go in as given, with no exception for duplicates: unlike in WritePair, a refused key
  // throws.
  for (const auto& [key, record] : entries) {
    db.AddNDX(index, status, Padded(key, static_cast<size_t>(key_length)), record);
    Check(status, "AddNDX");
  }
  db.CloseNDX(index, status);
  Check(status, "CloseNDX");
}

std::vector<Company> ReadTable(const std::string& table_path) {
  pc::PosixFileSystem file_system;
  pc::FixedClock clock;
  dbase::Engine db(file_system, clock, NoEnvironment);
  int16_t table = 0, status = 0, type = 0, memo = 0, fields = 0, length = 0;
  db.OpenDBF(table, status, table_path, type, 0);
  Check(status, "OpenDBF");
  double count = 0;
  std::string date, buffer, value, name;
  db.StatDBF(table, status, type, memo, count, fields, length, date);
  std::vector<Company> rows;
  // Records are numbered from 1, and the engine hands counts and record numbers over as doubles.
  for (double n = 1; n <= count; ++n) {
    db.GetREC(table, status, n, buffer);
    Check(status, "GetREC");
    Company row;
    // The deletion mark is kept under the name "*", which no field of the layout has.
    row["*"] = buffer.substr(0, 1);
    for (const auto& [field, width] : CurrentLayout()) {
      int16_t number = 0;
      db.GetFLD(table, status, number, field, value, buffer);
      // A field the engine cannot give is left out of the row, so a table of another layout can be
      // read as well.
      if (status == 0) row[field] = value;
    }
    rows.push_back(row);
  }
  return rows;
}

std::vector<uint32_t> WalkIndex(const std::string& index_path) {
  pc::PosixFileSystem file_system;
  pc::FixedClock clock;
  dbase::Engine db(file_system, clock, NoEnvironment);
  int16_t index = 0, status = 0, type = 0, unique = 0, key_length = 0, numeric = 0;
  std::string expression, key;
  db.OpenNDX(index, status, index_path, type, unique, expression, key_length, numeric, 0);
  Check(status, "OpenNDX");
  std::vector<uint32_t> records;
  double record = 0;
  // Mode -2 goes to the first entry and 1 to the next; the first status other than 0 ends the
  // walk, so an empty index gives an empty list.
  for (db.SeekNDX(index, status, key, record, -2); status == 0;
       db.SeekNDX(index, status, key, record, 1)) {
    records.push_back(static_cast<uint32_t>(record));
  }
  return records;
}

}  // namespace jb::test
