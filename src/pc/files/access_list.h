#pragma once

#include <cstdint>
#include <string>

#include "pc/api.h"

namespace jb::pc {

// A file's POSIX access ACL, as the system keeps it: the bytes of its extended attribute
// system.posix_acl_access, copied as they are (the system checks them when they are set).

// The ACL of the file at path (links followed): empty when it has none beyond its
// permission bits, or its file system keeps none. 0 or errno.
JB_API int ReadAccessList(const std::string& path, std::string& list);

// Gives the open file the ACL, or, when it is empty, takes away any it has (as one
// inherited from its directory's default ACL): its permission bits alone then say who
// may use it. 0 or errno.
JB_API int GiveAccessList(int fd, const std::string& list);

// What the owning group itself may, as group permission bits (070): where an ACL names
// more users or groups, the group bits of the mode are its mask, what any of them may at
// most, and the owning group's own entry may give less.
JB_API uint32_t OwningGroupBits(const std::string& list, uint32_t mode);

}  // namespace jb::pc
