// Builds a 16-field table and a unique 31-character index of N companies (default one
// million) in random key order, then finds every key, then walks the index.
// Prints one line per figure: "name: value unit". Usage: dbase_bench [count] [directory]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "dbase/engine.h"
#include "pc/dos/posix_file_system.h"
#include "peak_memory.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

std::string CompanyName(uint32_t n) {
  char text[32];
  std::snprintf(text, sizeof text, "COMPANY %010u", n);
  std::string s = text;
  s.resize(31, ' ');
  return s;
}

void Fail(const char* what, int16_t status) {
  std::fprintf(stderr, "%s failed with status %d\n", what, status);
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  const uint32_t count =
      argc > 1 ? static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10)) : 1000000;
  const std::string dir =
      argc > 2 ? argv[2] : std::filesystem::temp_directory_path() / "jb-dbase-bench";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  jb::pc::PosixFileSystem file_system;
  jb::dbase::Engine engine(file_system, jb::dbase::ProcessEnvironment);

  // Keys in random order: a permutation of 0 .. count - 1 spread over the name space.
  std::vector<uint32_t> order(count);
  for (uint32_t i = 0; i < count; ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), std::mt19937(42));

  int16_t table = 0, index = 0, status = 0, type = 3, unique = 1, key_length = 31, numeric = 0;
  std::string expression = "COMPANY";
  engine.OpenDBF(table, status, dir + "/BENCH.DBF", type, 1);
  if (status != 0) Fail("OpenDBF", status);
  const std::pair<const char*, int16_t> layout[] = {
      {"COMPANY", 31}, {"PRE", 3},    {"SUF", 10},     {"DESCRIP", 74},
      {"CONTACT", 25}, {"DEPT", 25},  {"ADDRESS", 25}, {"CITY", 20},
      {"ST", 2},       {"ZIP", 11},   {"COUNTRY", 20}, {"CHGDATE", 20},
      {"MENU1", 20},   {"MENU2", 20}, {"MENU3", 20},   {"MEMO", 3}};
  int16_t number = 0;
  for (const auto& [name, width] : layout)
    engine.DefineFLD(table, status, ++number, name, "C", width, 0);
  engine.BuildDBF(table, status);
  engine.OpenNDX(index, status, dir + "/BENCH.NDX", type, unique, expression, key_length, numeric,
                 2);
  if (status != 0) Fail("OpenNDX", status);

  std::string record(330, ' ');
  auto start = Clock::now();
  for (uint32_t i = 0; i < count; ++i) {
    const std::string company = CompanyName(order[i] * 7u);
    record.replace(1, 31, company);
    double added = 0;
    engine.AddREC(table, status, added, record);
    if (status != 0) Fail("AddREC", status);
    engine.AddNDX(index, status, company, added);
    if (status != 0) Fail("AddNDX", status);
  }
  const double insert_seconds = Seconds(start);

  start = Clock::now();
  std::string key;
  double found = 0;
  for (uint32_t i = 0; i < count; ++i) {
    key = CompanyName(i * 7u);
    engine.SeekNDX(index, status, key, found, 0);
    if (status != 0) Fail("SeekNDX 0", status);
  }
  const double find_seconds = Seconds(start);

  start = Clock::now();
  uint32_t walked = 0;
  for (engine.SeekNDX(index, status, key, found, -2); status == 0;
       engine.SeekNDX(index, status, key, found, 1)) {
    ++walked;
  }
  const double walk_seconds = Seconds(start);
  if (walked != count) Fail("walk", static_cast<int16_t>(walked == 0 ? -1 : -2));

  engine.CloseDBF(table, status, 0);
  engine.CloseNDX(index, status);
  std::printf("records: %u records\n", count);
  std::printf("insert_rate: %.0f inserts/s\n", count / insert_seconds);
  std::printf("find_rate: %.0f finds/s\n", count / find_seconds);
  std::printf("walk_rate: %.0f steps/s\n", count / walk_seconds);
  std::printf("peak_memory: %.1f MiB\n", PeakMemoryMiB());
  std::filesystem::remove_all(dir);
  return 0;
}
