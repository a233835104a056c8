#pragma once
// Numbers are held as single-precision values from decoding on. These are the
// conversions in and out of that holding.

#include <cstdint>

#include "base/checked.h"

namespace kestrane::base {

// The nearest single-precision value, ties to even. The conversion rounds by
// the current rounding mode, which the program never changes from round to
// nearest, ties to even.
inline float toSingle(std::int32_t value) noexcept { return static_cast<float>(value); }

namespace detail {
Checked<std::int16_t> roundedInt16(float value) noexcept;
Checked<std::int32_t> roundedInt32(float value) noexcept;
}  // namespace detail

// A held value back to an integer: rounded to nearest, ties to even; a value
// outside the integer's range is error 6 (overflow). A whole value in range,
// which every held value of a record's field of that size is, is taken as
// it is, without a call; any other is rounded.
inline Checked<std::int16_t> checkedInt16(float value) noexcept {
  if (value >= -32768.0f && value <= 32767.0f) {
    const auto whole = static_cast<std::int16_t>(value);
    if (static_cast<float>(whole) == value) return {whole};
  }
  return detail::roundedInt16(value);
}
inline Checked<std::int32_t> checkedInt32(float value) noexcept {
  if (value >= -2147483648.0f && value < 2147483648.0f) {
    const auto whole = static_cast<std::int32_t>(value);
    if (static_cast<float>(whole) == value) return {whole};
  }
  return detail::roundedInt32(value);
}

// The same, raising the error under the current step's label.
inline std::int16_t toInt16(float value) { return checkedInt16(value).orRaise(); }
inline std::int32_t toInt32(float value) { return checkedInt32(value).orRaise(); }

}  // namespace kestrane::base
