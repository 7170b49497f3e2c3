#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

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
};

// The exchange of names, in its order. In a first installation there is no user's pair,
// and the first two find nothing to rename.
inline constexpr std::array<Rename, 4> kRenames = {{{kUserTable, kOldTable},
                                                    {kUserIndex, kOldIndex},
                                                    {kNewTable, kUserTable},
                                                    {kNewIndex, kUserIndex}}};

// Where an exchange stands: how many of the renames are done, and whether the user had
// a pair to put aside.
struct ExchangeState {
  size_t done = 0;
  bool first_installation = false;

  // The names the user's table and index, and the new table and index, have now.
  std::string UserTable() const { return done >= 1 ? kOldTable : kUserTable; }
  std::string UserIndex() const { return done >= 2 ? kOldIndex : kUserIndex; }
  std::string NewTable() const { return done >= 3 ? kUserTable : kNewTable; }
  std::string NewIndex() const { return done >= 4 ? kUserIndex : kNewIndex; }
};

// "Renaming KVARDB.NEW to KVARDB.DAT failed (error 58)", as the screen says it; error is
// the FileError of the rename. In words, for the summary: "... (error 58: a file of the
// new name already exists)".
std::string RenameFailed(const Rename& rename, int16_t error, bool in_words = false);
// "putting KVARNDX.DAT back failed (error 75)": the rename undone, likewise.
std::string PutBackFailed(const Rename& rename, int16_t error, bool in_words = false);

// In words: "your table is KVARDB.OLD, your index KVARNDX.DAT; the new table is ...".
std::string WhereThePairsAre(const ExchangeState& state);

}  // namespace jb::merge
