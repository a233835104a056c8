/*
 * Forwards to memcpy, so the two runs must not overlap.
 */
#include "base/long_copy.h"

#include <cstring>

namespace kestrane {

void copyLong(void* to, const void* from, std::size_t n) noexcept { std::memcpy(to, from, n); }

}  // namespace kestrane
