// Opens and walks a table and an index made of fuzzed bytes, then reads the table in the
// index's order. The first two bytes say how many of the rest belong to the table; the
// index takes the remainder.
#include <cstddef>
#include <cstdint>
#include <string>

#include "dbase/engine.h"
#include "pc/testing/fixed_clock.h"
#include "pc/testing/memory_file_system.h"

namespace {

// The table's records read in the order of the index, ahead, through memory lent by a pool
// just large enough to lend some.
void ExerciseReadAhead(jb::pc::MemoryFileSystem& file_system) {
  jb::pc::FixedClock clock;
  jb::dbase::Engine engine(file_system, clock, [](const char* name) -> const char* {
    return std::string(name) == "DBPOOL" ? "64" : nullptr;
  });
  int16_t table = 0, index = 0, status = 0, type = 0, unique = 0, key_length = 0, numeric = 0;
  std::string expression, key, record;
  engine.OpenDBF(table, status, "T.DBF", type, 0);
  engine.OpenNDX(index, status, "X.NDX", type, unique, expression, key_length, numeric, 0);
  engine.FollowNDX(table, status, index);
  if (status != 0) return;
  double entry = 0;
  engine.SeekNDX(index, status, key, entry, -2);
  for (int steps = 0; status == 0 && steps < 4096; ++steps) {
    int16_t read = 0;
    engine.GetREC(table, read, entry, record);
    engine.SeekNDX(index, status, key, entry, 1);
  }
}

void Exercise(const uint8_t* data, size_t size) {
  if (size < 2) return;
  const size_t split = std::min<size_t>(size - 2, static_cast<size_t>(data[0] | (data[1] << 8)));
  jb::pc::MemoryFileSystem file_system;
  file_system.Put("T.DBF", std::string(reinterpret_cast<const char*>(data + 2), split));
  file_system.Put("X.NDX",
                  std::string(reinterpret_cast<const char*>(data + 2 + split), size - 2 - split));
  jb::pc::FixedClock clock;
  jb::dbase::Engine engine(file_system, clock, [](const char* name) -> const char* {
    return std::string(name) == "DBPOOL" ? "16" : nullptr;  // a small pool: eviction too
  });

  int16_t table = 0, status = 0, type = 0;
  engine.OpenDBF(table, status, "T.DBF", type, 0);
  if (status == 0) {
    int16_t memo = 0, fields = 0, length = 0;
    double count = 0;
    std::string date, record, value;
    engine.StatDBF(table, status, type, memo, count, fields, length, date);
    for (double n = 1; n <= count && n <= 64; ++n) {
      engine.GetREC(table, status, n, record);
      for (int16_t f = 1; f <= fields && status == 0; ++f) {
        int16_t number = f;
        engine.GetFLD(table, status, number, "", value, record);
      }
    }
    double added = 0;
    engine.AddREC(table, status, added, record);
    engine.CloseDBF(table, status, 1);
  }

  int16_t index = 0, unique = 0, key_length = 0, numeric = 0;
  std::string expression, key;
  engine.OpenNDX(index, status, "X.NDX", type, unique, expression, key_length, numeric, 0);
  if (status == 0) {
    double record = 0;
    std::string first;
    engine.SeekNDX(index, status, key, record, -2);
    if (status == 0) first = key;
    while (status == 0) engine.SeekNDX(index, status, key, record, 1);
    key = first;
    engine.SeekNDX(index, status, key, record, 0);
    std::string fresh(static_cast<size_t>(key_length > 0 ? key_length : 1), 'Q');
    for (int i = 0; i < 8; ++i) {
      fresh[0] = static_cast<char>('A' + i * 3);
      engine.AddNDX(index, status, fresh, i + 1);
    }
    engine.SeekNDX(index, status, key, record, -2);
    while (status == 0) engine.SeekNDX(index, status, key, record, 1);
    engine.CloseNDX(index, status);
  }
  ExerciseReadAhead(file_system);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Exercise(data, size);
  return 0;
}
