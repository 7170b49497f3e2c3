#pragma once

#include <array>
#include <cstdint>

namespace jb::company {

// The company directory's table, apart from any one program: the merge builds and checks
// it, the sample data and the benchmarks write and read it.

struct LayoutField {
  const char* name;
  int16_t width;
};

// The current layout of the company table: sixteen character fields, 329 bytes, so a
// record of 330 with its deletion flag.
inline constexpr std::array<LayoutField, 16> kLayout = {{
    {"COMPANY", 31},
    {"PRE", 3},
    {"SUF", 10},
    {"DESCRIP", 74},
    {"CONTACT", 25},
    {"DEPT", 25},
    {"ADDRESS", 25},
    {"CITY", 20},
    {"ST", 2},
    {"ZIP", 11},
    {"COUNTRY", 20},
    {"CHGDATE", 20},
    {"MENU1", 20},
    {"MENU2", 20},
    {"MENU3", 20},
    {"MEMO", 3},
}};

inline constexpr int16_t kCompanyWidth = 31;

}  // namespace jb::company
