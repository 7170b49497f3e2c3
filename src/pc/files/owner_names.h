#pragma once

#include <cstdint>
#include <string>

namespace jb::pc {

// The name the system knows a user or a group by, else its number ("user 4321").
std::string UserName(uint32_t user);
std::string GroupName(uint32_t group);

}  // namespace jb::pc
