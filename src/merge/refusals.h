#pragma once

#include <string>

#include "merge/exchange.h"
#include "merge/merge_context.h"
#include "merge/set_aside_pair.h"

namespace jb::merge {

// Why a run will not go on, in words: each refusal's box (Refuse shows it, with the
// warning of the danger of loss of data) and its words for standard error after
// "joinbase: refused: ", why and what to do. joinbase --check says only the second.

// The refusal's line for standard error: "joinbase: refused: " and its words.
std::string RefusedLine(const Refusal& refusal);

// KVARDB.OLD or KVARNDX.OLD is there, under the name backup (as the directory has it).
Refusal BackupExists(const std::string& backup);
// Another joinbase holds the directory's lock; where names the directory.
Refusal AnotherRunWorksHere(const std::string& where);
// The directory cannot be listed (err is errno; EMFILE and ENFILE say the process's
// limit, not the directory).
Refusal DirectoryUnreadable(int err);
// Several entries answer to one of the program's names in different letter case; list
// names them.
Refusal SeveralFilesAnswer(const char* name, const std::string& list);
// The file under a name cannot be looked at (err is errno).
Refusal CannotLookAt(const std::string& entry_name, int err);
// Something that is not a file has one of the names; problem says what ("KVARDB.OLD is a
// directory, not a file"). The supplied pair's names are read, the others written.
Refusal NotAFileUnder(const std::string& problem, const char* name, bool supplied);
// Two of the names lead to one file; both names them ("KVARDB.DAT and KVARDB.NEW").
Refusal OneFileUnderTwoNames(const std::string& both);
// A table is there without its index, or an index without its table: there is the one
// there, as the directory names it, missing the other; supplied: of the supplied pair.
Refusal PairHalfThere(const std::string& there, bool table_there, const char* missing,
                      bool supplied, const std::string& where);
// Neither table there; where is the directory as the words name it.
Refusal NothingToMerge(const std::string& where);
// A .NEW name that an earlier run left cannot be cleared; problem says why.
Refusal StaleNewFileStays(const std::string& problem);
// A .NEW pair older than the user's pair's last change, which --yes or --no would have a
// merge remove.
Refusal SetAsidePairStays(const SetAsidePair& found);
// --check: none of the four names holds a file (no box: the check has no screen).
Refusal NothingToCheck(const std::string& directory);
// --undo: a file of the two pairs it exchanges is not there, or a .NEW name is taken.
Refusal UndoPairIncomplete(const char* name, const std::string& where);
Refusal UndoNameInTheWay(const char* name, const std::string& where);
// --undo: the previous pair would not pass as a source; problem says the first finding.
Refusal PreviousPairDamaged(const std::string& problem);

// The words that differ between the two ways of an exchange an earlier run left part-way,
// between the half-way state, where the names do not tell which way it went, and the
// others, and between finishing it and taking it back (back: --undo facing a merge's).
struct HalfDoneWords {
  const char* stopped;   // the box's first line
  const char* doing;     // what the earlier run was doing, for the summary
  const char* pair;      // the pair the run puts in place; nullptr when there is none
  const char* question;  // whether to finish (or take it back)
  const char* option;    // the command's option that does it: "" or " --undo"
};
HalfDoneWords HalfDoneWordsOf(const ExchangeState& state, bool back);
// "The new database in them is whole.", of a pair and what it is, for a box.
std::string InThem(const char* pair, const char* is);
// found is the box's account of the names the earlier run left. The pair the run would
// put in place is damaged (problem says how), or the command line would answer the
// question.
Refusal HalfDonePairDamaged(const ExchangeState& state, bool back, const std::string& found,
                            const std::string& problem);
Refusal HalfDoneAnsweredUnasked(const ExchangeState& state, bool back, const std::string& found);
// --check: the names stand as an exchange left them part-way (no box).
Refusal HalfDoneNotChecked(const ExchangeState& state);

}  // namespace jb::merge
