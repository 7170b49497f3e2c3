// kvarscreen: tries out the screen library, as a tour or one routine at a time.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/exit_status.h"
#include "app/kvarscreen/command.h"
#include "app/kvarscreen/tour.h"
#include "app/session.h"
#include "pc/backends/plain_backend.h"
#include "pc/machine/machine.h"
#include "screen/console/console.h"
#include "screen/console/display.h"

namespace {

using namespace jb;
using kvarscreen::Command;

constexpr int kExitUsage = 64;
constexpr int kExitOutputFailed = 74;

void PrintHelp() {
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
                   : "\nRoutines that give texts (the screen is not touched):\n";
    for (const Command& c : kvarscreen::Commands()) {
      if (c.takes_screen != screen) continue;
      std::string synopsis = std::string("  ") + c.name + (*c.arguments ? " " : "") + c.arguments;
      const std::string what = std::string(c.routine) + ", prints " + c.prints;
      help += synopsis.size() < 40 ? synopsis + std::string(40 - synopsis.size(), ' ') + what
                                   : synopsis + "\n" + std::string(40, ' ') + what;
      help += '\n';
    }
  }
  help +=
      "\n"
      "  --help      show this text\n"
      "  --version   show the version\n"
      "\n"
      "Numbers are 16-bit integers (ATTRIBUTE and STATUS 0 to 255, ROW 1 to 25, COL\n"
      "1 to 80, FIRST and LAST items of those given, from 0); texts are UTF-8 and shown\n"
      "in code page 437 (a character it lacks becomes \"?\"). A terminal gets the full\n"
      "screen; otherwise the screen is printed as text and each byte of standard input\n"
      "answers one key wait (NUL and a scan code for an extended key).\n"
      "NO_COLOR set: no colours.\n"
      "\n"
      "Exit status: 0 done; 5 input ended while a key was awaited; 64 bad arguments;\n"
      "70 internal error; 74 the results could not be written; 130 interrupted.\n";
  std::fputs(help.c_str(), stdout);
}

int Usage(const std::string& complaint) {
  std::fprintf(stderr, "kvarscreen: %s\nTry 'kvarscreen --help'.\n", complaint.c_str());
  return kExitUsage;
}

// One call on a PC of its own. Routines that take the screen get the display started
// as the product's programs start it (white on blue where there are colours) and leave
// their last screen in view.
int RunCall(pc::Backend& backend, const kvarscreen::Call& call, bool takes_screen,
            kvarscreen::Output& output) {
  pc::Machine machine(backend, backend.HasColours() ? pc::ColourTerminalAdapter()
                                                    : pc::MonochromeTerminalAdapter());
  console::Console con(machine);
  console::Display display(machine);
  library::ScreenLibrary lib(con, display);
  if (takes_screen) {
    display.InitDisplay();
    if (display.ColorOK) con.SetColors(7, 1);
  }
  int status = 0;
  try {
    call(lib, output);
  } catch (const pc::ProgramEnd& end) {
    status = app::ExitStatusFor(end.reason);
  }
  if (takes_screen) machine.Finish();
  return status;
}

int PrintResults(const kvarscreen::Output& output) {
  for (const std::string& line : output.Lines()) std::printf("%s\n", line.c_str());
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "kvarscreen: cannot write the results: %s\n", std::strerror(errno));
    return kExitOutputFailed;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  kvarscreen::Call call = kvarscreen::Tour;
  bool takes_screen = true;
  if (!arguments.empty()) {
    const std::string& name = arguments[0];
    if (name == "--help") {
      PrintHelp();
      return 0;
    }
    if (name == "--version") {
      std::printf("kvarscreen %s\n", JOINBASE_VERSION);
      return 0;
    }
    const Command* command = nullptr;
    for (const Command& c : kvarscreen::Commands()) {
      if (name == c.name) command = &c;
    }
    if (command == nullptr) return Usage("no command '" + name + "'");
    call = command->prepare({arguments.begin() + 1, arguments.end()});
    if (!call) {
      return Usage(std::string("usage: kvarscreen ") + command->name +
                   (*command->arguments ? " " : "") + command->arguments);
    }
    takes_screen = command->takes_screen;
  }
  kvarscreen::Output output;
  int status = 0;
  if (takes_screen) {
    status = app::RunOnScreen(
        "kvarscreen", [&](pc::Backend& backend) { return RunCall(backend, call, true, output); });
  } else {
    // Nothing is shown and nothing awaited: the plain backend only tells the time.
    pc::PlainBackend quiet(STDIN_FILENO, stdout, false);
    status = RunCall(quiet, call, false, output);
  }
  return status != 0 ? status : PrintResults(output);
}
