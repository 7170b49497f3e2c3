// Runs a command and writes its wall seconds, peak resident memory (KiB), processor
// seconds (user, then system, of all its threads) and peak memory of its own (KiB) to a
// file, on one line:
//   measure RESULT_FILE COMMAND [ARGUMENTS...]
// Its own memory is what is resident and belongs to no file (RssAnon and RssShmem) with
// its page tables (VmPTE), looked at every millisecond: the resident peak counts the pages
// of the system's file cache that the command maps, which the system holds for the files
// whether mapped or not and takes back when it needs them.
// Standard input and output pass through; the exit status is the command's.
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

namespace {

// The memory of its own that process has now, in KiB; 0 when it cannot be read.
long OwnKib(pid_t process) {
  const std::string path = "/proc/" + std::to_string(process) + "/status";
  FILE* status = std::fopen(path.c_str(), "r");
  if (status == nullptr) return 0;
  long total = 0;
  char line[256];
  while (std::fgets(line, sizeof line, status) != nullptr) {
    long kib = 0;
    if (std::sscanf(line, "RssAnon: %ld", &kib) == 1 ||
        std::sscanf(line, "RssShmem: %ld", &kib) == 1 ||
        std::sscanf(line, "VmPTE: %ld", &kib) == 1) {
      total += kib;
    }
  }
  std::fclose(status);
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: measure RESULT_FILE COMMAND [ARGUMENTS...]\n");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) return 2;
  if (child == 0) {
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  long own = 0;
  for (;;) {
    const pid_t ended = wait4(child, &status, WNOHANG, &usage);
    if (ended < 0) return 2;
    if (ended == child) break;
    own = std::max(own, OwnKib(child));
    const timespec millisecond{0, 1000000};
    nanosleep(&millisecond, nullptr);
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (FILE* out = std::fopen(argv[1], "w")) {
    const auto cpu = [](const timeval& t) {
      return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6;
    };
    std::fprintf(out, "%.3f %ld %.3f %.3f %ld\n", seconds, usage.ru_maxrss, cpu(usage.ru_utime),
                 cpu(usage.ru_stime), own);
    std::fclose(out);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
