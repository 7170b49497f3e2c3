#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "merge/company_key.h"
#include "merge/merge_context.h"

namespace jb::merge {

// Whether a source index and its table agree, checked while the merge walks the index.
// The merge refuses an index that would lose or double a company: an entry that names a
// record twice, or a record no entry names whose company will not be in the new pair
// (unless a unique index on an expression of COMPANY has its key: dBASE leaves out later
// duplicates). A key that is not what its record gives (an index out of date) loses
// nothing, since the new index is built from the records: it is noted for the summary.
// So is a record a unique index on another expression leaves out, which the run says
// before its question (ShowRecordsLeftOut).
class IndexCheck {
 public:
  // What a disagreement does: end the run as a database error does (a source of the
  // merge), or throw a Disagreement for a caller that reports it in words of its own;
  // there a key out of date is a disagreement too.
  enum class OnDisagreement { EndTheRun, Throw };
  struct Disagreement {
    std::string finding;  // what was found, "|" between its lines
  };

  IndexCheck(MergeContext& m, const std::string& table_name, const std::string& index_name,
             double records, const std::string& expression, int16_t key_length, int16_t unique,
             int16_t numeric, OnDisagreement on_disagreement = OnDisagreement::EndTheRun);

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
    if (key_ && !IsKeyOf(key, company)) KeyOutOfDate(n, key, company);
  }

  // After the walk: the records no entry named, each read. in_new_pair(company) answers
  // whether the new pair has the company (and counts it as the pass's).
  void Finish(int16_t table, int16_t index, std::string& buffer, std::string& company,
              int16_t& company_field,
              const std::function<bool(const std::string& company)>& in_new_pair);

 private:
  bool IsKeyOf(const std::string& key, const std::string& company) {
    if (key_->IsCompany() && key.size() == company.size()) return key == company;
    key_->Compute(company, key.size(), computed_);
    return key == computed_;
  }
  bool LaterDuplicate(int16_t table, int16_t index, const std::string& company, std::string& buffer,
                      int16_t& company_field);
  void KeyOutOfDate(uint32_t record, const std::string& key, const std::string& company);
  void LeftOut(uint32_t record, const std::string& company);
  [[noreturn]] void TwoEntries(uint32_t record, const std::string& company);
  [[noreturn]] void NamedByNone(uint32_t record, const std::string& company);
  [[noreturn]] void Mismatch(const std::string& finding, const std::string& consequence);
  uint32_t Unnamed(uint32_t after) const;

  MergeContext& m_;
  const std::string& table_name_;
  const std::string& index_name_;
  uint32_t records_;
  OnDisagreement on_disagreement_;
  bool unique_;
  size_t key_length_;
  std::optional<CompanyKey> key_;  // nothing when the keys are of anything else
  std::string computed_;           // the key an entry's record gives
  std::vector<uint64_t> named_;    // a bit a record
  uint32_t entries_ = 0;           // records named, each once
};

// A key or a company as the messages show it: without the blanks that fill it, and the
// bytes that show nothing on the screen as escapes, \0 for NUL and \xFF for FFh, a run of
// them once with its length (\0{26}). The backslash and the brace are escaped too, so
// two different keys never look the same, and a key's padding keeps its line short.
std::string VisibleText(const std::string& text);

// Before the question: a message box naming the records of each source that no entry of
// its index named and the new pair will lack, if there are any.
void ShowRecordsLeftOut(MergeContext& m);

}  // namespace jb::merge
