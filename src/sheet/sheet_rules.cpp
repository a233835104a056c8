/*
 * Turns a single-precision value plus one into a position counted from 1, converting it to 16 bits
 * before the range tests, so that a failed conversion hands its own code back.
 */
#include "sheet/sheet_rules.h"

#include "base/single_precision.h"

namespace kestrane::sheet {

namespace {

// The text the flag marks are pieces of.
constexpr std::string_view flagMarkText = " X";

}  // namespace

Checked<std::string_view> detail::flagMarkAtPosition(float flag) noexcept {
  const Checked<std::int16_t> position = checkedInt16(flag + 1.0f);
  if (!position.ok()) return {{}, position.code};
  if (position.value < 1) return {{}, error::illegalFunctionCall};
  // Flag 2 gives position 3, past the two bytes: an empty mark, no error. From position 4 on,
  // substr would throw, which ends the program in a noexcept function.
  if (static_cast<std::size_t>(position.value) > flagMarkText.size()) return {};
  return {flagMarkText.substr(static_cast<std::size_t>(position.value) - 1, 1)};
}

Checked<int> archiverPosition(float archiver) noexcept {
  const Checked<std::int16_t> position = checkedInt16(archiver + 1.0f);
  if (!position.ok()) return {0, position.code};
  if (position.value < 1 || position.value > 5) return {0, error::illegalFunctionCall};
  return {position.value};
}

}  // namespace kestrane::sheet
