#pragma once

#include <cstdint>
#include <string>

#include "merge/merge_context.h"

namespace jb::merge {

// Creates the empty table of the current layout and its unique COMPANY index, both left
// open; ends the program after a report when the database services refuse.
void CreateNewDatabase(MergeContext& m, const std::string& table_name,
                       const std::string& index_name, int16_t& table, int16_t& record_length,
                       int16_t& index);

}  // namespace jb::merge
