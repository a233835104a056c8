#pragma once
// Numbers are held as single-precision values from decoding on. These are the
// conversions in and out of that holding.

#include <cstdint>

namespace kestrane {

// The nearest single-precision value, ties to even.
float toSingle(std::int32_t value) noexcept;

// A held value back to an integer: rounded to nearest, ties to even; a value
// outside the integer's range raises error 6 (overflow).
std::int16_t toInt16(float value);
std::int32_t toInt32(float value);

}  // namespace kestrane
