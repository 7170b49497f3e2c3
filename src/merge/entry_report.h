#pragma once

#include <cstdint>
#include <string>

namespace jb::merge {

struct MergeContext;

// What became of a source entry (or of a record its index left out whose company the
// new pair has): the user's, kept; a repeat of a company the user's table listed before
// it, kept once; a company of the release added; a company the user has, whose record was
// kept; a repeat of a company the release listed before it.
enum class EntryFate : uint8_t { Yours, RepeatedInYours, Added, InBoth, RepeatedInRelease };

// Told what the merge did with every source entry, as it goes (joinbase --report). The
// run calls Begin before it makes the new pair (with the permission bits it has), Entry
// for each entry of both passes, and Complete once the new pair is closed, before its
// question; each ends the run (RunEnd) when what it writes cannot be written.
class EntryReport {
 public:
  virtual ~EntryReport() = default;
  virtual void Begin(MergeContext& m, uint32_t permissions) = 0;
  // The entry's record as its source table holds it, its COMPANY and its number there,
  // and the company's record in the new table: the one added, or the one that had it.
  virtual void Entry(EntryFate fate, int16_t source_table, const std::string& source_record,
                     const std::string& company, double source_number, int16_t new_table,
                     double new_number) = 0;
  virtual void Complete(MergeContext& m) = 0;
};

// The fate of an entry of the user's pass (users) or the release's: added to the new
// table, else found there from a pass before (first_from_before, met for the first time)
// or from this one.
inline EntryFate FateOf(bool users, bool added, bool first_from_before) {
  if (users) return added ? EntryFate::Yours : EntryFate::RepeatedInYours;
  if (added) return EntryFate::Added;
  return first_from_before ? EntryFate::InBoth : EntryFate::RepeatedInRelease;
}

}  // namespace jb::merge
