/*
 * Words the end of a run for the plain summary. The functions here build finished text from a
 * RunReport, an ExchangeState or strings the caller has prepared, and SummaryLine closes each
 * line, so that results can be joined end to end. RunSummary puts the last text together from what
 * the run stored in its report. Text that comes from a box or a record, with bars and CP437
 * letters, passes through SummaryText first.
 */
#include "merge/run_summary.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

#include "dbase/status.h"
#include "pc/machine/cp437.h"

namespace jb::merge {
namespace {

std::string Count(double n) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f", n);
  return text;
}

// Chooses the noun by the number: 1 gives "1 company", 0 and 2 give "0 companies" and "2
// companies".
std::string Companies(double n) {
  return Count(n) + (n == 1 ? " company" : " companies");
}

std::string Records(double n) {
  return Count(n) + (n == 1 ? " record" : " records");
}

// Begins with a space, so callers append it straight after a word and put none before it.
std::string In(const RunReport& report) {
  return report.directory.empty() ? " in this directory" : " in " + report.directory;
}

// Shared by the undo, the finished undo and the exchange taken back, which leave the merged
// database under the same two names.
const char* const kAsideAsNew =
    "The merged database is now KVARDB.NEW and KVARNDX.NEW: keep them while you may need"
    " them; a merge asks before it removes them.";

const char* const kNothingRenamed = "nothing was renamed: your files are as they were.";

// The operation may carry a field's value.
std::string DatabaseErrorLine(const std::string& step, int16_t status,
                              const std::string& operation) {
  // For that reason operation is put through SummaryText, while step, one of our own phrases, goes
  // in as it is. The step must read on after "while", as "closing ..." does.
  return SummaryLine("stopped on a database error while " + step + ": " + SummaryText(operation) +
                     " gave status " + std::to_string(status) + " (" + StatusInWords(status) +
                     ").");
}

// Begins with a space because it follows the full stop of the sentence that names the old files.
const char* const kKeepOld =
    " Keep them somewhere safe: they are your previous database, so never delete them."
    " joinbase will not run in this directory while they are here.";

}  // namespace

// Adds the line's end itself: text that brought its own would leave an empty line in the summary.
std::string SummaryLine(const std::string& text) {
  return "joinbase: " + text + "\n";
}

// Turns a message laid out for a box into running text: "ACME|ROAD" becomes "ACME ROAD". It is to
// be applied once, since a second pass would take the UTF-8 bytes of the first for CP437 letters.
std::string SummaryText(const std::string& message) {
  std::string text = message;
  std::replace(text.begin(), text.end(), '|', ' ');
  return pc::Cp437ToUtf8(text);
}

// These four are told in terms of the merge's own tables and indexes; any other status takes the
// library's general words.
std::string StatusInWords(int16_t status) {
  switch (status) {
    case dbase::status::kRecordNumber:
      return "the index names a record that the table does not have: the table was cut"
             " short, or the index is damaged or belongs to another table; rebuild the index"
             " with your dBASE program";
    case dbase::status::kNoSuchField:
      return "the table lacks a field of the company directory";
    case dbase::status::kDuplicateKey:
      return "a company is in the index twice";
    case dbase::status::kKeyLength:
      return "the COMPANY field has another width than the index's key";
  }
  const std::string_view words = dbase::StatusText(status);
  // A status without words still gets a phrase, as DatabaseErrorLine puts the answer in brackets
  // that would otherwise stand empty.
  return words.empty() ? "a status joinbase does not expect here" : std::string(words);
}

// Joins up to three parts: why the program ended, how the run ended, and where the report is. The
// report's line is added only behind a summary; a run that had none yet gets the closing words for
// an undo or a merge instead.
std::string RunSummary(const RunReport& report, const std::optional<pc::EndReason>& ended,
                       bool undo) {
  std::string text;
  if (ended == pc::EndReason::Interrupted) text = SummaryLine("interrupted.");
  // Once the outcome is decided, the end of input changed nothing, so it is not mentioned. An
  // interruption is told either way.
  if (ended == pc::EndReason::InputEnded && !report.outcome) {
    text = SummaryLine("standard input ended while a key was awaited.");
  }
  if (!report.summary.empty()) return text + report.summary + report.report_written;
  return text + SummaryLine(undo ? kNothingRenamed
                                 : "your database was not changed. KVARDB.NEW and KVARNDX.NEW may"
                                   " be incomplete; the next run builds them afresh.");
}

// This and the two below give the phrases that complete "stopped on a database error while ...",
// hence the verb form and no full stop.
std::string StepCreating() {
  return std::string("creating ") + kNewTable + " and " + kNewIndex;
}

