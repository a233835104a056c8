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

// The held value of a record's number field known to be a whole number (as
// every held value that comes straight from a record's bytes is): the rules
// take it as it is, where a single-precision value is converted first.
struct HeldWhole {
  std::int64_t value;  // -2^31 to 2^31

  operator float() const { return static_cast<float>(value); }
};

// What the rules ask of a held value, for either kind: the value plus one,
// equality with a small whole number, and the value as a 16-bit or 32-bit
// integer (rounded to nearest, ties to even; code 6 where it does not fit).
inline float plusOne(float held) { return held + 1.0f; }
inline HeldWhole plusOne(HeldWhole held) { return {held.value + 1}; }
inline bool heldEquals(float held, int whole) { return held == static_cast<float>(whole); }
inline bool heldEquals(HeldWhole held, int whole) { return held.value == whole; }
inline base::Checked<std::int16_t> int16Of(float held) { return base::checkedInt16(held); }
inline base::Checked<std::int16_t> int16Of(HeldWhole held) {
  if (held.value < -32768 || held.value > 32767) return {0, base::error::overflow};
  return {static_cast<std::int16_t>(held.value)};
}
inline base::Checked<std::int32_t> int32Of(float held) { return base::checkedInt32(held); }
inline base::Checked<std::int32_t> int32Of(HeldWhole held) {
  if (held.value < -2147483647 - 1 || held.value > 2147483647) return {0, base::error::overflow};
  return {static_cast<std::int32_t>(held.value)};
}

// A code's text by the held value: 0, 1 and 2 have their own, any other
// value "???" (steps 2000 to 2050).
inline constexpr std::string_view unknownCode = "???";

struct CodeTable {
  std::string_view zero, one, two;

  // The text of index 0, 1, 2, or 3 (any other value).
  constexpr std::string_view text(std::size_t index) const {
    return index == 0 ? zero : index == 1 ? one : index == 2 ? two : unknownCode;
  }
};

// The index of a code's text, by exact equality of the held value with 0,
// then 1, then 2; 3 for any other value.
inline std::size_t codeIndex(float code) {
  if (code == 0.0f) return 0;
  if (code == 1.0f) return 1;
  if (code == 2.0f) return 2;
  return 3;
}
inline std::size_t codeIndex(HeldWhole code) {
  return code.value >= 0 && code.value <= 2 ? static_cast<std::size_t>(code.value) : 3;
}

template <typename Held>
std::string_view codeText(Held code, const CodeTable& table) {
  return table.text(codeIndex(code));
}

// A code's text with its index in its table, for a writer that has the
// table's texts ready for the slot.
struct CodeChoice {
  std::size_t index;
  std::string_view text;

  operator std::string_view() const { return text; }
};

// The flag mark of steps 2060 to 2110: the piece of length 1 of " X" at
// position flag + 1 (a blank for 0, "X" for 1, empty past the end of the
// text); a position that does not fit 16 bits is code 6, one before the
// first byte code 5.
template <typename Held>
base::Checked<std::string_view> flagMark(Held flag) noexcept {
  constexpr std::string_view marks = " X";
  // The flags of nearly every record.
  if (heldEquals(flag, 0)) return {marks.substr(0, 1)};
  if (heldEquals(flag, 1)) return {marks.substr(1, 1)};
  const base::Checked<std::int16_t> position = int16Of(plusOne(flag));
  if (!position.ok()) return {{}, position.code};
  if (position.value < 1) return {{}, base::error::illegalFunctionCall};
  if (static_cast<std::size_t>(position.value) > marks.size()) return {};
  return {marks.substr(static_cast<std::size_t>(position.value) - 1, 1)};
}

// The archiver's position in the five marks (step 2130): archiver + 1,
// which must lie in 1 to 5 (code 5 otherwise, code 6 where it does not fit
// 16 bits).
template <typename Held>
base::Checked<int> archiverPosition(Held archiver) noexcept {
  const base::Checked<std::int16_t> position = int16Of(plusOne(archiver));
  if (!position.ok()) return {0, position.code};
  if (position.value < 1 || position.value > 5) return {0, base::error::illegalFunctionCall};
  return {position.value};
}

// Archiver mark i (1 to 5) of the five-byte text that holds "X" at
// `position` and blanks elsewhere (steps 2120 to 2160).
constexpr std::string_view archiverMarkAt(int position, int i) { return i == position ? "X" : " "; }

// The protocol character of step 2280: the held code converted to 16 bits
// (code 6 where it does not fit), the byte of that code when it is 0 to 255,
// code 5 otherwise.
template <typename Held>
base::Checked<char> protocolByte(Held code) noexcept {
  const base::Checked<std::int16_t> whole = int16Of(code);
  if (!whole.ok()) return {0, whole.code};
  if (whole.value < 0 || whole.value > 255) return {0, base::error::illegalFunctionCall};
  return {static_cast<char>(static_cast<unsigned char>(whole.value))};
}

// K D/L Today of step 2350: the held byte count converted to a 32-bit
// integer (code 6 where it does not fit) and divided by 1024, truncated
// toward zero.
template <typename Held>
base::Checked<std::int32_t> kilobytesOf(Held heldBytes) noexcept {
  const base::Checked<std::int32_t> whole = int32Of(heldBytes);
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
