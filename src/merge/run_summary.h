#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "merge/exchange.h"
#include "merge/run_report.h"
#include "merge/set_aside_pair.h"
#include "pc/machine/program_end.h"

namespace jb::merge {

// The plain lines that joinbase writes to standard error after the last screen, in the
// words of someone who does not know the program. Each ends with a line end. A refusal's
// words are with its box's, in refusals.h.

// A database status in words, with what to do about it: the database services' words, or
// what it means for a merge where that tells more.
std::string StatusInWords(int16_t status);

// A database operation failed at the step; new_files names the new pair's files that
// were there then ("KVARDB.NEW and KVARNDX.NEW"), empty when none was created yet.
std::string DatabaseErrorSummary(const std::string& step, int16_t status,
                                 const std::string& operation, const std::string& new_files);
// A database operation failed while a pair was checked (step), before anything was
// renamed.
std::string CheckErrorSummary(const std::string& step, int16_t status,
                              const std::string& operation);
// All that is said after a run: how the PC ended it, if it did, then what the run did up
// to there (an undo's run when undo).
std::string RunSummary(const RunReport& report, const std::optional<pc::EndReason>& ended,
                       bool undo);

// What the run was doing, for a database error: creating the new pair, copying a source
// pair into it, closing it.
std::string StepCreating();
std::string StepCopying(const char* table, const char* index);
std::string StepClosing();
// A source index that does not match its table ends the run: what was found ("|" between
// its lines) and what it would have meant.
std::string IndexDisagreementSummary(const std::string& index, const std::string& table,
                                     const std::string& finding, const std::string& consequence);
// A source changed while the run merged and asked: what changed (a list), and whether the
// new pair "was removed" or "could not all be removed".
std::string SourcesChangedSummary(const std::string& changes, const std::string& fate);
// A file the run would rename changed while it checked and asked (changes, a list), so
// nothing was renamed; option is the run's (" --undo" or none), then what running it
// again does after it looks (" and put it back").
std::string ChangedWhileAskedSummary(const std::string& changes, const char* option,
                                     const char* then);
// After the exchange, the directory could not be synced.
std::string NamesNotSavedWarning();
// --undo: neither .OLD file is in the directory (where names it).
std::string NothingToUndoSummary(const std::string& where);
// After the merge: how many companies came from where, and where the pairs are now.
std::string MergedSummary(const RunReport& report);
// The new pair is built and closed; the user's pair is as it was.
std::string NotRenamedSummary(const RunReport& report, bool answered_no);
// What the checks of the source indexes found that loses no company, or that the run
// said before its question: records left out of a unique index, deleted records no
// entry names, records named again, keys out of date.
std::string FindingsSummary(const RunReport& report);
// The exchange stands part-way, in state, for the reason what.
std::string HalfDoneSummary(const std::string& what, const ExchangeState& state);
// A half-done exchange was finished; a merge's previous database has the names old_table
// and old_index (as the directory has them).
std::string FinishedSummary(const ExchangeState& state, const std::string& old_table,
                            const std::string& old_index);
// A .NEW pair older than the user's pair's last change is kept, asked whether it may be
// removed.
std::string KeptSetAsideSummary(const SetAsidePair& found, bool answered_no);
// The user answered no, and while the question waited the files changed (changes, a list).
std::string AnsweredNoAfterChangesSummary(const std::string& changes);
// A merge's exchange left part-way is taken back (--undo): the user's pair under the
// .DAT names again, where there was one, the new one aside.
std::string TakenBackSummary(const ExchangeState& state);
// The previous database is back under the .DAT names, the merged one aside.
std::string UndoneSummary(const RunReport& report);
// The undo changed nothing.
std::string UndoDeclinedSummary(const RunReport& report, bool answered_no);
// The exchange failed at a rename; state is where the names were left.
std::string ExchangeFailedSummary(const std::string& failure, const ExchangeState& state);

// One line of the summary: "joinbase: ", the text and a line end. A line is never broken,
// so that it can be searched for and a path in it copied whole.
std::string SummaryLine(const std::string& text);
// Lines of a message box as a stretch of the summary: joined by blanks, and the bytes
// the files gave (keys, companies) shown as glyphs, never as the terminal's controls.
std::string SummaryText(const std::string& message);

}  // namespace jb::merge