std::string StepCopying(const char* table, const char* index) {
  return std::string("copying the companies of ") + table + " and " + index +
         " into the new database";
}

std::string StepClosing() {
  return std::string("closing ") + kNewTable + " and " + kNewIndex;
}

// Gives two lines: what does not match, then what to do about it. The finding is cleaned of bars
// and gets its full stop here; consequence is appended as it stands and so must be a whole
// sentence with its own.
std::string IndexDisagreementSummary(const std::string& index, const std::string& table,
                                     const std::string& finding, const std::string& consequence) {
  return SummaryLine("stopped: the index " + index + " does not match its table " + table + ": " +
                     SummaryText(finding) + ". " + consequence) +
         SummaryLine("your database was not changed. Have " + index +
                     " rebuilt by the program that keeps the database, then run joinbase again. " +
                     kNewTable + " and " + kNewIndex +
                     " may be incomplete; the next run removes them.");
}

// The fate completes "the new database, built from what they held before, ...", so it is a clause
// with a verb and without a full stop.
std::string SourcesChangedSummary(const std::string& changes, const std::string& fate) {
  return SummaryLine(
      "a file changed while joinbase merged and waited for your answer: " + changes +
      ". So nothing was renamed: your files are as they are now, and the new database, built"
      " from what they held before, " +
      fate + ". Run joinbase again to merge what is there now.");
}

// Both option and then are joined on without a space, so each must bring its own: " --undo" gives
// "Run joinbase --undo again". Passed empty, they leave the sentence whole.
std::string ChangedWhileAskedSummary(const std::string& changes, const char* option,
                                     const char* then) {
  return SummaryLine(
      "a file changed while joinbase checked and waited for your answer: " + changes +
      ". So nothing was renamed: your files are as they are now. Run joinbase" + option +
      " again to check what is there now" + then + ".");
}

std::string NamesNotSavedWarning() {
  return SummaryLine(
      "the disk reported an error while saving the new names: check the disk before you go"
      " on.");
}

std::string NothingToUndoSummary(const std::string& where) {
  return SummaryLine(std::string("nothing to undo: neither ") + kOldTable + " nor " + kOldIndex +
                     " is in " + where + ", so there is no previous database to put back.");
}

// The new_files argument decides the second line: empty means that no new database was begun,
// otherwise it names the files that may be incomplete.
std::string DatabaseErrorSummary(const std::string& step, int16_t status,
                                 const std::string& operation, const std::string& new_files) {
  // The pronoun is found from the list itself: "KVARDB.NEW and KVARNDX.NEW" holds " and " and
  // gives "them", a single name gives "it". A caller that joined two names in another way would
  // get the wrong word.
  return DatabaseErrorLine(step, status, operation) +
         SummaryLine(new_files.empty()
                         ? "your database was not changed, and no new one was begun."
                         : "your database was not changed. " + new_files +
                               " may be incomplete; the next run removes " +
                               (new_files.find(" and ") != std::string::npos ? "them" : "it") +
                               " and starts again.");
}

std::string CheckErrorSummary(const std::string& step, int16_t status,
                              const std::string& operation) {
  return DatabaseErrorLine(step, status, operation) + SummaryLine(kNothingRenamed);
}

// Builds one long sentence clause by clause, each starting with its own space or punctuation, and
// closes it before the remark on repeats in the user's table. With 1200 companies added by the
// user's pass and 300 by the supplied one, it says that the tables now hold 1500.
std::string MergedSummary(const RunReport& report) {
  const double total = report.user.added + report.supplied.added;
  std::string text = "merged. " + std::string(kUserTable) + " and " + kUserIndex + In(report) +
                     " now hold " + Companies(total) + ": " + Count(report.user.added) +
                     " from your database";
  if (!report.user.found)
    text += " (there was none: " + std::string(kUserTable) + " was not found)";
  text += " and " + Count(report.supplied.added) + " added from the supplied " + kSuppliedTable;
  const RunReport::Pass& supplied = report.supplied;
  // The supplied records this sentence accounts for: 300 added, 45 present and 5 repeated make
  // 350, so it reads "45 of its 350 were in yours already" and then tells of the 5. Records left
  // out are not in this sum; FindingsSummary reports them.
  const double listed = supplied.added + supplied.present + supplied.repeated;
  // Asked before the counts, which stay 0 for a table that was not there and would read as "none
  // of its 0".
  if (!supplied.found) {
    text += " (it was not found)";
  } else if (supplied.present == 0) {
    text += "; none of its " + Count(listed) + " were in yours already";
  } else {
    text += "; " + Count(supplied.present) + " of its " + Count(listed) +
            " were in yours already (your records of them were kept)";
  }
  if (supplied.repeated > 0) {
    text += ", and " + Count(supplied.repeated) + " repeated a company listed earlier in it";
  }
  text += ".";
  if (report.user.repeated > 0) {
    text += " In your " + std::string(kUserTable) + ", " + Records(report.user.repeated) +
            " repeated a company listed earlier in it; each company was kept once.";
  }
  std::string out = SummaryLine(text);
  // Without a table of the user's there was no database to set aside, and the advice to keep the
  // old files would name files that this merge did not make.
  if (report.user.found) {
    out += SummaryLine("your previous database is now " + std::string(kOldTable) + " and " +
                       kOldIndex + In(report) + "." + kKeepOld);
  }
  return out;
}

