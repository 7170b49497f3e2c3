#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "merge/merge_context.h"

namespace jb::merge {

// Whether a source index and its table agree, checked while the merge walks the index:
// no entry names a record twice; every record is named by an entry (in a unique index a
// record may be left out only when its key is there, as dBASE leaves out later
// duplicates); and in an index on the COMPANY field itself, each entry's key is its
// record's COMPANY. A damaged or stale index would otherwise drop companies unseen.
// When they disagree, the run ends as on a database error, with what was found.
class IndexCheck {
 public:
  // What a disagreement does: end the run as a database error does (a source of the
  // merge), or throw a Disagreement for a caller that reports it in words of its own.
  enum class OnDisagreement { EndTheRun, Throw };
  struct Disagreement {
    std::string finding;  // what was found, "|" between its lines
  };

  IndexCheck(MergeContext& m, const std::string& table_name, const std::string& index_name,
             double records, const std::string& expression, int16_t unique, int16_t numeric,
             OnDisagreement on_disagreement = OnDisagreement::EndTheRun);

  // The next entry will name this record: its mark is fetched from memory meanwhile.
  void Expect(double record) const {
    const auto n = static_cast<uint32_t>(record);
    if (n >= 1 && n <= records_) __builtin_prefetch(&named_[(n - 1) / 64]);
  }

  // An entry of the walk, its record read and its COMPANY taken.
  void Entry(double record, const std::string& key, const std::string& company) {
    const auto n = static_cast<uint32_t>(record);
    uint64_t& word = named_[(n - 1) / 64];
    const uint64_t bit = uint64_t{1} << ((n - 1) % 64);
    if ((word & bit) != 0) TwoEntries(n, company);
    word |= bit;
    ++entries_;
    if (keys_are_company_ && key != company) KeyIsNotCompany(n, key, company);
  }

  // After the walk: the records no entry named. Reads each such record of a unique
  // index on COMPANY, and looks its key up there.
  void Finish(int16_t table, int16_t index, std::string& buffer, std::string& company,
              int16_t& company_field);

 private:
  [[noreturn]] void TwoEntries(uint32_t record, const std::string& company);
  [[noreturn]] void KeyIsNotCompany(uint32_t record, const std::string& key,
                                    const std::string& company);
  [[noreturn]] void NamedByNone(uint32_t record, const std::string& company);
  [[noreturn]] void Mismatch(const std::string& finding);
  uint32_t Unnamed(uint32_t after) const;

  MergeContext& m_;
  const std::string& table_name_;
  const std::string& index_name_;
  uint32_t records_;
  OnDisagreement on_disagreement_;
  bool unique_;
  bool keys_are_company_;
  std::vector<uint64_t> named_;  // a bit a record
  uint32_t entries_ = 0;         // records named, each once
};

}  // namespace jb::merge
