#include "pc/dos/posix_printer.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "pc/dos/descriptor.h"
#include "pc/dos/posix_process.h"

namespace jb::pc {
namespace {

// Writes all of bytes through `send`, which returns what write returns.
template <typename Send>
int SendAll(std::string_view bytes, Send send) {
  while (!bytes.empty()) {
    const ssize_t n = send(bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

// The file or device KVARNIX_LPT1 names.
class PrinterFile : public DeviceStream {
 public:
  explicit PrinterFile(int fd) : fd_(fd) {}
  int Write(std::string_view bytes) override {
    return SendAll(
        bytes, [this](const char* data, size_t size) { return ::write(fd_.Get(), data, size); });
  }
  int Close() override { return fd_.Close(); }

 private:
  Descriptor fd_;
};

// lp reading the job from its standard input. The pipe is a socket pair, so that a
// spooler that has gone away makes a write fail instead of raising SIGPIPE.
class Spooler : public DeviceStream {
 public:
  Spooler(int fd, pid_t pid) : fd_(fd), pid_(pid) {}
  ~Spooler() override { Close(); }
  int Write(std::string_view bytes) override {
    written_ = written_ || !bytes.empty();
    return SendAll(bytes, [this](const char* data, size_t size) {
      return ::send(fd_.Get(), data, size, MSG_NOSIGNAL);
    });
  }
  int Close() override {
    if (!fd_.IsOpen()) return 0;
    fd_.Close();
    int status = 0;
    if (const int err = WaitForProcess(pid_, status); err != 0) return err;
    // An empty job is no job: lp refuses it, and nothing was lost.
    return status == 0 || !written_ ? 0 : EIO;
  }

 private:
  Descriptor fd_;
  pid_t pid_;
  bool written_ = false;
};

int OpenSpooler(std::unique_ptr<DeviceStream>& stream) {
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
  stream = std::make_unique<Spooler>(pair[0], pid);
  return 0;
}

}  // namespace

int PosixPrinter::Open(std::unique_ptr<DeviceStream>& stream) {
  const char* named = std::getenv("KVARNIX_LPT1");
  if (named == nullptr || named[0] == '\0') return OpenSpooler(stream);
  const int fd = ::open(named, O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  stream = std::make_unique<PrinterFile>(fd);
  return 0;
}

}  // namespace jb::pc
