#pragma once

#include <cstddef>
#include <functional>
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

  // What could not be read at all (the system, a device, the settings or memory
  // refused: no permission, no descriptor or handle left, a read fault), which says
  // nothing of the bytes: its status (0 when all could be read) and the operation, as a
  // database error report names it ("Opening database KVARDB.OLD"). The check stops
  // there, unless only the second handle for the searches was refused (searches_only):
  // then all the rest was checked, merge_takes too.
  int16_t refused = 0;
  std::string refused_operation;
  bool searches_only = false;

  // Told of every finding as it is made (--check --report): its words, the record it is
  // about (0 for none) and the entry's key (code page 437, empty for none).
  using EachFinding =
      std::function<void(const std::string& finding, double record, const std::string& key)>;
  EachFinding each;

  bool There() const { return table_there || index_there; }
  bool Sound() const { return found == 0; }
  // Whether everything could be read; whether all but the searches could.
  bool Read() const { return refused == 0; }
  bool ReadThrough() const { return refused == 0 || searches_only; }
  void Found(const std::string& finding, bool a_merge_goes_on, double record = 0,
             const std::string& key = {});
  void Refused(int16_t status, const std::string& operation, bool searches = false);
};

// Checks a table and its index as the merge checks its sources, and more: the header
// against the file's length, the fields of the company directory, each entry's record
// and key, the keys in order and each found by a search, every record named once (a
// unique index may leave later duplicates out, as dBASE does). A file that cannot be read
// is no finding: refused says what refused it. Reads only: nothing is changed or created.
PairCheck CheckPair(dbase::Engine& db, pc::FileSystem& file_system, const std::string& table_name,
                    const std::string& index_name, const PairCheck::EachFinding& each = {});

}  // namespace jb::merge
