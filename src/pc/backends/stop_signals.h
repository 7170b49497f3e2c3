#pragma once

#include <signal.h>

namespace jb::pc {

// The signals that ask a program to stop (INT, TERM, HUP, QUIT), blocked while this lives
// and read from a signalfd instead, so the program ends through main like any other way
// out: files closed, the terminal given back, the status of an interruption. Programs
// started meanwhile inherit the blocked mask and must unblock it.
class StopSignals {
 public:
  // Throws std::runtime_error when the signals cannot be taken over.
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // Readable (for poll) once a stop signal waits.
  int Descriptor() const { return fd_; }
  // Ends the program (ProgramEnd, Interrupted) when a stop signal has arrived.
  void Check();

 private:
  int fd_ = -1;
  sigset_t saved_mask_{};
};

}  // namespace jb::pc
