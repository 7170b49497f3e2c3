#pragma once

// What the headers mark JB_API is what libjoinbase-screen shows to the programs that link
// it; the rest of the library is built hidden and stays inside it.
#define JB_API __attribute__((visibility("default")))
