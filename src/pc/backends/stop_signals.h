#pragma once

#include <signal.h>

#include <functional>

#include "pc/api.h"
#include "pc/machine/stop_requests.h"

namespace jb::pc {

// The signals that ask a program to stop (INT, TERM, HUP, QUIT), blocked while this lives
// and read from a signalfd instead, so the program ends through main like any other way
// out: files closed, the terminal given back, the status of an interruption. A signal the
// program was started with ignored (nohup) stays ignored. Programs started meanwhile
// inherit the blocked mask and must unblock it.
class JB_API StopSignals : public StopRequests {
 public:
  // Throws std::runtime_error when the signals cannot be taken over.
  StopSignals();
  ~StopSignals() override;
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // Readable (for poll) once a stop signal waits.
  int Descriptor() const override { return fd_; }
  // Ends the program (ProgramEnd, Interrupted, with the signal) when a stop signal has
  // arrived.
  void Check() override;
  // The terminal the keys come from hung up (its window closed): the program ends as by
  // SIGHUP, which may not have arrived yet (the kernel signals the session's leader, a
  // shell passes it on), or, started with SIGHUP ignored (nohup), as input that ended.
  // Never returns.
  [[noreturn]] void TerminalHungUp();

  // Another program shares the terminal while `outside` runs: Ctrl-C and Ctrl-\ are for
  // it alone. INT and QUIT are ignored and unblocked meanwhile, so that they are dropped;
  // blocked, they would wait and end this program once it is back. TERM and HUP are this
  // program's: one that came meanwhile ends it (Check) once `outside` is done.
  void LendInterrupts(const std::function<void()>& outside);

 private:
  int fd_ = -1;
  sigset_t taken_{};  // the stop signals this reads
  sigset_t saved_mask_{};
};

}  // namespace jb::pc
