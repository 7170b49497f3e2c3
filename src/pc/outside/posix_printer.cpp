#include "pc/outside/posix_printer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "pc/files/descriptor.h"
#include "pc/outside/posix_process.h"
#include "pc/outside/ready_wait.h"

namespace jb::pc {
namespace {

// Writes all of bytes to fd through `send`, which returns what write returns and does
// not wait: a device or a pipe that takes no more is waited for beside the stop requests.
template <typename Send>
int SendAll(int fd, std::string_view bytes, StopRequests* stops, Send send) {
  while (!bytes.empty()) {
    const ssize_t n = send(bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) return errno;
      if (const int err = WaitUntilReady(fd, POLLOUT, stops); err != 0) return err;
      continue;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

// The file or device KVARNIX_LPT1 names, opened without waiting.
class PrinterFile : public DeviceStream {
 public:
  PrinterFile(int fd, StopRequests* stops) : fd_(fd), stops_(stops) {}
  int Write(std::string_view bytes) override {
    return SendAll(fd_.Get(), bytes, stops_, [this](const char* data, size_t size) {
      return ::write(fd_.Get(), data, size);
    });
  }
  int Close() override { return fd_.Close(); }

 private:
  Descriptor fd_;
  StopRequests* stops_;
};

// lp reading the job from its standard input. The pipe is a socket pair, so that a
// spooler that has gone away makes a write fail instead of raising SIGPIPE.
class Spooler : public DeviceStream {
 public:
  Spooler(int fd, pid_t pid, StopRequests* stops) : fd_(fd), pid_(pid), stops_(stops) {}
  // Left without Close (the program ends): the job goes to lp whole, and lp is left to
  // take it alone.
  ~Spooler() override = default;
  int Write(std::string_view bytes) override {
    written_ = written_ || !bytes.empty();
    return SendAll(fd_.Get(), bytes, stops_, [this](const char* data, size_t size) {
      return ::send(fd_.Get(), data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    });
  }
  int Close() override {
    if (!fd_.IsOpen()) return 0;
    fd_.Close();
    int status = 0;
    if (const int err = WaitForProcess(pid_, status, stops_); err != 0) return err;
    // An empty job is no job: lp refuses it, and nothing was lost.
    return status == 0 || !written_ ? 0 : EIO;
  }

 private:
  Descriptor fd_;
  pid_t pid_;
  StopRequests* stops_;
  bool written_ = false;
};

int OpenSpooler(std::unique_ptr<DeviceStream>& stream, StopRequests* stops) {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return errno;
  shutdown(pair[0], SHUT_RD);
  // What lp says ("request id is ...") would land in the middle of the screen.
  const int nothing = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  pid_t pid = 0;
  const int err =
      nothing < 0 ? errno : StartProcess("lp", {"lp"}, {pair[1], nothing, nothing}, pid);
  ::close(pair[1]);
  if (nothing >= 0) ::close(nothing);
  if (err != 0) {
    ::close(pair[0]);
    return err;
  }
  stream = std::make_unique<Spooler>(pair[0], pid, stops);
  return 0;
}

}  // namespace

int PosixPrinter::Open(std::unique_ptr<DeviceStream>& stream) {
  const char* named = std::getenv("KVARNIX_LPT1");
  if (named == nullptr || named[0] == '\0') return OpenSpooler(stream, stops_);
  const int fd =
      ::open(named, O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  stream = std::make_unique<PrinterFile>(fd, stops_);
  return 0;
}

}  // namespace jb::pc
