/*
 * Puts into words why a run will not go on, and what the user can do about it. Each builder
 * returns a Refusal of two texts made from what the caller found out: a short one whose lines are
 * broken by "|", and a sentence that reads on after "refused: " and mostly names the way out. No
 * file is opened or renamed by the code here, so texts that promise "Nothing was changed" rely on
 * the caller refusing before its first rename. The refusals about an exchange stopped part-way
 * take their phrases from HalfDoneWordsOf, so that box, sentence and question agree on which pair
 * is meant and which option to start with.
 */
#include "merge/refusals.h"

#include <cctype>
#include <cerrno>
#include <cstring>

#include "dbase/status.h"
#include "merge/run_summary.h"

namespace jb::merge {

// The prefix is why the sentences below begin in lower case unless a file name comes first.
std::string RefusedLine(const Refusal& refusal) {
  return SummaryLine("refused: " + refusal.said);
}

// Asks for the .OLD files in the plural though one name is given: table and index of the previous
// database belong together, and moving one alone would split the pair.
Refusal BackupExists(const std::string& backup) {
  return {"Backup file already exists (" + backup + ")",
          backup +
              " exists: it is part of the previous database, kept by an earlier merge. Move the"
              " .OLD files somewhere safe (never delete them: they are your previous database),"
              " then run joinbase again."};
}

Refusal AnotherRunWorksHere(const std::string& where) {
  return {"Another JOINBASE is already working in this directory",
          "another joinbase is working in " + where + ". Let it end, then run joinbase again."};
}

// err is the errno of the failed listing. The two cases part because their advice differs: running
// joinbase in another directory helps against a missing permission, but not when descriptors have
// run out.
Refusal DirectoryUnreadable(int err) {
  // No descriptor left for the listing says nothing of the directory.
  if (err == EMFILE || err == ENFILE) {
    // Turned into a database status first, so that the shortage is told in the words StatusInWords
    // has for it elsewhere, not in those of strerror.
    const std::string why = StatusInWords(dbase::StatusForErrno(err, false));
    return {"The directory cannot be opened to be listed:|" + BoxLines(why),
            "the current directory cannot be opened to be listed: " + why +
                ". joinbase must see every file in it to work safely."};
  }
  // strerror may reuse its buffer at the next call; each result is copied into a string at once,
  // so neither text keeps the pointer.
  return {std::string("The directory cannot be read (") + std::strerror(err) + ")",
          std::string("the current directory cannot be read (") + std::strerror(err) +
              "), and joinbase must see every file in it to work safely. Run it where you"
              " may list the files."};
}

// list goes unchanged into both texts, so it has to read well as a line of the box and in the
// middle of a sentence.
Refusal SeveralFilesAnswer(const char* name, const std::string& list) {
  return {std::string("Several files answer to the name ") + name + ":|" + list,
          std::string("several files answer to the name ") + name +
              " in different letter case: " + list +
              ". joinbase does not guess which one is meant. Keep the right one under that"
              " name and move the others to another directory, then run joinbase again."};
}

// problem opens both texts and has no full stop, because the sentence goes on after it with a
// comma. For KVARDB.DAT and EACCES it is typically "KVARDB.DAT cannot be looked at (Permission
// denied)".
Refusal CannotLookAt(const std::string& entry_name, int err) {
  const std::string problem = entry_name + " cannot be looked at (" + std::strerror(err) + ")";
  return {problem, problem +
                       ", and joinbase must know which file each of its names leads to. Run it"
                       " again once the file can be looked at."};
}

// problem must come without a full stop, which is added here. supplied picks the advice: a name of
// the supplied database can also be given up, and the merge done without it.
Refusal NotAFileUnder(const std::string& problem, const char* name, bool supplied) {
  if (!supplied) {
    return {problem, problem + ". joinbase needs the name " + name +
                         " for a file: move it out of this directory, then run joinbase again."};
  }
  return {problem, problem + ". joinbase reads " + name +
                       " as a part of the supplied database: put the file itself there (a link"
                       " must lead to a file: is its disk mounted?), or move it out of this"
                       " directory to merge without the supplied database, then run joinbase"
                       " again."};
}

// both must be a plural subject, such as "A and B", since "are" and "lead to" follow it. The
// warning against deleting matters where one name is a link: the other is then the only real file.
Refusal OneFileUnderTwoNames(const std::string& both) {
  return {both + " are one and the same file",
          both +
              " lead to one and the same file (one is a link to the other, or both are names"
              " of one file). joinbase would read it under the one name and remove or replace"
              " it under the other, and lose it. Find out which name it belongs to, put the"
              " file itself under that name and take the other name away (delete nothing"
              " before you know where the file is: it may be your only copy), then run"
              " joinbase again."};
}

// table_there tells which half is present, so the word chosen describes the missing one. With
// there KVARDB.DAT, table_there true and missing KVARNDX.DAT the box begins "KVARDB.DAT is here,
// but not its index KVARNDX.DAT:".
Refusal PairHalfThere(const std::string& there, bool table_there, const char* missing,
                      bool supplied, const std::string& where) {
  const std::string half = there + " is here, but not its " + (table_there ? "index " : "table ");
  // The user's table is never to be moved aside; a lone index of theirs may be a first
  // installation's leftover, and a supplied pair may be done without.
  std::string or_else;
  // supplied is asked first, so table_there matters only for the user's own pair. For the user's
  // table without its index or_else stays empty, and putting the index beside it is the one advice
  // left.
  if (supplied) {
    or_else =
        ", or move " + there + " out of this directory to merge without the supplied database";
  } else if (!table_there) {
    or_else = ", or, if you have no database yet, move " + there + " out of this directory";
  }
  return {half + missing + ":|a table and its index are merged together or not at all",
          there + " is in " + where + ", but not its " + (table_there ? "index " : "table ") +
              missing +
              ": a table and its index are merged together or not at all, and one without the"
              " other may be a copy cut short. Put " +
              missing + " beside it" + or_else + ", then run joinbase again."};
}

// Names the two tables only, where NothingToCheck lists the indexes as well.
Refusal NothingToMerge(const std::string& where) {
  return {std::string("Neither ") + kUserTable + " nor " + kSuppliedTable +
              " is in this directory:|there is nothing to merge",
          std::string("neither ") + kUserTable + " nor " + kSuppliedTable + " is in " + where +
              ": there is nothing to merge. Start joinbase in the directory that holds your"
              " database or the supplied one."};
}

Refusal StaleNewFileStays(const std::string& problem) {
  return {problem, problem +
                       ". joinbase builds it anew and does not need the old one: remove it"
                       " yourself (if it is a link, only the link goes), then run joinbase"
                       " again."};
}

// found.found is joined directly to the names and to the directory, so it must bring its own
// leading blank. Only the first sentence of the box goes through BoxLines; the breaks in the rest
// are set by hand.
Refusal SetAsidePairStays(const SetAsidePair& found) {
  const std::string them = found.Them();
  return {BoxLines(found.names + found.found + ".") +
              "||--yes and --no do not answer whether to remove " + them +
              ":|start JOINBASE once without them, and answer its question",
          found.names + " in " + found.where + found.found + "; a merge removes " + them +
              " to build its own. To keep " + them + ", move " + them +
              " out of this directory or give " + them + " other names; if you no longer need " +
              them + ", remove " + them +
              ", or run joinbase once without --yes and --no and answer its question. Then run"
              " joinbase again."};
}

// The first text is empty here and in HalfDoneNotChecked, the two refusals of a check: the
// sentence alone carries the reason.
Refusal NothingToCheck(const std::string& directory) {
  return {"", std::string("none of ") + kUserTable + ", " + kUserIndex + ", " + kSuppliedTable +
                  " and " + kSuppliedIndex + " is in " + directory +
                  ": there is nothing to check. Name the directory that holds your database or"
                  " the supplied one."};
}

// name is one missing file, but the sentence lists all four, so that the user can look for the
// others at the same time.
Refusal UndoPairIncomplete(const char* name, const std::string& where) {
  return {std::string(name) + " is not here: there is no whole pair to exchange",
          std::string(name) + " is not in " + where +
              ": the undo exchanges the previous database, KVARDB.OLD and KVARNDX.OLD, with the"
              " merged one, KVARDB.DAT and KVARNDX.DAT, and all four must be there. Put the"
              " file back, or give the files their names by hand."};
}

// The undo moves the merged pair from the .DAT names to the .NEW ones to make room for the
// previous pair, so both .NEW names have to be free beforehand.
Refusal UndoNameInTheWay(const char* name, const std::string& where) {
  return {std::string(name) + " is in the way of the merged database",
          std::string(name) + " is in " + where +
              ": the undo gives the merged database the names KVARDB.NEW and KVARNDX.NEW, and"
              " never replaces a file. Move it out of this directory, then run joinbase --undo"
              " again."};
}

// The same problem is fitted twice: BoxLines breaks it for the box, SummaryText brings it into the
// sentence.
Refusal PreviousPairDamaged(const std::string& problem) {
  return {std::string("Your previous database, ") + kOldTable + " and " + kOldIndex +
              ",|is damaged:|" + BoxLines(problem),
          std::string("your previous database, ") + kOldTable + " and " + kOldIndex +
              ", is damaged (" + SummaryText(problem) +
              "), so it was not put back. Nothing was changed: the merged database is still " +
              kUserTable + " and " + kUserIndex + "."};
}

// The direction sets every phrase, then two corrections may follow. They change different fields,
// so both can apply: a merge stopped at done == 2 and taken back says "exchanging the names" from
// the first, and "your own database" with " --undo" from the second.
HalfDoneWords HalfDoneWordsOf(const ExchangeState& state, bool back) {
  HalfDoneWords words =
      state.direction == Direction::Merge
          ? HalfDoneWords{"An earlier JOINBASE stopped part-way through replacing your database.",
                          "replacing your database", "the new database",
                          "Finish replacing your old database with the new one?", ""}
          : HalfDoneWords{"An earlier JOINBASE --undo stopped part-way.",
                          "putting your previous database back", "the previous database",
                          "Finish putting your previous database back?", " --undo"};
  // Half-way, the names do not tell which way the earlier run went.
  if (state.done == 2) {
    // Only the account of what happened becomes neutral; pair, question and option still follow
    // state.direction unless back replaces them.
    words.stopped = "An earlier JOINBASE stopped half-way through exchanging the names.";
    words.doing = "exchanging the names";
  }
  if (back) {
    words.option = " --undo";
    // Null after a first installation, where there is no earlier database to go back to. Whoever
    // uses pair must allow for that, as a string cannot be built from a null pointer.
    words.pair = state.first_installation ? nullptr : "your own database";
    words.question = state.first_installation
                         ? "Put the new database aside as KVARDB.NEW and KVARNDX.NEW?"
                         : "Go back to your own database, and put the new one|aside as "
                           "KVARDB.NEW and KVARNDX.NEW?";
  }
  return words;
}

// The phrases for a pair are in lower case to fit inside a sentence; here one begins a line, so
// its first letter is raised: "the new database" and "whole." give "The new database in them is
// whole." The cast keeps toupper defined for characters above 127.
std::string InThem(const char* pair, const char* is) {
  std::string text = std::string(pair) + " in them is " + is;
  text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return text;
}

namespace {

// What else the user can do, naming each file a rename by hand would move.
std::string Instead(const ExchangeState& state, bool back) {
  // Offers the opposite of what was asked for. Going back is tested first, because its alternative
  // is a plain run whatever the direction was.
  if (back) {
    return "Run joinbase without --undo to finish the exchange instead: it checks the new"
           " database and asks.";
  }
  if (state.direction == Direction::Merge) {
    return state.first_installation
               ? "Run joinbase --undo to put the new database aside as KVARDB.NEW and"
                 " KVARNDX.NEW (you had no database before it)."
               : "Run joinbase --undo to go back to your own database: it gives your table and"
                 " index their names again, and puts the new database aside as KVARDB.NEW and"
                 " KVARNDX.NEW.";
  }
  // What remains is an undo to be finished, for which no option leads the other way, so the
  // renames are spelled out. They keep the order of RenamesLeft, joined by ", then ", since a name
  // may have to be freed before another file can take it.
  std::string renames;
  for (const Rename& r : state.RenamesLeft(true)) {
    renames += std::string(renames.empty() ? "" : ", then ") + r.from + " to " + r.to + " (" +
               r.what + ")";
  }
  return "To keep the merged database in place instead, rename " + renames + ".";
}

}  // namespace

// Needs a pair to call damaged: going back after a first installation has none, so that
// combination must not come here.
Refusal HalfDonePairDamaged(const ExchangeState& state, bool back, const std::string& found,
                            const std::string& problem) {
  const HalfDoneWords words = HalfDoneWordsOf(state, back);
  return {found + "|" + InThem(words.pair, "damaged:") + "|" + BoxLines(problem),
          std::string("an earlier joinbase stopped part-way through ") + words.doing + ", and " +
              words.pair + " in the files it left is damaged (" + SummaryText(problem) +
              "). Nothing was changed: " + WhereThePairsAre(state) + ". " + Instead(state, back)};
}

// For a pair already checked, since the box calls it whole; without a pair that line is left out.
Refusal HalfDoneAnsweredUnasked(const ExchangeState& state, bool back, const std::string& found) {
  const HalfDoneWords words = HalfDoneWordsOf(state, back);
  // Follows back, not the direction: an undo being finished has back false and is asked "whether
  // to finish", though its option is " --undo".
  const char* whether = back ? "whether to take it back" : "whether to finish";
  return {found + (words.pair ? "|" + InThem(words.pair, "whole.") : "") +
              "||--yes and --no do not answer " + whether + ":|start JOINBASE" + words.option +
              " once without them, and answer its question",
          std::string("an earlier joinbase stopped part-way through ") + words.doing +
              ", and --yes and --no do not answer " + whether + ": run joinbase" + words.option +
              " once without them and answer its question. Nothing was changed: " +
              WhereThePairsAre(state) + "."};
}

// A check goes neither way, so the words are taken with back false; option is then empty for a
// merge and " --undo" for an undo.
Refusal HalfDoneNotChecked(const ExchangeState& state) {
  const HalfDoneWords words = HalfDoneWordsOf(state, false);
  // Half-way, the names do not tell which way it went: either run finishes its own.
  const std::string finish =
      state.done == 2 ? "run joinbase to finish the merge, or joinbase --undo to finish the undo"
      : state.direction == Direction::Merge
          ? "run joinbase to finish it, or joinbase --undo to take it back"
          : std::string("run joinbase") + words.option + " to finish it";
  return {"", std::string("an earlier joinbase stopped part-way through ") + words.doing + ": " +
                  WhereThePairsAre(state) +
                  ". Until the exchange is finished, the pairs are not what a merge would read: " +
                  finish + " (it checks the pair it puts in place, and asks), then check again."};
}

}  // namespace jb::merge
