#pragma once

namespace jb::pc {

// The standard streams another program gets: a descriptor for each, -1 for the program's
// own.
struct ChildStreams {
  int input = -1, output = -1, errors = -1;
};

}  // namespace jb::pc
