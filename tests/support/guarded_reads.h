#pragma once

#include "app/process.h"
#include "pc/files/mapped_reads.h"

namespace jb::test {

// The system's files as joinbase has them: a test program guards its mapped reads as
// joinbase does, so the files read in bulk are read from mappings.
inline pc::BusErrors GuardedBusErrors() {
  return app::GuardMappedReads() ? pc::BusErrors::Guarded : pc::BusErrors::Unguarded;
}

}  // namespace jb::test
