/*
 * Works out which renames of an exchange are left, and words its failures and where the files
 * stand; nothing here touches a file.
 */
#include "merge/exchange.h"

#include "dosfile/error_tables.h"
#include "screen/console/number_text.h"

namespace jb::merge {
namespace {

// NumberText brings the blank before the number, so 58 reads "(error 58" though no blank is
// written here.
std::string Failed(int16_t error, bool in_words) {
  return " failed (error" + console::NumberText(error) +
         (in_words ? std::string(": ") + dosfile::FileErrorText(error) : "") + ")";
}

}  // namespace

std::vector<Rename> ExchangeState::RenamesLeft(bool back) const {
  const std::array<Rename, 4>& renames = RenamesOf(direction);
  if (!back) return {renames.begin() + static_cast<ptrdiff_t>(done), renames.end()};
  // With done at 3 this gives the third, second and first renames reversed; in a first
  // installation only the third, KVARDB.DAT to KVARDB.NEW, since done counts the two that found
  // nothing.
  std::vector<Rename> left;
  // A first installation renamed nothing before the third.
  for (size_t i = done; i > (first_installation ? 2 : 0); --i) {
    left.push_back({renames[i - 1].to, renames[i - 1].from, renames[i - 1].what});
  }
  return left;
}

std::string RenameFailed(const Rename& rename, int16_t error, bool in_words) {
  return std::string("Renaming ") + rename.from + " to " + rename.to + Failed(error, in_words);
}

// Takes the rename being undone in its forward direction, so from is the name the file should get
// back.
std::string PutBackFailed(const Rename& rename, int16_t error, bool in_words) {
  return std::string("putting ") + rename.from + " back" + Failed(error, in_words);
}

std::string WhereThePairsAre(const ExchangeState& state) {
  if (state.direction == Direction::Undo) {
    return "your previous database is " + state.UserTable() + " and " + state.UserIndex() +
           "; the merged one is " + state.NewTable() + " and " + state.NewIndex();
  }
  std::string text;
  if (!state.first_installation) {
    text = "your table is " + state.UserTable() + " and your index " + state.UserIndex() + "; ";
  }
  return text + "the new table is " + state.NewTable() + " and its index " + state.NewIndex();
}

}  // namespace jb::merge
