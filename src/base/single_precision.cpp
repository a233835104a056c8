#include "base/single_precision.h"

#include <cmath>

#include "base/failure.h"

namespace kestrane {

float toSingle(std::int32_t value) noexcept {
  // The conversion rounds by the current rounding mode, which the program
  // never changes from round to nearest, ties to even.
  return static_cast<float>(value);
}

namespace {

// Rounds to nearest, ties to even, and checks the result against [low, high].
// The bounds are compared in double precision, where both are exact.
double roundedInRange(float value, double low, double high) {
  double rounded = std::nearbyint(static_cast<double>(value));
  if (!(rounded >= low && rounded <= high)) raiseError(error::overflow);  // also catches NaN
  return rounded;
}

}  // namespace

std::int16_t toInt16(float value) {
  return static_cast<std::int16_t>(roundedInRange(value, -32768.0, 32767.0));
}

std::int32_t toInt32(float value) {
  return static_cast<std::int32_t>(roundedInRange(value, -2147483648.0, 2147483647.0));
}

}  // namespace kestrane
