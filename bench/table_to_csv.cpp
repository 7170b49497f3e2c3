// Writes the sixteen fields of the company layout of a table as CSV, in record order,
// for loading the same companies into another database:
//   table_to_csv TABLE > FILE.csv
// Every value is quoted, with its trailing blanks; a quote inside is doubled.
#include <cstdio>
#include <string>

#include "company/layout.h"
#include "dbase/engine.h"
#include "pc/files/posix_file_system.h"
#include "pc/time/real_time.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: table_to_csv TABLE\n");
    return 2;
  }
  jb::pc::PosixFileSystem file_system;
  jb::pc::SystemClock clock;
  jb::dbase::Engine db(file_system, clock, jb::dbase::ProcessEnvironment);
  int16_t table = 0, status = 0, type = 0, memo = 0, fields = 0, length = 0;
  double count = 0;
  std::string date, record, value, line;
  db.OpenDBF(table, status, argv[1], type, 0);
  if (status == 0) db.StatDBF(table, status, type, memo, count, fields, length, date);
  if (status != 0) {
    std::fprintf(stderr, "table_to_csv: cannot read %s (status %d)\n", argv[1], status);
    return 1;
  }
  int16_t numbers[jb::company::kLayout.size()] = {};
  for (double n = 1; n <= count; ++n) {
    db.GetREC(table, status, n, record);
    line.clear();
    for (size_t f = 0; f < jb::company::kLayout.size() && status == 0; ++f) {
      db.GetFLD(table, status, numbers[f], jb::company::kLayout[f].name, value, record);
      line += f == 0 ? "\"" : ",\"";
      for (char c : value) {
        if (c == '"') line += '"';
        line += c;
      }
      line += '"';
    }
    if (status != 0) {
      std::fprintf(stderr, "table_to_csv: record %.0f of %s: status %d\n", n, argv[1], status);
      return 1;
    }
    line += '\n';
    if (std::fwrite(line.data(), 1, line.size(), stdout) != line.size()) return 1;
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
