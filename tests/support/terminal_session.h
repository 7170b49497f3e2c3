#pragma once

#include <sys/types.h>
#include <termios.h>

#include <string>
#include <vector>

namespace jb::test {

// A real program of the build (joinbase unless the command names another, with its
// arguments; a path from / is a program of the system's) on a pseudo-terminal of its own, as a user
// in a terminal window runs it: keys typed, the window resized, signals sent, every byte it writes
// kept. Waits are for output, never for time; a bound of half a minute only turns a hang into a
// failure.
class TerminalSession {
 public:
  // With an output file, the program's standard output goes there (`joinbase > log`);
  // with an errors file, its standard error (`joinbase 2> log`).
  TerminalSession(const std::string& directory, const std::vector<std::string>& environment,
                  int rows, int columns, const std::vector<std::string>& command = {"joinbase"},
                  const std::string& output_file = "", const std::string& errors_file = "");
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Reads until the output after the last text waited for holds this text; false when
  // the program ended (or the bound passed) first.
  bool WaitFor(const std::string& text);
  void Type(const std::string& keys);
  void Resize(int rows, int columns);
  void Signal(int signal);
  // The window closes: the terminal hangs up (the program gets SIGHUP unless it ignores it).
  void HangUp();
  // Waits for the end: the exit status, 128 + the signal for a killed program.
  int Finish();
  pid_t Pid() const { return pid_; }
  // After Finish: the signal that ended the program, 0 when it exited.
  int EndSignal() const { return end_signal_; }
  bool DumpedCore() const { return dumped_core_; }

  const std::string& Output() const { return output_; }
  // The output from the last text waited for on.
  std::string OutputSinceLastWait() const { return output_.substr(seen_); }
  // The terminal's settings as the program sees them, now.
  termios Settings() const;

 private:
  // Takes what is there, waiting up to the bound for something; false at the end.
  bool ReadSome();

  int master_ = -1;
  int slave_ = -1;  // kept open: the settings stay readable after the program ends
  int ended_ = -1;  // hangs up when the program ends
  pid_t pid_ = -1;
  int status_ = -1;
  int end_signal_ = 0;
  bool dumped_core_ = false;
  std::string output_;
  size_t seen_ = 0;
};

// Whether two terminal settings are the same in every field a program may change.
bool SameSettings(const termios& a, const termios& b);

}  // namespace jb::test
