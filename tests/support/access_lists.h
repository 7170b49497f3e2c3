#pragma once

#include <sys/xattr.h>

#include <cerrno>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace jb::test {

// POSIX ACLs through the extended attributes the system keeps them in, so that tests need
// no setfacl: a list is the attribute's bytes.
struct AclEntry {
  enum Tag : uint16_t {
    kOwner = 0x01,
    kUser = 0x02,
    kOwningGroup = 0x04,
    kGroup = 0x08,
    kMask = 0x10,
    kOther = 0x20
  };
  Tag tag;
  uint16_t permissions;      // 4 read, 2 write, 1 execute
  uint32_t id = 0xFFFFFFFF;  // a user or group for kUser and kGroup
};

// The attribute's bytes: version 2, then the entries (in the system's order: by tag, then
// id), little-endian.
inline std::string AccessList(std::initializer_list<AclEntry> entries) {
  std::string bytes;
  const auto put = [&bytes](uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes += static_cast<char>(value >> (8 * i) & 0xFF);
  };
  put(2, 4);
  for (const AclEntry& entry : entries) {
    put(entry.tag, 2);
    put(entry.permissions, 2);
    put(entry.id, 4);
  }
  return bytes;
}

inline const char* AclAttribute(bool default_list) {
  return default_list ? "system.posix_acl_default" : "system.posix_acl_access";
}

// 0 or errno (ENOTSUP where the file system keeps no ACLs).
inline int SetAccessList(const std::string& path, const std::string& list,
                         bool default_list = false) {
  return setxattr(path.c_str(), AclAttribute(default_list), list.data(), list.size(), 0) == 0
             ? 0
             : errno;
}

// The file's access ACL, empty when it has none beyond its permission bits.
inline std::string AccessListOf(const std::string& path) {
  char bytes[1024];
  const ssize_t size = getxattr(path.c_str(), AclAttribute(false), bytes, sizeof bytes);
  return size > 0 ? std::string(bytes, static_cast<size_t>(size)) : "";
}

// A user's list: its owner reads and writes, user bin reads, its own group
// may nothing, so the mask is read (the group bits of its mode: 0640).
inline std::string OwnerAndBinRead() {
  return AccessList({{AclEntry::kOwner, 6},
                     {AclEntry::kUser, 4, 2},
                     {AclEntry::kOwningGroup, 0},
                     {AclEntry::kMask, 4},
                     {AclEntry::kOther, 0}});
}

// A directory's default ACL that lets user daemon and the owning group read everything
// made in it.
inline std::string DaemonMayRead() {
  return AccessList({{AclEntry::kOwner, 7},
                     {AclEntry::kUser, 5, 1},
                     {AclEntry::kOwningGroup, 5},
                     {AclEntry::kMask, 7},
                     {AclEntry::kOther, 0}});
}

}  // namespace jb::test
