#pragma once
// The rules by which the record sheet turns held values into what its slots
// show, each written once: whichever way a sheet is written, and wherever its
// values come from (a decoded record, or the record's bytes), it goes by
// these. A rule that can fail answers with the error code instead of
// raising, so that the caller decides: raise it under its step's label, or
// leave the record to the way that does.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/checked.h"
#include "base/single_precision.h"

namespace kestrane::sheet {

// A code's text by the held value: 0, 1 and 2 have their own, any other
// value "???" (steps 2000 to 2050).
struct CodeTable {
  std::string_view zero, one, two;
};

inline constexpr std::string_view unknownCode = "???";

// By exact equality of the held value with 0, then 1, then 2.
constexpr std::string_view codeText(float code, const CodeTable& table) {
  if (code == 0.0f) return table.zero;
  if (code == 1.0f) return table.one;
  if (code == 2.0f) return table.two;
  return unknownCode;
}

// The flag mark of steps 2060 to 2110: the piece of length 1 of " X" at
// position flag + 1 (a blank for 0, "X" for 1, empty past the end of the
// text); a position that does not fit 16 bits is code 6, one before the
// first byte code 5.
namespace detail {
Checked<std::string_view> flagMarkAtPosition(float flag) noexcept;
}

inline Checked<std::string_view> flagMark(float flag) noexcept {
  // The flags of nearly every record, without a call.
  if (flag == 0.0f) return {" "};
  if (flag == 1.0f) return {"X"};
  return detail::flagMarkAtPosition(flag);
}

// The archiver's position in the five marks (steps 2130): archiver + 1,
// which must lie in 1 to 5 (code 5 otherwise, code 6 where it does not fit
// 16 bits).
Checked<int> archiverPosition(float archiver) noexcept;

// Archiver mark i (1 to 5) of the five-byte text that holds "X" at
// `position` and blanks elsewhere (steps 2120 to 2160).
constexpr std::string_view archiverMark(int position, int i) { return i == position ? "X" : " "; }

// The protocol character of step 2280: the held code converted to 16 bits
// (code 6 where it does not fit), the byte of that code when it is 0 to 255,
// code 5 otherwise.
inline Checked<char> protocolByte(float code) noexcept {
  const Checked<std::int16_t> whole = checkedInt16(code);
  if (!whole.ok()) return {0, whole.code};
  if (whole.value < 0 || whole.value > 255) return {0, error::illegalFunctionCall};
  return {static_cast<char>(static_cast<unsigned char>(whole.value))};
}

// K D/L Today of step 2350: the held byte count converted to a 32-bit
// integer (code 6 where it does not fit) and divided by 1024, truncated
// toward zero.
inline Checked<std::int32_t> kilobytes(float heldBytes) noexcept {
  const Checked<std::int32_t> whole = checkedInt32(heldBytes);
  if (!whole.ok()) return whole;
  return {whole.value / 1024};
}

// The heading of step 2170, as the pieces it is written in: five blanks, the
// title, five blanks, the date.
inline constexpr std::string_view headingMargin = "     ";

inline std::array<std::string_view, 4> headingPieces(std::string_view title, std::string_view date) {
  return {headingMargin, title, headingMargin, date};
}

}  // namespace kestrane::sheet
