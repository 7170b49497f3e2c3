#pragma once

#include <cstdint>

#include "pc/dos/dos.h"

namespace jb::test {

// Stands for the handler DOS has when nobody installed one, counting the "Abort, Retry,
// Fail?" prompts it would show. Installed as the vector before the calls of a test, it
// is back in place after each call that put it aside.
struct PromptCounter : pc::CriticalErrorHandler {
  uint8_t OnCriticalError(uint8_t) override {
    ++prompts;
    return pc::critical_answer::kFail;
  }
  int prompts = 0;
};

}  // namespace jb::test
