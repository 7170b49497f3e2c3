#include "pc/dos/dos_error.h"

#include <cerrno>

namespace jb::pc {

DosFailure DosFailureForErrno(int error, bool writing) {
  auto critical = [](uint8_t code, uint16_t extended) {
    return DosFailure{static_cast<uint16_t>(extended), extended, true, code};
  };
  switch (error) {
    case 0:
      return {};
    case ENOENT:
      return {2, 2, false, 0};
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return {3, 3, false, 0};
    case EMFILE:
    case ENFILE:
      return {4, 4, false, 0};
    case EACCES:
    case EPERM:
    case EISDIR:
    case ENOTEMPTY:
    case ENOTUNIQ:  // a name that several files answer to in different letter case
      return {5, 5, false, 0};
    case EBADF:
      return {6, 6, false, 0};
    case ENOMEM:
      return {8, 8, false, 0};
    case EINVAL:
      return {15, 15, false, 0};  // a drive letter: there are no drives
    case EXDEV:
      return {17, 17, false, 0};
    case EEXIST:
      return {80, 80, false, 0};
    case ENOSPC:
    case EDQUOT:
      return {39, 39, false, 0};
    case EROFS:
      return critical(0, 19);
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
      return critical(2, 21);
    case EIO:
      return writing ? critical(10, 29) : critical(11, 30);
    case EBUSY:
    case ETXTBSY:
      return critical(12, 32);  // sharing violation
    case EDEADLK:
    case ENOLCK:
    case EWOULDBLOCK:
      return critical(12, 33);  // lock violation
    default:
      return {1, 1, false, 0};
  }
}

}  // namespace jb::pc
