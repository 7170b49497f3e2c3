/*
 * Copies a file's access ACL as raw attribute bytes and works out what its owning group may do. An
 * empty list stands for no ACL in all three functions, so what ReadAccessList returns can go
 * straight to the other two.
 */
#include "pc/files/access_list.h"

#include <sys/xattr.h>

#include <cerrno>

namespace jb::pc {
namespace {

constexpr const char* kAccessList = "system.posix_acl_access";

// The attribute's layout: a 4-byte version, then 8-byte entries of a 2-byte tag, 2-byte
// permissions and a 4-byte id, little-endian.
constexpr size_t kHeader = 4;
constexpr size_t kEntry = 8;
constexpr uint32_t kOwningGroupTag = 0x04;

bool NoList(int err) {
  return err == ENODATA || err == ENOTSUP || err == EOPNOTSUPP;
}

uint32_t Little16(const std::string& bytes, size_t at) {
  return static_cast<uint8_t>(bytes[at]) |
         static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8;
}

}  // namespace

int ReadAccessList(const std::string& path, std::string& list) {
  list.clear();
  for (;;) {
    const ssize_t size = getxattr(path.c_str(), kAccessList, nullptr, 0);
    if (size < 0) return NoList(errno) ? 0 : errno;
    list.resize(static_cast<size_t>(size));
    const ssize_t got = getxattr(path.c_str(), kAccessList, list.data(), list.size());
    if (got >= 0) {
      list.resize(static_cast<size_t>(got));
      return 0;
    }
    // The buffer was sized for the read but holds no ACL, so no failure may leave it to the
    // caller.
    list.clear();
    if (NoList(errno)) return 0;
    if (errno != ERANGE) return errno;  // ERANGE: it grew meanwhile
  }
}

int GiveAccessList(int fd, const std::string& list) {
  if (list.empty()) {
    return fremovexattr(fd, kAccessList) == 0 || NoList(errno) ? 0 : errno;
  }
  return fsetxattr(fd, kAccessList, list.data(), list.size(), 0) == 0 ? 0 : errno;
}

uint32_t OwningGroupBits(const std::string& list, uint32_t mode) {
  const uint32_t group_bits = mode & 070;
  // An empty list or a cut-off last entry ends the loop; without an owning-group entry the mode's
  // bits stand.
  for (size_t at = kHeader; at + kEntry <= list.size(); at += kEntry) {
    // Mode 0670 with an entry of 4 gives 070 & 040 = 040.
    if (Little16(list, at) == kOwningGroupTag) return group_bits & (Little16(list, at + 2) << 3);
  }
  return group_bits;
}

}  // namespace jb::pc
