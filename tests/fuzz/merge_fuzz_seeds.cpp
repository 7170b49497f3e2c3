// Writes the merge fuzzer's seeds: scripts (merge_script.h) that put the fixtures'
// tables and indexes under the program's names and run it there, as users do: a merge
// answered yes or no, an undo, a check, and the states a crash in the exchange leaves,
// a stranger's leftovers among them.
//   merge_fuzz_seeds FIXTURES_DIR SEEDS_DIR
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/merge_script.h"

namespace {

namespace s = jb::test::merge_script;

enum File : unsigned {
  kUserTable,
  kUserIndex,
  kSuppliedTable,
  kSuppliedIndex,
  kNewTable,
  kNewIndex,
  kOldTable,
  kOldIndex
};

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (!in) {
    std::fprintf(stderr, "merge_fuzz_seeds: cannot read %s\n", path.c_str());
    std::exit(1);
  }
  return bytes.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: merge_fuzz_seeds FIXTURES_DIR SEEDS_DIR\n");
    return 64;
  }
  const std::string fixtures = argv[1];
  const auto pair = [&](const char* name, File table, std::string& script) {
    s::Put(script, table, Read(fixtures + "/" + name + ".DBF"));
    s::Put(script, table + 1, Read(fixtures + "/" + name + ".NDX"));
  };
  std::vector<std::string> seeds;
  const auto seed = [&](const char* user, const char* supplied) {
    std::string script;
    if (user != nullptr) pair(user, kUserTable, script);
    if (supplied != nullptr) pair(supplied, kSuppliedTable, script);
    return script;
  };

  // A merge, its undo, and a check of what is there.
  std::string script = seed("DUPS", "EMPTY");
  s::Run(script, s::kMerge, s::kAsked, "y ");
  s::Run(script, s::kUndo, s::kAsked, "y ");
  s::Run(script, s::kCheck, s::kAsked, "");
  seeds.push_back(script);
  // A first installation answered no, then left part-way, then finished.
  script = seed(nullptr, "DUPS");
  s::Run(script, s::kMerge, s::kAsked, "n");
  s::RenameTo(script, kNewTable, kUserTable);
  s::Run(script, s::kMerge, s::kAsked, "y ");
  seeds.push_back(script);
  // A merge answered no, stopped half-way by hand; --undo finishes the undo.
  script = seed("EMPTY", "DUPS");
  s::Run(script, s::kMerge, s::kNo, "");
  s::RenameTo(script, kUserTable, kOldTable);
  s::RenameTo(script, kUserIndex, kOldIndex);
  s::Run(script, s::kUndo, s::kAsked, "y ");
  seeds.push_back(script);
  // A merge, then an undo that stopped after its first rename; a merge finds it.
  script = seed("DUPS", "DUPS");
  s::Run(script, s::kMerge, s::kYes, "");
  s::RenameTo(script, kUserTable, kNewTable);
  s::Run(script, s::kMerge, s::kAsked, "y ");
  s::Run(script, s::kCheck, s::kAsked, "");
  seeds.push_back(script);
  // A merge after its third rename, taken back by --undo.
  script = seed("DUPS", "EMPTY");
  s::Run(script, s::kMerge, s::kAsked, "n");
  s::RenameTo(script, kUserTable, kOldTable);
  s::RenameTo(script, kUserIndex, kOldIndex);
  s::RenameTo(script, kNewTable, kUserTable);
  s::Run(script, s::kUndo, s::kAsked, "y ");
  seeds.push_back(script);
  // A stranger's leftovers: the user's table beside the index of a declined merge.
  script = seed("DUPS", "EMPTY");
  s::Run(script, s::kMerge, s::kAsked, "n");
  s::Remove(script, kNewTable);
  s::Remove(script, kUserIndex);
  s::Run(script, s::kMerge, s::kAsked, "yx");
  seeds.push_back(script);
  // A supplied table of another layout (no PRE, a COMPANY 10 wide); notes of /DEBUG.
  script = seed("DUPS", "SHORT");
  s::Run(script, s::kMergeDebug, s::kAsked, "   y ");
  seeds.push_back(script);
  // A user's previous database changed after the merge kept it, then --undo.
  script = seed("DUPS", "DUPS");
  s::Run(script, s::kMerge, s::kYes, "");
  s::Poke(script, kOldTable, 600, '*');
  s::Run(script, s::kUndo, s::kYes, "");
  seeds.push_back(script);

  for (size_t i = 0; i < seeds.size(); ++i) {
    const std::string path = std::string(argv[2]) + "/merge-" + std::to_string(i) + ".seed";
    std::ofstream out(path, std::ios::binary);
    out << seeds[i];
    if (!out.flush()) {
      std::fprintf(stderr, "merge_fuzz_seeds: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
