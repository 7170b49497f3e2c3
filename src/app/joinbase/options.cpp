/*
 * Turns joinbase's command line into an Options value, or into a message on standard error and an
 * empty result. The reading goes in passes: the words after `--` are noted before getopt_long
 * reorders argv, the options are then gathered into flags, and what is left is split into /DEBUG
 * words and operands. Combinations that contradict each other are refused only after that, so the
 * final choice of command and answer needs no order of precedence.
 */
#include "app/joinbase/options.h"

#include <getopt.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <vector>

#include "app/program_output.h"
#include "pc/files/dos_name.h"

namespace jb::app {
namespace {

// Options without a letter start at 256, above any character code, so a value below 256 can be
// read as a letter.
enum Option { kHelp = 'h', kQuiet = 'q', kVersion = 256, kYes, kNo, kCheck, kUndo, kReport };

const option kLongOptions[] = {
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {"quiet", no_argument, nullptr, kQuiet},
    {"yes", no_argument, nullptr, kYes},
    {"no", no_argument, nullptr, kNo},
    {"check", no_argument, nullptr, kCheck},
    {"undo", no_argument, nullptr, kUndo},
    {"report", required_argument, nullptr, kReport},
    {nullptr, 0, nullptr, 0},
};

// Only blanks around the word are dropped: " /debug " matches, "/DEBUG x" does not, and an empty
// or blank word is no switch.
bool IsDebugSwitch(const std::string& word) {
  const size_t first = word.find_first_not_of(' ');
  if (first == std::string::npos) return false;
  const size_t last = word.find_last_not_of(' ');
  return pc::AsciiUpper(word.substr(first, last - first + 1)) == "/DEBUG";
}

// A mistake on the command line: said, with the usage line after it.
std::optional<Options> Mistake(const std::string& what) {
  // The text is printed as it comes, so callers pass words from argv through Escaped first.
  std::fprintf(stderr, "joinbase: %s\n", what.c_str());
  SayUsage();
  return std::nullopt;
}

}  // namespace

void SayUsage() {
  std::fputs("joinbase: usage: joinbase [OPTION]... [DIR] (joinbase --help tells more)\n", stderr);
}

std::optional<Options> ReadOptions(int argc, char** argv) {
  // The words after the first `--` are operands, whatever they look like; getopt_long
  // moves the words about, so they are known by their addresses.
  std::set<const char*> after_options;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") != 0) continue;
    after_options.insert(argv + i + 1, argv + argc);
    break;
  }
  Options options;
  bool yes = false, no = false, check = false, undo = false, report = false;
  opterr = 0;  // the mistakes are said here, with outside bytes escaped
  // The leading ':' makes getopt_long return ':' for a missing argument, apart from its '?' for an
  // unknown option.
  for (int c; (c = getopt_long(argc, argv, ":hq", kLongOptions, nullptr)) != -1;) {
    switch (c) {
      case kHelp:
        options.help = true;
        return options;
      case kVersion:
        options.version = true;
        return options;
      case kQuiet:
        options.quiet = true;
        break;
      case kYes:
        yes = true;
        break;
      case kNo:
        no = true;
        break;
      case kCheck:
        check = true;
        break;
      case kUndo:
        undo = true;
        break;
      case kReport:
        if (report) return Mistake("--report names one file: give it once");
        report = true;
        options.report = optarg;
        // An empty name is refused because an empty `report` means that no report was asked for.
        if (options.report.empty()) return Mistake("--report needs the name of a file, or -");
        break;
      case ':':
        return Mistake(Escaped(argv[optind - 1]) + " needs the name of a file, or -");
      default: {
        // A letter of a cluster (-qx) is named alone; a long option as it was written,
        // which getopt_long has stepped past.
        const bool letter = optopt > 0 && optopt < 256 && optopt != kHelp && optopt != kQuiet;
        const std::string word =
            letter ? std::string("-") + static_cast<char>(optopt) : argv[optind - 1];
        return Mistake("unknown option " + Escaped(word));
      }
    }
  }
  std::vector<std::string> operands;
  for (int i = optind; i < argc; ++i) {
    // In `joinbase /debug -- /DEBUG` the first word is the switch and the second, found by its
    // address, is the directory.
    if (after_options.count(argv[i]) == 0 && IsDebugSwitch(argv[i])) {
      options.command_line += (options.command_line.empty() ? "" : " ") + std::string(argv[i]);
    } else {
      operands.push_back(argv[i]);
    }
  }
  if (operands.size() > 1) {
    std::string list;
    for (const std::string& operand : operands) list += " " + Escaped(operand);
    return Mistake("one directory at most, not" + list);
  }
  if (!operands.empty()) options.directory = operands[0];
  // An empty `directory` stands for the current one, so `joinbase ""` is stopped here instead of
  // working there.
  if (operands.size() == 1 && operands[0].empty()) return Mistake("the directory's name is empty");
  if (check && undo) return Mistake("--check and --undo are two commands: give one of them");
  if (yes && no) return Mistake("--yes and --no answer one question: give one of them");
  if (check && (yes || no)) return Mistake("--check asks nothing, so --yes and --no have no place");
  if (undo && report) {
    return Mistake("--report tells what a merge or a check found; --undo has nothing to report");
  }
  options.command = check ? Command::Check : undo ? Command::Undo : Command::Merge;
  options.answer = yes ? merge::Answer::Yes : no ? merge::Answer::No : merge::Answer::Asked;
  return options;
}

}  // namespace jb::app
