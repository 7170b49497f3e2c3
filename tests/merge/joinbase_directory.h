#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "support/company_pairs.h"
#include "support/temp_dir.h"

namespace jb::test {

// A directory for the end-to-end runs. The user's pair: records out of key order; the
// supplied pair shares BETA and DELTA.
struct Directory {
  Directory() {
    WritePair(dir / "KVARDB.DAT", dir / "KVARNDX.DAT", CurrentLayout(),
              {MakeCompany("DELTA", "u"), MakeCompany("ALPHA", "u"), MakeCompany("BETA", "u")});
    WritePair(dir / "KVARDB.DEF", dir / "KVARNDX.DEF", CurrentLayout(),
              {MakeCompany("GAMMA", "s"), MakeCompany("BETA", "s"), MakeCompany("EPSILON", "s"),
               MakeCompany("DELTA", "s")});
    user_table = dir.Read("KVARDB.DAT");
    user_index = dir.Read("KVARNDX.DAT");
  }
  TempDir dir;
  std::string user_table, user_index;
};

// What each name holds, links as where they lead: a refusal changes none of it.
inline std::map<std::string, std::string> Snapshot(const TempDir& dir) {
  std::map<std::string, std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    const std::string name = entry.path().filename().string();
    names[name] = entry.is_symlink() ? "-> " + std::filesystem::read_symlink(entry.path()).string()
                  : entry.is_directory() ? "a directory"
                                         : dir.Read(name);
  }
  return names;
}

}  // namespace jb::test
