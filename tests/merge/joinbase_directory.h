#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/company_pairs.h"
#include "support/joinbase_process.h"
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

// joinbase with arguments in dir, where change alters a file while the question that
// shows `shown` waits, then answered yes: it looks again before its first rename, says
// what changed (said), renames nothing and ends with status 4.
inline void ExpectAChangeWhileAskedRenamesNothing(
    TempDir& dir, const std::vector<std::string>& arguments, const std::string& shown,
    const std::function<void(TempDir&)>& change, const std::string& said, const std::string& what) {
  std::map<std::string, std::string> changed;
  const ProcessResult run = RunProgramWhenShown(
      "joinbase", dir.Path(), arguments, shown,
      [&] {
        change(dir);
        changed = Snapshot(dir);
      },
      "y");
  EXPECT_EQ(run.status, 4) << what << "\n" << run.output;
  EXPECT_TRUE(run.Showed("While JOINBASE checked and waited for your answer:")) << what;
  EXPECT_TRUE(run.Showed(said)) << what << "\n" << run.output;
  EXPECT_TRUE(run.Showed("Nothing was renamed: your files are as they are now.")) << what;
  EXPECT_TRUE(
      run.Said("joinbase: a file changed while joinbase checked and waited for your "
               "answer: " +
               said + ". So nothing was renamed"))
      << what << "\n"
      << run.errors;
  EXPECT_TRUE(Snapshot(dir) == changed) << what << ": nothing renamed";
}

}  // namespace jb::test
