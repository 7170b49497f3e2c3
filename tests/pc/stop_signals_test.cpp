// The stop signals read through a signalfd: which signal asked, the ones the program was
// started with ignored, and the interrupts lent to another program.
#include "pc/backends/stop_signals.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <optional>

#include "pc/machine/program_end.h"

namespace jb::pc {
namespace {

// The signal that Check ended the program for, if any.
std::optional<int> Asked(StopSignals& stops) {
  try {
    stops.Check();
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.reason, EndReason::Interrupted);
    return end.signal;
  }
  return std::nullopt;
}

TEST(StopSignals, SayWhichSignalAskedAndLeaveAloneOneIgnoredAtStart) {
  struct sigaction ignore {
  }, saved{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGHUP, &ignore, &saved);  // as nohup starts a program
  {
    StopSignals stops;
    raise(SIGHUP);
    EXPECT_EQ(Asked(stops), std::nullopt) << "a closed terminal must not end a nohup run";
    raise(SIGTERM);
    EXPECT_EQ(Asked(stops), SIGTERM);
    EXPECT_EQ(Asked(stops), std::nullopt) << "read once";
  }
  sigaction(SIGHUP, &saved, nullptr);
}

// Ctrl-C and Ctrl-\ typed while another program has the terminal are for it alone; a
// signal meant for this program ends it once the other program is done.
TEST(StopSignals, InterruptsWhileAnotherProgramRunsAreItsAlone) {
  StopSignals stops;
  std::optional<int> ended;
  try {
    stops.LendInterrupts([] {
      raise(SIGINT);
      raise(SIGQUIT);
    });
    stops.LendInterrupts([] { raise(SIGTERM); });
  } catch (const ProgramEnd& end) {
    ended = end.signal;
  }
  EXPECT_EQ(ended, SIGTERM) << "the first came through without ending it, the second did";
  EXPECT_EQ(Asked(stops), std::nullopt) << "Ctrl-C and Ctrl-\\ were dropped";
  struct sigaction now {};
  sigaction(SIGINT, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL) << "given back as it was";
  raise(SIGINT);
  EXPECT_EQ(Asked(stops), SIGINT) << "and read again afterwards";
}

}  // namespace
}  // namespace jb::pc