// The flag changes only the opening words, so that a run that ended without an answer does not
// claim a no. The count is the same sum as in MergedSummary, here for the files still under their
// new names.
std::string NotRenamedSummary(const RunReport& report, bool answered_no) {
  return SummaryLine(std::string(answered_no ? "you answered no, so nothing" : "nothing") +
                     " was renamed: your database is as it was. The merged database (" +
                     Companies(report.user.added + report.supplied.added) + ") is " + kNewTable +
                     " and " + kNewIndex + In(report) + "; the next run builds it afresh.");
}

// Told while the names are partly exchanged. A merge can go either way from there, so both
// commands are offered; an undo is only offered its own completion. The text in what gets its full
// stop here.
std::string HalfDoneSummary(const std::string& what, const ExchangeState& state) {
  return SummaryLine(what + ". Nothing is lost: " + WhereThePairsAre(state) +
                     (state.direction == Direction::Merge
                          ? ". Run joinbase again to finish the exchange, or joinbase --undo to"
                            " take it back."
                          : ". Run joinbase --undo again to finish putting your previous"
                            " database back."));
}

// The names of the old files matter only when a merge was finished over an existing database.
// After a first installation nothing was set aside, so neither they nor the advice to keep them
// appear.
std::string FinishedSummary(const ExchangeState& state, const std::string& old_table,
                            const std::string& old_index) {
  if (state.direction == Direction::Undo) {
    return SummaryLine("the undo that stopped part-way is finished: " + std::string(kUserTable) +
                       " and " + kUserIndex + " are your previous database again. " + kAsideAsNew);
  }
  std::string text = "the exchange that stopped part-way is finished: " + std::string(kUserTable) +
                     " and " + kUserIndex + " are the new database.";
  if (!state.first_installation) {
    text += " Your previous database is " + old_table + " and " + old_index + "." + kKeepOld;
  }
  return SummaryLine(text);
}

// After a first installation there is no database to call the user's own again, so that half is
// worded apart; the merged files are kept aside in both cases.
std::string TakenBackSummary(const ExchangeState& state) {
  return SummaryLine(std::string("the exchange that stopped part-way is taken back: ") +
                     (state.first_installation ? "you had no database before it. "
                                               : std::string(kUserTable) + " and " + kUserIndex +
                                                     " are your own database again. ") +
                     kAsideAsNew);
}

std::string ExchangeFailedSummary(const std::string& failure, const ExchangeState& state) {
  const bool merge = state.direction == Direction::Merge;
  // With no step of the exchange left standing, the names are as before, and the text says where
  // both databases are. Otherwise the same opening goes to HalfDoneSummary, which tells how to go
  // on.
  if (state.done == 0) {
    return SummaryLine(std::string(merge ? "the names could not be exchanged: "
                                         : "your previous database could not be put back: ") +
                       failure + ". What was renamed was put back: " +
                       (merge ? "your database is as it was. The merged database is " +
                                    std::string(kNewTable) + " and " + kNewIndex + "."
                              : "the merged database is still " + std::string(kUserTable) +
                                    " and " + kUserIndex + ", your previous one " + kOldTable +
                                    " and " + kOldIndex + "."));
  }
  return HalfDoneSummary(std::string(merge ? "the names could not be exchanged: "
                                           : "your previous database could not be put back: ") +
                             failure,
                         state);
}

std::string UndoneSummary(const RunReport& report) {
  // The changes made since the merge are in the merged database alone, so this text says that the
  // restored one lacks them and gives that as the reason to keep the files, in place of the
  // general advice.
  if (!report.changed_after_merge.empty()) {
    return SummaryLine(
        "undone: " + std::string(kUserTable) + " and " + kUserIndex + In(report) +
        " are your previous database again. The merged database is now " + kNewTable + " and " +
        kNewIndex + ", with what was changed in it after the merge (" + report.changed_after_merge +
        "), which your previous database lacks: keep them while you may need"
        " those changes; a merge asks before it removes them.");
  }
  return SummaryLine("undone: " + std::string(kUserTable) + " and " + kUserIndex + In(report) +
                     " are your previous database again. " + kAsideAsNew);
}

