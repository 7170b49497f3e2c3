#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "dbase/engine.h"
#include "pc/files/file_system.h"

namespace jb::merge {

// What a check of a table and its index found.
struct PairCheck {
  static constexpr size_t kShown = 5;

  bool table_there = false;
  bool index_there = false;
  double records = 0;  // the records of the table
  // What was found, a sentence each as it follows "KVARDB.DAT and KVARNDX.DAT: ", the
  // first kShown of them; found counts them all.
  std::vector<std::string> findings;
  size_t found = 0;
  // Whether a merge would take the pair as a source: it finds nothing of what was found,
  // or nothing that stops it (keys out of date or out of order, a record named twice, a
  // deleted record no entry names, records a unique index on another expression leaves
  // out, a header that counts more records than the file holds while the index names none
  // of them). Otherwise the first finding that stops it.
  bool merge_takes = true;
  std::string first_fault;
  // The index's expression, as the lines show it, where its keys could not be checked
  // against the records (it is not worked out from COMPANY, or the keys are numbers);
  // empty where they were, or where the walk did not get that far.
  std::string unchecked_keys;

  bool There() const { return table_there || index_there; }
  bool Sound() const { return found == 0; }
  void Found(const std::string& finding, bool a_merge_goes_on);
};

// Checks a table and its index as the merge checks its sources, and more: the header
// against the file's length, the fields of the company directory, each entry's record
// and key, the keys in order and each found by a search, every record named once (a
// unique index may leave later duplicates out, as dBASE does). Reads only: nothing is
// changed or created.
PairCheck CheckPair(dbase::Engine& db, pc::FileSystem& file_system, const std::string& table_name,
                    const std::string& index_name);

}  // namespace jb::merge
