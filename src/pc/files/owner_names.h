#pragma once

#include <cstdint>
#include <string>

#include "pc/api.h"

namespace jb::pc {

// The name the system knows a user or a group by, else its number ("user 4321").
JB_API std::string UserName(uint32_t user);
JB_API std::string GroupName(uint32_t group);

}  // namespace jb::pc
