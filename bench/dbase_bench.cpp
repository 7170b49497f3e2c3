// The table and index engine on Google Benchmark: a 16-field table and a unique
// 31-character index of COUNT companies (default one million) built in random key order,
// then every key found, the index walked, the table read in the order of its index (as
// the merge reads a source), and fields found by name and by number.
//   dbase_bench [COUNT] [--benchmark_... options]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "dbase/engine.h"
#include "pc/files/posix_file_system.h"
#include "pc/time/real_time.h"
#include "peak_memory.h"

namespace {

// The ten digits are zero-padded, so comparing names byte by byte puts them in the order of n. For
// n = 7 the 18 characters "COMPANY 0000000007" get 13 blanks to fill the key's 31.
std::string CompanyName(uint32_t n) {
  char text[32];
  std::snprintf(text, sizeof text, "COMPANY %010u", n);
  std::string s = text;
  s.resize(31, ' ');
  return s;
}

// The widths add up to 329; with the byte in front of the first field that makes the 330-byte
// record in Build. A change here must be carried over to that size, and to the key length if
// COMPANY changes.
constexpr std::pair<const char*, int16_t> kLayout[] = {
    {"COMPANY", 31}, {"PRE", 3},    {"SUF", 10},     {"DESCRIP", 74},
    {"CONTACT", 25}, {"DEPT", 25},  {"ADDRESS", 25}, {"CITY", 20},
    {"ST", 2},       {"ZIP", 11},   {"COUNTRY", 20}, {"CHGDATE", 20},
    {"MENU1", 20},   {"MENU2", 20}, {"MENU3", 20},   {"MEMO", 3}};

// One directory and engine; the table and index of count companies, made on first use.
struct Bench {
  explicit Bench(uint32_t count)
      : companies(count), dir(std::filesystem::temp_directory_path() / "jb-dbase-bench") {
    // A run that ended through Fail leaves its files here, so the directory is emptied before use.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  ~Bench() { std::filesystem::remove_all(dir); }

  std::string Path(const char* name) const { return (dir / name).string(); }

  // Builds a table and its index of count companies in random key order, and closes both.
  static void Build(jb::dbase::Engine& engine, const std::string& table_name,
                    const std::string& index_name, uint32_t count) {
    std::vector<uint32_t> order(count);
    for (uint32_t i = 0; i < count; ++i) order[i] = i;
    // The fixed seed gives the same order on every run with the same library, which keeps timings
    // comparable. Shuffling 0 to count - 1 yields each number once, as the unique index needs.
    std::shuffle(order.begin(), order.end(), std::mt19937(42));
    int16_t table = 0, index = 0, status = 0, type = 3, unique = 1, key_length = 31, numeric = 0;
    std::string expression = "COMPANY";
    // A repeated run finds the table of the one before; when there is none, remove just returns
    // false.
    std::filesystem::remove(table_name);
    engine.OpenDBF(table, status, table_name, type, 1);
    int16_t number = 0;
    for (const auto& [name, width] : kLayout) {
      engine.DefineFLD(table, status, ++number, name, "C", width, 0);
    }
    engine.BuildDBF(table, status);
    engine.OpenNDX(index, status, index_name, type, unique, expression, key_length, numeric, 2);
    if (status != 0) Fail("OpenNDX", status);
    std::string record(330, ' ');
    for (uint32_t i = 0; i < count; ++i) {
      // Keys lie 7 apart: order[i] = 3 gives "COMPANY 0000000021". FindEveryKey forms its keys
      // with the same factor, so the two must change together.
      const std::string company = CompanyName(order[i] * 7u);
      // Position 0 stays blank and the name fills 1 to 31. It replaces as many characters as it
      // has, so the record keeps its length.
      record.replace(1, 31, company);
      // AddREC sets the new record's number here and AddNDX stores it with the key, so the record
      // has to be added first.
      double added = 0;
      engine.AddREC(table, status, added, record);
      if (status != 0) Fail("AddREC", status);
      engine.AddNDX(index, status, company, added);
      if (status != 0) Fail("AddNDX", status);
    }
    engine.CloseDBF(table, status, 0);
    if (status != 0) Fail("CloseDBF", status);
    engine.CloseNDX(index, status);
    if (status != 0) Fail("CloseNDX", status);
  }

  // The shared pair, open: built once, the first time a benchmark asks.
  void Open(int16_t& table, int16_t& index) {
    if (!built) {
      Build(engine, Path("BENCH.DBF"), Path("BENCH.NDX"), companies);
      built = true;
    }
    int16_t status = 0, type = 0, unique = 0, key_length = 0, numeric = 0;
    std::string expression;
    engine.OpenDBF(table, status, Path("BENCH.DBF"), type, 0);
    if (status != 0) Fail("OpenDBF", status);
    engine.OpenNDX(index, status, Path("BENCH.NDX"), type, unique, expression, key_length, numeric,
                   0);
    if (status != 0) Fail("OpenNDX", status);
  }
  void Close(int16_t& table, int16_t& index) {
    int16_t status = 0;
    engine.CloseDBF(table, status, 1);
    engine.CloseNDX(index, status);
  }

  // std::exit does not destroy main's Bench, so the directory stays behind until the next run
  // clears it.
  [[noreturn]] static void Fail(const char* what, int16_t status) {
    std::fprintf(stderr, "%s failed with status %d\n", what, status);
    std::exit(1);
  }

  uint32_t companies;
  std::filesystem::path dir;
  jb::pc::PosixFileSystem file_system;
  jb::pc::SystemClock clock;
  // Members are initialised in the order declared, so file_system and clock must stay above the
  // engine that is given them.
  jb::dbase::Engine engine{file_system, clock, jb::dbase::ProcessEnvironment};
  bool built = false;
};

// The peak belongs to the whole process and never falls, so a benchmark also shows the memory of
// those run before it.
void Report(benchmark::State& state, uint64_t items) {
  state.SetItemsProcessed(static_cast<int64_t>(items));
  state.counters["peak_MiB"] = PeakMemoryMiB();
}

void AddRecordAndKey(benchmark::State& state, Bench& f) {
  for (auto _ : state) {
    // Each iteration has a new engine and file names of its own, leaving the shared pair alone.
    // Shuffling and closing count in the time.
    jb::dbase::Engine engine(f.file_system, f.clock, jb::dbase::ProcessEnvironment);
    f.Build(engine, f.Path("ADDED.DBF"), f.Path("ADDED.NDX"), f.companies);
  }
  Report(state, state.iterations() * f.companies);
}

void FindEveryKey(benchmark::State& state, Bench& f) {
  int16_t table = 0, index = 0, status = 0;
  f.Open(table, index);
  std::string key;
  double found = 0;
  for (auto _ : state) {
    for (uint32_t i = 0; i < f.companies; ++i) {
      key = CompanyName(i * 7u);
      f.engine.SeekNDX(index, status, key, found, 0);
      if (status != 0) Bench::Fail("SeekNDX 0", status);
    }
  }
  f.Close(table, index);
  Report(state, state.iterations() * f.companies);
}

void WalkIndex(benchmark::State& state, Bench& f) {
  int16_t table = 0, index = 0, status = 0;
  f.Open(table, index);
  std::string key;
  double found = 0;
  for (auto _ : state) {
    uint32_t walked = 0;
    for (f.engine.SeekNDX(index, status, key, found, -2); status == 0;
         f.engine.SeekNDX(index, status, key, found, 1)) {
      ++walked;
    }
    // Any nonzero status ends the walk, an error as well as the end of the index; the count tells
    // them apart. The -1 is this check's own, not a status from the engine.
    if (walked != f.companies) Bench::Fail("walk", -1);
  }
  f.Close(table, index);
  Report(state, state.iterations() * f.companies);
}

// As a merge reads a source: each entry's record, read ahead in file order.
void ReadInIndexOrder(benchmark::State& state, Bench& f) {
  uint64_t read = 0;
  for (auto _ : state) {
    int16_t table = 0, index = 0, status = 0;
    f.Open(table, index);
    // The table is tied to the index before the first seek, so the whole walk runs with the link
    // in place.
    f.engine.FollowNDX(table, status, index);
    std::string key, record;
    double entry = 0;
    for (f.engine.SeekNDX(index, status, key, entry, -2); status == 0;
         f.engine.SeekNDX(index, status, key, entry, 1)) {
      // GetREC has its own status because the loop's condition tests the one from SeekNDX.
      int16_t s = 0;
      f.engine.GetREC(table, s, entry, record);
      if (s != 0) Bench::Fail("GetREC", s);
      ++read;
    }
    f.Close(table, index);
  }
  Report(state, read);
}

// The sixteen fields of a record, found by name (number 0) or by the number found before.
void FieldLookups(benchmark::State& state, Bench& f, bool by_name) {
  int16_t table = 0, index = 0, status = 0;
  f.Open(table, index);
  std::string record, value;
  f.engine.GetREC(table, status, 1, record);
  std::vector<std::string> names;
  for (const auto& field : kLayout) names.emplace_back(field.first);
  std::vector<int16_t> numbers(names.size(), 0);
  for (auto _ : state) {
    for (size_t i = 0; i < names.size(); ++i) {
      // By number, the first pass still sends 0 and so looks up by name; the numbers it stores
      // serve every later pass. By name, 0 is sent each time.
      int16_t number = by_name ? 0 : numbers[i];
      f.engine.GetFLD(table, status, number, names[i], value, record);
      numbers[i] = number;
      benchmark::DoNotOptimize(value.data());
    }
  }
  f.Close(table, index);
  Report(state, state.iterations() * names.size());
}

}  // namespace

int main(int argc, char** argv) {
  // A first argument that is a number is the count; the rest are Google Benchmark's.
  uint32_t count = 1000000;
  if (argc > 1 && argv[1][0] >= '0' && argv[1][0] <= '9') {
    count = static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10));
    // Closes the gap left by the count, since Google Benchmark would report it as unrecognized:
    // "prog 5000 --x" becomes "prog --x".
    for (int i = 1; i + 1 < argc; ++i) argv[i] = argv[i + 1];
    --argc;
  }
  Bench bench(count);
  // The registered lambdas hold bench by reference, so it must live until the benchmarks have run.
  const auto add = [&bench](const char* name, void (*run)(benchmark::State&, Bench&)) {
    return benchmark::RegisterBenchmark(name,
                                        [&bench, run](benchmark::State& s) { run(s, bench); });
  };
  // One iteration already adds every company, so the count is fixed; the field lookups below are
  // short and leave it to the library.
  add("AddRecordAndKey", AddRecordAndKey)->Unit(benchmark::kMillisecond)->Iterations(1);
  add("FindEveryKey", FindEveryKey)->Unit(benchmark::kMillisecond)->Iterations(3);
  add("WalkIndex", WalkIndex)->Unit(benchmark::kMillisecond)->Iterations(3);
  add("ReadInIndexOrder", ReadInIndexOrder)->Unit(benchmark::kMillisecond)->Iterations(3);
  add("FieldByName", [](benchmark::State& s, Bench& f) { FieldLookups(s, f, true); });
  add("FieldByNumber", [](benchmark::State& s, Bench& f) { FieldLookups(s, f, false); });
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
