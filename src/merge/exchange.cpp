#include "merge/exchange.h"

#include "screen/console/number_text.h"

namespace jb::merge {

std::string RenameFailed(const Rename& rename, int16_t error) {
  return std::string("Renaming ") + rename.from + " to " + rename.to + " failed (error" +
         console::NumberText(error) + ")";
}

std::string WhereThePairsAre(const ExchangeState& state) {
  std::string text;
  if (!state.first_installation) {
    text = "your table is " + state.UserTable() + " and your index " + state.UserIndex() + "; ";
  }
  return text + "the new table is " + state.NewTable() + " and its index " + state.NewIndex();
}

}  // namespace jb::merge
