#pragma once

#include <string>

namespace jb::app {

// What --version prints: the program and the release, then who holds the copyright and
// under which licence (the file LICENSE, installed with the documentation).
inline std::string VersionText(const std::string& program) {
  return program + " " + JOINBASE_VERSION +
         "\n"
         "Copyright (C) 2026 The JOINBASE authors.\n"
         "MIT licence <https://opensource.org/license/mit>.\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace jb::app
