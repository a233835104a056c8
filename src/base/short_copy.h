#pragma once
// Copying a few bytes, up to 32, whose number is known only at run time: a
// few copies of fixed length, which overlap where the number is not a power
// of two, instead of a call to the library's copy for every field and slot.

#include <cstddef>
#include <cstring>

namespace kestrane::base {

template <typename To, typename From>
inline void copyShort(To* to, const From* from, std::size_t n) {
  static_assert(sizeof(To) == 1 && sizeof(From) == 1);
  if (n >= 16) {
    std::memcpy(to, from, 16);
    std::memcpy(to + n - 16, from + n - 16, 16);
  } else if (n >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + n - 4, from + n - 4, 4);
  } else if (n != 0) {
    to[0] = static_cast<To>(from[0]);
    to[n / 2] = static_cast<To>(from[n / 2]);
    to[n - 1] = static_cast<To>(from[n - 1]);
  }
}

}  // namespace kestrane::base
