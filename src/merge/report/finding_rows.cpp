/*
 * Writes the findings of a check as CSV rows, opening the file only when the first row or the end
 * asks for it. The first error is remembered, and later rows are then dropped without a word until
 * Complete returns it.
 */
#include "merge/report/finding_rows.h"

#include <cstring>
#include <string_view>

#include "merge/report/csv.h"

namespace jb::report {
namespace {

constexpr std::string_view kHeader = "pair,record,key,finding\r\n";

}  // namespace

bool FindingRows::Opened() {
  if (opened_ || error_ != 0) return error_ == 0;
  // Set before the attempt, so the header is written once at most.
  opened_ = true;
  error_ = file_.Open(permissions_);
  if (error_ != 0) return false;
  char* out = file_.Room(kHeader.size());
  if (out == nullptr) {
    error_ = file_.Error();
    return false;
  }
  std::memcpy(out, kHeader.data(), kHeader.size());
  file_.Took(out + kHeader.size());
  return true;
}

void FindingRows::Add(const char* table, const char* index, const std::string& finding,
                      double record, const std::string& key) {
  if (!Opened()) return;
  const std::string pair = std::string(table) + " and " + index;
  // Quotes can double the pair and the finding; the 64 covers their outer quotes, the separators,
  // the number and the line end.
  char* out = file_.Room(2 * pair.size() + 2 * finding.size() + MostForCp437(key.size()) + 64);
  if (out == nullptr) {
    error_ = file_.Error();
    return;
  }
  out = Separator(Utf8Field(out, pair));
  out = Separator(NumberField(out, record));
  std::string padded = key;  // Cp437Field reads past its end
  padded.resize(key.size() + 16);
  out = Separator(Cp437Field(out, padded.data(), key.size()));
  out = Utf8Field(out, finding);
  file_.Took(EndRow(out));
}

int FindingRows::Complete() {
  // With no findings this is what creates the file, holding the header alone.
  if (!Opened()) return error_;
  return error_ = file_.Complete();
}

}  // namespace jb::report
