#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "merge/company_key.h"
#include "merge/merge_context.h"

namespace jb::merge {

// Whether an index and its table agree, checked while a reader walks the index: that
// no company would be lost or doubled by a merge of them. A disagreement is a record no
// entry names whose company will not be in the new pair (unless a unique index on an
// expression of COMPANY has its key: dBASE leaves out later duplicates). A key that is
// not what its record gives (an index out of date) loses nothing, since the new index is
// built from the records; nor does an entry that names a record a second time (the
// record is taken once), a record marked deleted that no entry names, or, as far as can
// be told, a record a unique index on another expression leaves out. What is found goes
// to the Findings the check is given, which decide what it means.
class IndexCheck {
 public:
  class Findings {
   public:
    virtual ~Findings() = default;
    // A record no entry names whose company would be lost ("record 7 (ACME)"), and how many
    // of the table's records no entry names.
    virtual void NamedByNone(const std::string& record, uint32_t without_entry,
                             uint32_t records) = 0;
    virtual void KeyOutOfDate(const std::string& finding) = 0;
    // An entry that names a record an earlier entry named: "Two entries name record 7
    // (ACME)".
    virtual void NamedAgain(const std::string& finding) = 0;
    // A record marked deleted that no entry names, and whose company the new pair will
    // lack: "record 7 (ACME)".
    virtual void DeletedUnnamed(const std::string& record) = 0;
    // A record a unique index on another expression leaves out: "record 7 (ACME)".
    virtual void LeftOut(const std::string& record) = 0;
    // A later duplicate a unique index on an expression of COMPANY leaves out.
    virtual void Repeated() = 0;
    // A record that cannot be read once the walk is done; the check ends there.
    virtual void Unreadable(int16_t status, const std::string& operation) = 0;
  };

  IndexCheck(dbase::Engine& db, Findings& findings, double records, const std::string& expression,
             int16_t key_length, int16_t unique, int16_t numeric);

  // The next entry will name this record: its mark is fetched from memory meanwhile.
  void Expect(double record) const {
    const auto n = static_cast<uint32_t>(record);
    if (n >= 1 && n <= records_) __builtin_prefetch(&named_[(n - 1) / 64]);
  }

  // An entry of the walk, its record read and its COMPANY taken. False when an earlier
  // entry named the record already: the reader has taken it.
  bool Entry(double record, const std::string& key, const std::string& company) {
    const auto n = static_cast<uint32_t>(record);
    uint64_t& word = named_[(n - 1) / 64];
    const uint64_t bit = uint64_t{1} << ((n - 1) % 64);
    if ((word & bit) != 0) [[unlikely]] {
      findings_.NamedAgain("Two entries name " + Record(n, company));
      return false;
    }
    word |= bit;
    ++entries_;
    if (key_ && !IsKeyOf(key, company)) KeyOutOfDate(n, key, company);
    return true;
  }

  // After the walk: the records no entry named, each read into buffer. in_new_pair(company,
  // record) answers whether the new pair has the company (and counts it as the pass's).
  void Finish(int16_t table, int16_t index, std::string& buffer, std::string& company,
              int16_t& company_field,
              const std::function<bool(const std::string& company, double record)>& in_new_pair);

 private:
  bool IsKeyOf(const std::string& key, const std::string& company) {
    if (key_->IsCompany() && key.size() == company.size()) return key == company;
    key_->Compute(company, key.size(), computed_);
    return key == computed_;
  }
  std::optional<bool> LaterDuplicate(int16_t table, int16_t index, const std::string& company,
                                     std::string& buffer, int16_t& company_field);
  void KeyOutOfDate(uint32_t record, const std::string& key, const std::string& company);
  // "record 7 (ACME)".
  static std::string Record(uint32_t record, const std::string& company);
  bool ReadCompany(int16_t table, double record, std::string& buffer, std::string& company,
                   int16_t& company_field);
  uint32_t Unnamed(uint32_t after) const;

  dbase::Engine& db_;
  Findings& findings_;
  uint32_t records_;
  bool unique_;
  size_t key_length_;
  std::optional<CompanyKey> key_;  // nothing when the keys are of anything else
  std::string computed_;           // the key an entry's record gives
  std::vector<uint64_t> named_;    // a bit a record
  uint32_t entries_ = 0;           // records named, each once
};

// What a source of the merge is held to: a disagreement ends the run as a database error
// does, naming the pair; a key out of date, a record named again, a deleted one no entry
// names, a record left out and a repeat are counted in the pass, for the summary and the
// box before the question.
class SourceFindings final : public IndexCheck::Findings {
 public:
  SourceFindings(MergeContext& m, RunReport::Pass& pass, std::string table_name,
                 std::string index_name)
      : m_(m),
        pass_(pass),
        table_name_(std::move(table_name)),
        index_name_(std::move(index_name)) {}
  [[noreturn]] void NamedByNone(const std::string& record, uint32_t without_entry,
                                uint32_t records) override;
  void KeyOutOfDate(const std::string& finding) override;
  void NamedAgain(const std::string& finding) override;
  void DeletedUnnamed(const std::string& record) override;
  void LeftOut(const std::string& record) override;
  void Repeated() override { ++pass_.repeated; }
  [[noreturn]] void Unreadable(int16_t status, const std::string& operation) override;

 private:
  MergeContext& m_;
  RunReport::Pass& pass_;
  const std::string table_name_;
  const std::string index_name_;
};

// A key or a company as the messages show it: without the blanks that fill it, and the
// bytes that show nothing on the screen as escapes, \0 for NUL and \xFF for FFh, a run of
// them once with its length (\0{26}). The backslash and the brace are escaped too, so
// two different keys never look the same, and a key's padding keeps its line short. Its
// bytes stay code page 437, for a box (the summary shows them as glyphs, SummaryText):
// unlike the names app::Escaped takes to the terminal, every other byte has a glyph.
std::string VisibleText(const std::string& text);

// Before the question: a message box naming the records of each source that no entry of
// its index named and the new pair will lack, if there are any.
void ShowRecordsLeftOut(MergeContext& m);

}  // namespace jb::merge
