#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace jb::merge {

// The files of a run, all in the current directory.
inline constexpr const char* kUserTable = "KVARDB.DAT";
inline constexpr const char* kUserIndex = "KVARNDX.DAT";
inline constexpr const char* kSuppliedTable = "KVARDB.DEF";
inline constexpr const char* kSuppliedIndex = "KVARNDX.DEF";
inline constexpr const char* kNewTable = "KVARDB.NEW";
inline constexpr const char* kNewIndex = "KVARNDX.NEW";
inline constexpr const char* kOldTable = "KVARDB.OLD";
inline constexpr const char* kOldIndex = "KVARNDX.OLD";
inline constexpr std::array<const char*, 8> kProgramNames = {
    kUserTable, kUserIndex, kSuppliedTable, kSuppliedIndex,
    kNewTable,  kNewIndex,  kOldTable,      kOldIndex};

struct Rename {
  const char* from;
  const char* to;
  const char* what;  // the file it moves, in words: "your table"
};

// Which way the names are exchanged: a merge puts the new pair in place and keeps the
// user's as .OLD; an undo puts the .OLD pair back and the merged one aside as .NEW.
enum class Direction { Merge, Undo };

// The exchange of names, in its order. In a first installation there is no user's pair,
// and the first two find nothing to rename.
inline constexpr std::array<Rename, 4> kRenames = {{{kUserTable, kOldTable, "your table"},
                                                    {kUserIndex, kOldIndex, "your index"},
                                                    {kNewTable, kUserTable, "the new table"},
                                                    {kNewIndex, kUserIndex, "the new index"}}};
// The undo's, in its order: the merged pair leaves the .DAT names first, so that no table
// ever stands beside an index that is not its own. Half-way both exchanges leave the
// same names: the four files under the .OLD and the .NEW names.
inline constexpr std::array<Rename, 4> kUndoRenames = {
    {{kUserTable, kNewTable, "the merged table"},
     {kUserIndex, kNewIndex, "the merged index"},
     {kOldTable, kUserTable, "your previous table"},
     {kOldIndex, kUserIndex, "your previous index"}}};

constexpr const std::array<Rename, 4>& RenamesOf(Direction direction) {
  return direction == Direction::Merge ? kRenames : kUndoRenames;
}

// Where an exchange stands: which way it goes, how many of its renames are done, and
// whether the user had a pair to put aside (an undo always has).
struct ExchangeState {
  size_t done = 0;
  bool first_installation = false;
  Direction direction = Direction::Merge;

  // The renames still to do to take the exchange to its end; or, back, to where it began:
  // those done, each the other way, the last first.
  std::vector<Rename> RenamesLeft(bool back) const;

  // The names the user's table and index (after a merge, the previous database), and the
  // new table and index (the merged one), have now.
  std::string UserTable() const { return NameOf(direction == Direction::Merge ? 0 : 2); }
  std::string UserIndex() const { return NameOf(direction == Direction::Merge ? 1 : 3); }
  std::string NewTable() const { return NameOf(direction == Direction::Merge ? 2 : 0); }
  std::string NewIndex() const { return NameOf(direction == Direction::Merge ? 3 : 1); }

 private:
  // The name of the file the rename of that place in the order moves.
  std::string NameOf(size_t rename) const {
    const Rename& r = RenamesOf(direction)[rename];
    return done > rename ? r.to : r.from;
  }
};

// "Renaming KVARDB.NEW to KVARDB.DAT failed (error 58)", as the screen says it; error is
// the FileError of the rename. In words, for the summary: "... (error 58: File already
// exists)".
std::string RenameFailed(const Rename& rename, int16_t error, bool in_words = false);
// "putting KVARNDX.DAT back failed (error 75)": the rename undone, likewise.
std::string PutBackFailed(const Rename& rename, int16_t error, bool in_words = false);

// In words: "your table is KVARDB.OLD and your index KVARNDX.DAT; the new table is ...",
// and after a merge "your previous database is KVARDB.OLD and KVARNDX.OLD; the merged one
// is ...".
std::string WhereThePairsAre(const ExchangeState& state);

}  // namespace jb::merge
