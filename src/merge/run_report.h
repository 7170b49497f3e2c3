#pragma once

#include <optional>
#include <string>

#include "merge/outcome.h"

namespace jb::merge {

// What a run found and did, for the plain summary written after the screen is given
// back. The run fills it as it goes, so that it is right however the program ends.
struct RunReport {
  // One transfer pass: whether its table was there, the entries its index gave, and the
  // companies it added to the new pair.
  struct Pass {
    bool found = false;
    double entries = 0;
    double added = 0;
    // Records whose company the passes before brought (in the supplied pass: companies
    // you have), each company once; and records that repeat a company listed before them
    // in this table, walked or left out as later duplicates. Each company is kept once.
    double present = 0;
    double repeated = 0;
    // Records no entry of a unique index on another expression named, whose companies the
    // pass did not bring either; the first as the messages name it: "record 7 (ACME)".
    double left_out = 0;
    std::string first_left_out;
    // Entries whose key is not what their record gives (an index out of date, which loses
    // nothing); the first as the check says it, "|" between its lines.
    double stale = 0;
    std::string first_stale;
    // Entries that name a record an earlier entry named (the record is taken once); the
    // first as the check says it.
    double named_again = 0;
    std::string first_named_again;
    // Records marked deleted that no entry names, whose companies the pass did not bring
    // either; the first as the messages name it.
    double deleted_unnamed = 0;
    std::string first_deleted_unnamed;
  };
  Pass user, supplied;
  // Where this user could not give the new pair the owner or the group of the user's pair:
  // the names of those of the new pair and of the user's, as the system knows them (empty
  // where they agree).
  std::string new_owner, user_owner, new_group, user_group;
  // Of another group, the new pair may be read by its owner alone.
  bool owner_alone = false;
  // Why the new pair could not be given the user's access ACL (it is then its owner's
  // alone); empty when it was, or there was none.
  std::string access_list_lost;
  // --undo: the files of the merged pair written after the merge put them in place, and
  // when ("KVARDB.DAT was changed at 2027-01-05 07:04:20", a list).
  std::string changed_after_merge;
  // The directory the run works in, as the summary names it ("" for "this directory").
  std::string directory;
  // What the run was doing, for a database error: "copying KVARDB.DAT ...".
  std::string step;
  // The summary of how the run ended, set before each last screen; empty while the
  // run is still on its way (an end then changed nothing).
  std::string summary;
  // The line a report of the entries adds to the summary once it is written whole: how
  // many companies the two pairs disagree on, and where it is.
  std::string report_written;
  // What is said even after --quiet, after the summary: what the checks of the indexes
  // found, a disk that reported an error once the names were exchanged.
  std::string warnings;
  // How the run ends, once that is decided and only the key that leaves its last screen
  // is awaited: input that ends there changes nothing of it.
  std::optional<Outcome> outcome;
};

}  // namespace jb::merge
