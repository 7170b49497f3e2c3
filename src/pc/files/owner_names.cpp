#include "pc/files/owner_names.h"

#include <grp.h>
#include <pwd.h>

#include <cerrno>
#include <functional>
#include <vector>

namespace jb::pc {
namespace {

// getpwuid_r and getgrgid_r alike: the buffer grows while it is too small. The look-up
// gives the name, or nullptr when there is none.
std::string NameOf(uint32_t id, const char* kind,
                   const std::function<const char*(std::vector<char>&, int&)>& lookup) {
  std::vector<char> buffer(1024);
  for (;;) {
    int err = 0;
    const char* name = lookup(buffer, err);
    if (err == ERANGE && buffer.size() < (1u << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    return name != nullptr ? name : std::string(kind) + " " + std::to_string(id);
  }
}

}  // namespace

std::string UserName(uint32_t user) {
  return NameOf(user, "user", [user](std::vector<char>& buffer, int& err) -> const char* {
    passwd entry{};
    passwd* found = nullptr;
    err = getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found);
    return err == 0 && found != nullptr ? found->pw_name : nullptr;
  });
}

std::string GroupName(uint32_t group) {
  return NameOf(group, "group", [group](std::vector<char>& buffer, int& err) -> const char* {
    struct group entry {};
    struct group* found = nullptr;
    err = getgrgid_r(group, &entry, buffer.data(), buffer.size(), &found);
    return err == 0 && found != nullptr ? found->gr_name : nullptr;
  });
}

}  // namespace jb::pc
