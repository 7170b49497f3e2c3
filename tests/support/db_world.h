#pragma once

#include <map>
#include <string>

#include "dbase/engine.h"
#include "dbase/status.h"
#include "pc/files/posix_file_system.h"
#include "pc/testing/fault_injecting_file_system.h"
#include "pc/testing/fixed_clock.h"
#include "support/guarded_reads.h"
#include "support/padded.h"
#include "support/temp_dir.h"

namespace jb::test {

using Env = std::map<std::string, std::string>;

// A directory, real files behind a layer that can make a chosen call fail, a clock and
// an engine with an environment of the test's choosing.
struct DbWorld {
  // Unguarded: the files' reads are never mapped.
  explicit DbWorld(Env env = {}, pc::BusErrors bus_errors = GuardedBusErrors())
      : environment(std::move(env)),
        posix(bus_errors),
        engine(file_system, clock, [this](const char* name) -> const char* {
          auto it = environment.find(name);
          return it == environment.end() ? nullptr : it->second.c_str();
        }) {}

  std::string operator/(const std::string& name) const { return dir / name; }

  // A table of the given character fields, built and open.
  int16_t CreateTable(const std::string& name,
                      const std::vector<std::pair<std::string, int16_t>>& fields) {
    // Type 3 is a dBASE table without a memo file. A handle of 0 is returned for failure, so
    // callers should check for it.
    int16_t handle = 0, status = 0, type = 3;
    engine.OpenDBF(handle, status, dir / name, type, 1);
    if (status != 0) return 0;
    int16_t number = 0;
    for (const auto& [field, width] : fields) {
      engine.DefineFLD(handle, status, ++number, field, "C", width, 0);
    }
    engine.BuildDBF(handle, status);
    return status == 0 ? handle : 0;
  }

  // The status goes to the caller, so a test can expect a particular failure.
  int16_t OpenTable(const std::string& path, int16_t& status) {
    int16_t handle = 0, type = 0;
    engine.OpenDBF(handle, status, path, type, 0);
    return handle;
  }

  int16_t CreateIndex(const std::string& name, int16_t key_length, bool unique,
                      const std::string& expression = "COMPANY") {
    // The last argument of OpenNDX is 2 to create an index here and 0 in OpenIndex to open one
    // that exists.
    int16_t handle = 0, status = 0, type = 3, u = unique ? 1 : 0, numeric = 0;
    std::string e = expression;
    engine.OpenNDX(handle, status, dir / name, type, u, e, key_length, numeric, 2);
    return status == 0 ? handle : 0;
  }

  int16_t OpenIndex(const std::string& path, int16_t& status) {
    int16_t handle = 0, type = 0, unique = 0, key_length = 0, numeric = 0;
    std::string expression;
    engine.OpenNDX(handle, status, path, type, unique, expression, key_length, numeric, 0);
    return handle;
  }

  // Every entry of an index in order, as key and record number.
  std::vector<std::pair<std::string, uint32_t>> Walk(int16_t index, int16_t& end_status) {
    std::vector<std::pair<std::string, uint32_t>> entries;
    std::string key;
    double record = 0;
    // -2 asks for the first entry; after that, 1 asks for the next. end_status keeps what stopped
    // the walk, so the caller can tell the end of the index from a failed read.
    int16_t mode = -2;
    for (;;) {
      engine.SeekNDX(index, end_status, key, record, mode);
      if (end_status != 0) break;
      entries.emplace_back(key, static_cast<uint32_t>(record));
      mode = 1;
    }
    return entries;
  }

  // The order of these members matters: they are built from top to bottom, and the engine needs
  // the environment, the file system and the clock before it. They go in reverse, the engine first
  // and the directory last.
  TempDir dir;
  std::map<std::string, std::string> environment;
  pc::PosixFileSystem posix;
  pc::FaultInjectingFileSystem file_system{posix};
  pc::FixedClock clock;
  dbase::Engine engine;
};

}  // namespace jb::test