// Changes made after the merge add a sentence of warning, since a later undo would set them aside
// together with the merged database.
std::string UndoDeclinedSummary(const RunReport& report, bool answered_no) {
  return SummaryLine(std::string(answered_no ? "you answered no, so nothing" : "nothing") +
                     " was renamed: " + kUserTable + " and " + kUserIndex + In(report) +
                     " are the merged database, and your previous one is still " + kOldTable +
                     " and " + kOldIndex + "." +
                     (report.changed_after_merge.empty()
                          ? ""
                          : " The merged database was changed after the merge put it in place (" +
                                report.changed_after_merge +
                                "): an undo sets those changes aside with it."));
}

// The pronoun is fetched once and used three times, while found.both picks the verb, so the two
// have to agree on whether one file or two were found.
std::string KeptSetAsideSummary(const SetAsidePair& found, bool answered_no) {
  const std::string them = found.Them();
  return SummaryLine(std::string(answered_no ? "you answered no, so nothing" : "nothing") +
                     " was merged and nothing removed: " + found.names + " in " + found.where +
                     (found.both ? " are" : " is") + " as before. To keep " + them + ", move " +
                     them + " out of this directory or give " + them +
                     " other names, then run joinbase again.");
}

// The changes go in the middle of a sentence, after a comma and before a colon, so they come
// without a full stop.
std::string AnsweredNoAfterChangesSummary(const std::string& changes) {
  return SummaryLine("you answered no, so nothing was renamed. While the question waited, " +
                     changes + ": the files are as they are now.");
}

// Goes through the user's pass and then the supplied one, adding a line for each kind of finding
// whose count is above 0. When there are none the result is empty, so it can be appended without a
// test.
std::string FindingsSummary(const RunReport& report) {
  std::string out;
  // Both tuples must have the same type, as the list's type is deduced from them; they hold
  // pointers, so the passes and their strings are not copied.
  for (const auto& [pass, table, index] :
       {std::tuple{&report.user, kUserTable, kUserIndex},
        std::tuple{&report.supplied, kSuppliedTable, kSuppliedIndex}}) {
    // Verb and pronoun follow the count: 1 gives "1 record of ... was not in its index", ending in
    // "it is record 7 (ACME)"; 3 gives "3 records ... were", ending in "the first is ...".
    if (pass->left_out > 0) {
      out += SummaryLine(
          Records(pass->left_out) + " of " + table + (pass->left_out == 1 ? " was" : " were") +
          " not in its index " + index + " and " + (pass->left_out == 1 ? "is" : "are") +
          " not in the merged database; " + (pass->left_out == 1 ? "it is " : "the first is ") +
          SummaryText(pass->first_left_out) + ".");
    }
    if (pass->deleted_unnamed > 0) {
      const bool one = pass->deleted_unnamed == 1;
      // Its company may still come from another record, or from the supplied pair.
      const char* was = one ? "was" : "were";
      out += SummaryLine(Records(pass->deleted_unnamed) + " of " + table + " marked deleted " +
                         was + " in no entry of its index " + index + ", and " + was +
                         " left out as deleted; " + (one ? "it is " : "the first is ") +
                         SummaryText(pass->first_deleted_unnamed) + ".");
    }
    // Counts the surplus entries, not the records: a record named by three entries adds 2. The
    // example kept from the check is a sentence of its own, so it follows a full stop.
    if (pass->named_again > 0) {
      out += SummaryLine(
          std::string(index) + " named a record more than once: " + Count(pass->named_again) +
          (pass->named_again == 1 ? " of its entries names a record that an earlier one names"
                                  : " of its entries name records that earlier ones name") +
          ". " + SummaryText(pass->first_named_again) +
          ". No company was lost or doubled: each record was taken once.");
    }
    // Here too the entries are counted and the first one is quoted. The closing words tell the
    // user that this finding, unlike the records left out above, cost no company.
    if (pass->stale > 0) {
      out += SummaryLine(std::string(index) + " was out of date: " + Count(pass->stale) +
                         (pass->stale == 1
                              ? " of its entries has a key that does not match its record"
                              : " of its entries have keys that do not match their records") +
                         ". " + SummaryText(pass->first_stale) +
                         ". No company was lost: the new index is built from the records.");
    }
  }
  return out;
}

}  // namespace jb::merge
