#include "base/single_precision.h"

#include <cmath>

namespace kestrane::base {

namespace {

// Rounds to nearest, ties to even, and checks the result against [low, high].
// The bounds are compared in double precision, where both are exact.
template <typename Int>
Checked<Int> roundedInRange(float value, double low, double high) noexcept {
  const double rounded = std::nearbyint(static_cast<double>(value));
  if (!(rounded >= low && rounded <= high)) return {0, error::overflow};  // also catches NaN
  return {static_cast<Int>(rounded)};
}

}  // namespace

Checked<std::int16_t> detail::roundedInt16(float value) noexcept {
  return roundedInRange<std::int16_t>(value, -32768.0, 32767.0);
}

Checked<std::int32_t> detail::roundedInt32(float value) noexcept {
  return roundedInRange<std::int32_t>(value, -2147483648.0, 2147483647.0);
}

}  // namespace kestrane::base
