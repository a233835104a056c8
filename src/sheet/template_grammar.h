#pragma once
// What a template is made of, read one place at a time: "!" an initial slot,
// a run of "#" a number slot, a backslash with zero or more blanks and a
// second backslash a text slot (width = blanks + 2); every other byte, and a
// backslash without its partner, is literal. The template formatter and the
// sheet's table both read templates through this.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kestrane::sheet {

// The longest run of "#" a number slot may have; a longer one is refused
// when the formatter reaches it.
inline constexpr std::size_t maxNumberWidth = 24;

struct FoundSlot {
  enum class Kind : std::uint8_t { literal, text, number, tooWide };
  Kind kind;
  std::size_t end;  // the first byte behind the slot, or behind the literal byte
  std::size_t width;

  constexpr bool found() const { return kind != Kind::literal; }
};

// What stands at byte i of template t.
constexpr FoundSlot slotAt(std::string_view t, std::size_t i) {
  using Kind = FoundSlot::Kind;
  if (t[i] == '!') return {Kind::text, i + 1, 1};
  if (t[i] == '#') {
    std::size_t end = i;
    while (end < t.size() && t[end] == '#') ++end;
    return {end - i > maxNumberWidth ? Kind::tooWide : Kind::number, end, end - i};
  }
  if (t[i] == '\\') {
    std::size_t close = i + 1;
    while (close < t.size() && t[close] == ' ') ++close;
    if (close < t.size() && t[close] == '\\') return {Kind::text, close + 1, close + 1 - i};
  }
  return {Kind::literal, i + 1, 1};
}

}  // namespace kestrane::sheet
