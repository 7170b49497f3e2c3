#pragma once

#include <cstdint>
#include <string>

#include "merge/exchange.h"
#include "merge/run_report.h"

namespace jb::merge {

// The plain lines that joinbase writes to standard error after the last screen, in the
// words of someone who does not know the program. Each ends with a line end.

// A database status in words, with what to do about it: the database services' words, or
// what it means for a merge where that tells more.
std::string StatusInWords(int16_t status);

std::string DatabaseErrorSummary(const std::string& step, int16_t status,
                                 const std::string& operation);
// After the merge: how many companies came from where, and where the pairs are now.
std::string MergedSummary(const RunReport& report);
// The new pair is built and closed; the user's pair is as it was.
std::string NotRenamedSummary(const RunReport& report, bool answered_no);
// What the checks of the source indexes found that loses no company, or that the run
// said before its question: records left out of a unique index, keys out of date.
std::string FindingsSummary(const RunReport& report);
// The exchange stands part-way, in state, for the reason what.
std::string HalfDoneSummary(const std::string& what, const ExchangeState& state);
// A half-done exchange was finished.
std::string FinishedSummary(const ExchangeState& state);
// The previous database is back under the .DAT names, the merged one aside.
std::string UndoneSummary(const RunReport& report);
// The undo changed nothing.
std::string UndoDeclinedSummary(const RunReport& report, bool answered_no);
// The exchange failed at a rename; state is where the names were left.
std::string ExchangeFailedSummary(const std::string& failure, const ExchangeState& state);

// Bytes from outside (a directory's name, an argument) as they may be written to a
// terminal: control characters, and bytes that are not UTF-8, as escapes ("\n", "\x1B"),
// and a backslash doubled, so that nothing in them can drive the terminal.
std::string Escaped(const std::string& bytes);

// One line of the summary: "joinbase: ", the text and a line end. A line is never broken,
// so that it can be searched for and a path in it copied whole.
std::string SummaryLine(const std::string& text);
// Lines of a message box as a stretch of the summary: joined by blanks, and the bytes
// the files gave (keys, companies) shown as glyphs, never as the terminal's controls.
std::string SummaryText(const std::string& message);

}  // namespace jb::merge
