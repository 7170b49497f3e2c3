// screen-svg: a terminal's 80 x 25 screen, as tmux's capture-pane -e or a program's last
// screen gives it, drawn as an SVG picture.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "screen_svg/ansi_screen.h"
#include "screen_svg/screen_svg.h"

namespace {

const char kUsage[] =
    "Usage: screen-svg [--title TEXT] [FILE]\n"
    "\n"
    "Reads an 80 x 25 screen from FILE (or standard input) as a terminal gives it, UTF-8\n"
    "rows with SGR colours (tmux capture-pane -e -p -N), and writes it as an SVG picture\n"
    "to standard output, in the PC's colours; TEXT is its title. Status 65 when the input\n"
    "is not such a screen (the error says where), 64 for a wrong command line, 74 when\n"
    "reading or writing fails.\n";

// fread gives 0 both at the end and on a failure, and ferror tells them apart. After a failure
// `text` still holds what came before it.
bool ReadAll(std::FILE* in, std::string& text) {
  char buffer[65536];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) text.append(buffer, n);
  return std::ferror(in) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string title = "A screen", file;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "--help" || word == "-h") {
      // Output is buffered, so a failed write may show only at the flush.
      if (std::fputs(kUsage, stdout) >= 0 && std::fflush(stdout) == 0) return 0;
      return 74;
    }
    // The next word is the title even when it starts with a dash. A --title that comes last has no
    // text and falls through to the usage error.
    if (word == "--title" && i + 1 < argc) {
      title = argv[++i];
    } else if (word.starts_with('-') || !file.empty()) {
      // A second FILE and a lone dash end here as well.
      std::fputs(kUsage, stderr);
      return 64;
    } else {
      file = word;
    }
  }
  // Binary mode keeps the bytes as they are, so ReadAnsiScreen sees the line ends unchanged.
  std::FILE* in = file.empty() ? stdin : std::fopen(file.c_str(), "rb");
  if (in == nullptr) {
    std::fprintf(stderr, "screen-svg: cannot open %s: %s\n", file.c_str(), std::strerror(errno));
    return 74;
  }
  std::string text;
  const bool read = ReadAll(in, text);
  // Taken before fclose, which may change errno.
  const int read_error = errno;
  if (in != stdin) std::fclose(in);
  if (!read) {
    std::fprintf(stderr, "screen-svg: cannot read %s: %s\n",
                 file.empty() ? "standard input" : file.c_str(), std::strerror(read_error));
    return 74;
  }
  std::string error;
  const auto screen = jb::pictures::ReadAnsiScreen(text, error);
  if (!screen) {
    std::fprintf(stderr, "screen-svg: %s is not a screen: %s\n",
                 file.empty() ? "standard input" : file.c_str(), error.c_str());
    return 65;
  }
  // The picture is built whole before any of it is written, so input that is not a screen leaves
  // standard output empty.
  const std::string svg = jb::pictures::ScreenSvg(*screen, title);
  if (std::fwrite(svg.data(), 1, svg.size(), stdout) != svg.size() || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "screen-svg: cannot write the picture: %s\n", std::strerror(errno));
    return 74;
  }
  return 0;
}
