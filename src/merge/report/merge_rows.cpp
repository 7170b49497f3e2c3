/*
 * Unpacks the entries that MergeReport packed and makes a CSV row of each, along with the header
 * those rows must match. Only a company in both sources has its records compared; other rows get
 * empty cells instead. The field columns start at the layout's field 1, in the header and in the
 * rows alike. Room is secured once per row, so the helpers append without checking.
 */
#include "merge/report/merge_rows.h"

#include <algorithm>
#include <cstring>

#include "merge/report/csv.h"

namespace jb::report {
namespace {

using merge::EntryFate;

// A row at its longest: every field of the layout twice, as the widest UTF-8 it can be,
// quoted, with the field names and the rest.
constexpr size_t kLongestRow = 4096;
// For 330 bytes MostForCp437 gives 1008, so the sum is 2 * 1008 + 512 = 2528. A wider layout has
// to raise these numbers, since MakeRows relies on the bound for its room.
static_assert(2 * MostForCp437(330) + 512 < kLongestRow);

// Append copies these words as they are, so those with a comma bring their own quotes.
std::string_view FateWords(EntryFate fate) {
  switch (fate) {
    case EntryFate::Yours:
      return "yours";
    case EntryFate::RepeatedInYours:
      return "\"repeated in yours, kept once\"";
    case EntryFate::Added:
      return "added from the release";
    case EntryFate::InBoth:
      return "\"in both, yours kept\"";
    case EntryFate::RepeatedInRelease:
      return "repeated in the release";
  }
  return "";
}

char* Append(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

// The comparison's columns of a company in both: the names of the fields that differ,
// then the release's value and yours of each.
char* Compared(char* out, const FieldComparison& fields, std::string_view source,
               std::string_view user, double& disagreements) {
  std::array<size_t, FieldComparison::kFields> source_sizes, user_sizes;
  const uint32_t differing = fields.Differing(source, user, source_sizes, user_sizes);
  if (differing != 0) ++disagreements;
  *out++ = ',';
  bool first = true;
  for (size_t f = 1; f < FieldComparison::kFields; ++f) {
    if ((differing & (uint32_t{1} << f)) == 0) continue;
    if (!first) *out++ = ' ';
    first = false;
    out = Append(out, company::kLayout[f].name);
  }
  for (size_t f = 1; f < FieldComparison::kFields; ++f) {
    *out++ = ',';
    // A field that agrees still takes its two cells, left empty, to keep later columns in place.
    if ((differing & (uint32_t{1} << f)) == 0) {
      *out++ = ',';
      continue;
    }
    out = Separator(Cp437Text(out, fields.SourceValue(f, source).data(), source_sizes[f]));
    out = Cp437Text(out, fields.NewValue(f, user).data(), user_sizes[f]);
  }
  return out;
}

}  // namespace

std::string RowsHeader() {
  std::string header =
      "company,what became of it,record in its table,record in the new table,"
      "fields that differ";
  for (size_t f = 1; f < FieldComparison::kFields; ++f) {
    const std::string name = company::kLayout[f].name;
    header += ",release's " + name + ",your " + name;
  }
  return header + "\r\n";
}

size_t MakeRows(const FieldComparison& fields, const char* begin, const char* end,
                std::vector<char>& made, double& disagreements) {
  size_t used = 0;
  while (begin < end) {
    RowHead head;
    // Copied out because heads follow texts of any length and may lie unaligned.
    std::memcpy(&head, begin, sizeof head);
    const char* company = begin + sizeof head;
    const char* source = company + head.company_size;
    const char* user = source + head.record_size;
    begin = user + head.new_record_size;
    // May move the buffer, so used is an offset and out is taken afresh afterwards. An empty
    // buffer grows to 4096; after a row of 200 bytes, 3896 are left, too few, and it doubles to
    // 8192.
    if (made.size() - used < kLongestRow)
      made.resize(std::max(2 * made.size(), used + kLongestRow));
    char* out = made.data() + used;
    out = Separator(Cp437Field(out, company, head.company_size));
    out = Separator(Append(out, FateWords(head.fate)));
    out = Separator(NumberField(out, head.source_number));
    out = NumberField(out, head.new_number);
    if (head.fate == EntryFate::InBoth) {
      out = Compared(out, fields, {source, head.record_size}, {user, head.new_record_size},
                     disagreements);
    } else {
      // As many commas as Compared writes: one before the names and two for each field from 1 on.
      // With 10 fields that is 1 + 2 * 9 = 19.
      std::memset(out, ',', 2 * FieldComparison::kFields - 1);
      out += 2 * FieldComparison::kFields - 1;
    }
    used = static_cast<size_t>(EndRow(out) - made.data());
  }
  // The buffer is usually longer than this; only the bytes up to used are rows.
  return used;
}

}  // namespace jb::report
