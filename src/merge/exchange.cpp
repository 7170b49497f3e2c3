#include "merge/exchange.h"

namespace jb::merge {

std::string WhereThePairsAre(const ExchangeState& state) {
  std::string text;
  if (!state.first_installation) {
    text = "your table is " + state.UserTable() + " and your index " + state.UserIndex() + "; ";
  }
  return text + "the new table is " + state.NewTable() + " and its index " + state.NewIndex();
}

}  // namespace jb::merge
