#pragma once

#include <memory>
#include <span>

#include "merge/merge_context.h"
#include "merge/name_checks.h"
#include "pc/files/file_system.h"

namespace jb::merge {

// How every run that exchanges names begins: the display and its colours, the
// directory's lock (held while `lock` lives: two runs in one directory would rename the
// same files) and the scan of the names, refused when one of `needed` holds something
// that is not a file or two names lead to one file.
struct RunStart {
  std::unique_ptr<pc::File> lock;
  NameScan scan;
};
RunStart StartRun(MergeContext& m, std::span<const char* const> needed);

// The cursor goes below the last box, which stays on the screen.
void EndScreen(MergeContext& m);

}  // namespace jb::merge
