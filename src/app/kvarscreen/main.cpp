// kvarscreen: tries out the screen library, as a tour or one routine at a time.
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "app/exit_status.h"
#include "app/kvarscreen/command.h"
#include "app/kvarscreen/tour.h"
#include "app/process.h"
#include "app/program_output.h"
#include "app/session.h"
#include "app/version_text.h"
#include "pc/backends/plain_backend.h"
#include "screen/library/colour_chooser.h"
#include "screen/library/numbered_files.h"
#include "screen/library/program_pc.h"

namespace jb::kvarscreen {
namespace {

// Beside the statuses both programs share (app/exit_status.h): a file, the printer or a
// program that the routine could not reach.
constexpr int kExitRunTimeError = 3;

// A command's lines of the help: its synopsis, and from column 41 what it runs and
// prints, on lines of at most 80 columns.
std::string HelpLines(const Command& c) {
  constexpr size_t kIndent = 40, kWidth = 80;
  std::string out, line = std::string("  ") + c.name + (*c.arguments ? " " : "") + c.arguments;
  if (line.size() >= kIndent) {
    out = line + '\n';
    line.clear();
  }
  line.resize(kIndent, ' ');
  std::istringstream words(std::string(c.routine) + ", prints " + c.prints);
  for (std::string word; words >> word;) {
    if (line.size() > kIndent && line.size() + 1 + word.size() > kWidth) {
      out += line + '\n';
      line.assign(kIndent, ' ');
    }
    line += (line.size() > kIndent ? " " : "") + word;
  }
  return out + line + '\n';
}

std::string HelpText() {
  std::string help =
      "Usage: kvarscreen                          the tour\n"
      "       kvarscreen COMMAND [ARGUMENT...]    one routine\n"
      "\n"
      "Tries out the screen library. Without a command, a menu of every routine; each\n"
      "runs with sample arguments and comes back to the menu; ESC leaves. With a\n"
      "command, runs that routine with the arguments given and, once the screen is\n"
      "given back, prints each out-argument as a line \"name: value\".\n";
  for (const bool screen : {true, false}) {
    help += screen ? "\nRoutines that show a screen or wait for keys:\n"
                   : "\nRoutines that leave the screen alone:\n";
    for (const Command& c : Commands()) {
      if (c.takes_screen == screen) help += HelpLines(c);
    }
  }
  help +=
      "\n"
      "  --help      show this text\n"
      "  --version   show the version\n"
      "\n"
      "Numbers are 16-bit integers (ATTRIBUTE and STATUS 0 to 255, ROW 1 to 25, COL\n"
      "1 to 80, FIRST and LAST items of those given, from 0); texts are UTF-8 and shown\n"
      "in code page 437 (a character it lacks becomes \"?\"). A terminal on standard\n"
      "input gets the full screen, drawn there wherever standard output goes; otherwise\n"
      "the screen is printed as text and each byte of standard input answers one key\n"
      "wait (NUL and a scan code for an extended key). NO_COLOR set and not empty: no\n"
      "colours.\n"
      "\n"
      "Environment: KVARNIX_DISKDUP, the disk-copy program of backup (else DISKDUP or\n"
      "diskdup on PATH), which gets the drives and the choice as three arguments;\n"
      "KVARNIX_LPT1, the file or device the printer is, appended to (else the spooler,\n"
      "lp); SHELL, the shell of shell (else /bin/sh).\n"
      "\n"
      "Exit status: 0 done; 3 a file, the printer or a program could not be reached\n"
      "(the error on standard error); 5 input ended while a key was awaited; 64 bad\n"
      "arguments; 70 internal error; 74 the results, this text or the version could\n"
      "not be written. A signal ends it by itself once the terminal is given back:\n"
      "128 + its number (130 Ctrl-C, 143 kill).\n";
  return help;
}

int Usage(const std::string& complaint) {
  std::fprintf(stderr, "kvarscreen: %s\nTry 'kvarscreen --help'.\n", complaint.c_str());
  return app::kExitUsage;
}

// One call on a PC of its own. Routines that take the screen get the display started
// as the product's programs start it (white on blue where there are colours, set through
// the colour chooser, so that the routines that ask it find what the screen shows) and
// leave their last screen in view. A run-time error that the routine raised (a file, the
// printer or a program it could not reach) ends the call; `failure` says which.
int RunCall(pc::Backend& backend, const Call& call, bool takes_screen, Output& output,
            std::string& failure) {
  library::ProgramPc pc(backend);
  if (takes_screen) {
    pc.display.InitDisplay();
    if (pc.display.ColorOK) {
      int16_t fg = 7, bg = 1;
      std::string fg_name, bg_name;
      library::ColorChooser(pc.lib, 0, fg, bg, fg_name, bg_name);
    }
  }
  int status = 0;
  try {
    call(pc.lib, output);
  } catch (const pc::ProgramEnd& end) {
    status = app::ExitStatusFor(end);
  } catch (const library::RunTimeError& error) {
    failure = error.what();
    status = kExitRunTimeError;
  }
  if (takes_screen) pc.machine.Finish();
  return status;
}

int PrintResults(const Output& output) {
  for (const std::string& line : output.Lines()) std::printf("%s\n", line.c_str());
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "kvarscreen: cannot write the results: %s\n", std::strerror(errno));
    return app::kExitOutputLost;
  }
  return 0;
}

int Main(int argc, char** argv) {
  if (!app::PrepareProcess()) return app::kExitInternalError;
  // The screen is shown, and a terminal read, in the locale's characters.
  std::setlocale(LC_CTYPE, "");
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  Call call = Tour;
  bool takes_screen = true;
  if (!arguments.empty()) {
    const std::string& name = arguments[0];
    if (name == "--help") return app::PrintToStandardOutput("kvarscreen", HelpText());
    if (name == "--version") {
      return app::PrintToStandardOutput("kvarscreen", app::VersionText("kvarscreen"));
    }
    const Command* command = nullptr;
    for (const Command& c : Commands()) {
      if (name == c.name) command = &c;
    }
    if (command == nullptr) return Usage("no command '" + app::Escaped(name) + "'");
    call = command->prepare({arguments.begin() + 1, arguments.end()});
    if (!call) {
      return Usage(std::string("usage: kvarscreen ") + command->name +
                   (*command->arguments ? " " : "") + command->arguments);
    }
    takes_screen = command->takes_screen;
  }
  Output output;
  std::string failure;
  int status = 0;
  if (takes_screen) {
    status = app::RunOnScreen("kvarscreen", [&](pc::Backend& backend) {
      return RunCall(backend, call, true, output, failure);
    });
  } else {
    // Nothing is shown and nothing awaited: the plain backend only tells the time.
    pc::PlainBackend quiet(STDIN_FILENO, stdout, false);
    status = RunCall(quiet, call, false, output, failure);
  }
  if (status == kExitRunTimeError) {
    std::fprintf(stderr, "kvarscreen: %s\n", failure.c_str());
    return status;
  }
  return app::EndProcess(status != 0 ? status : PrintResults(output));
}

}  // namespace
}  // namespace jb::kvarscreen

int main(int argc, char** argv) {
  return jb::kvarscreen::Main(argc, argv);
}
