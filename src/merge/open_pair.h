#pragma once

#include <cstdint>

#include "dbase/engine.h"

namespace jb::merge {

// The handles of a table and of its index (opened twice where a walk and searches go on
// side by side), closed on every way out.
struct OpenPair {
  explicit OpenPair(dbase::Engine& engine) : db(engine) {}
  ~OpenPair() {
    int16_t status = 0;
    if (table != 0) db.CloseDBF(table, status, 1);
    for (int16_t* handle : {&index, &second_index}) {
      if (*handle != 0) db.CloseNDX(*handle, status);
    }
  }
  OpenPair(const OpenPair&) = delete;
  OpenPair& operator=(const OpenPair&) = delete;
  dbase::Engine& db;
  int16_t table = 0, index = 0, second_index = 0;
};

}  // namespace jb::merge
