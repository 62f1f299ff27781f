// Process-wide values the whole engine shares.
#pragma once

#include <cstdint>
#include <string>

namespace kite2d {

// "No such index".
constexpr std::int64_t KT_INVALID_INDEX = -1;

// Handed out by functions that return a string reference and have nothing to
// return. Set up by static initialisation; never changed.
extern const std::string STD_STRING_EMPTY;

} // namespace kite2d
