#pragma once
// The one walk of the sheet's table: line by line, and in each template line
// slot by slot from left to right, each slot's value taken from a source
// (sheet_sources.h) in the form the table gives it, by the rules of
// sheet_rules.h, and handed to a writer.
//
// A writer has, for line L and slot S of it:
//   bool heading<L>(), plain<L>()     the heading and the borders
//   void beginLine<L>()               a template line begins
//   bool putText<L, S>(text)          a text item
//   bool putNumber<L, S>(held value)  a number item
//   bool putInt32<L, S>(value)        a 32-bit integer item
//   bool refuse(code)                 a value failed: the writer raises it
//                                     under the step running, or answers
//                                     false to leave the sheet to another way
// Each answers false to stop the walk; the walk then answers false.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <utility>

#include "base/checked.h"
#include "sheet/sheet_lines.h"
#include "sheet/sheet_rules.h"

namespace kestrane::sheet {

namespace detail {

template <std::size_t L, std::size_t S, typename Writer, typename Source>
bool fillSlot(Writer& writer, const Source& source) {
  constexpr SlotFill fill = slotFill<L, S>;
  if constexpr (fill.form == Form::text) {
    const auto text = source.template text<L, S>();
    if constexpr (std::is_same_v<decltype(text), const base::Checked<std::string_view>>) {
      if (!text.ok()) return writer.refuse(text.code);
      return writer.template putText<L, S>(text.value);
    } else {
      return writer.template putText<L, S>(text);
    }
  } else if constexpr (fill.form == Form::number) {
    return writer.template putNumber<L, S>(source.template number<L, S>());
  } else if constexpr (fill.form == Form::byteOfCode) {
    // Made only when its slot is reached, so that a bad code fails with the
    // line written up to the slot.
    const base::Checked<char> byte = protocolByte(source.template number<L, S>());
    if (!byte.ok()) return writer.refuse(byte.code);
    return writer.template putText<L, S>(std::string_view(&byte.value, 1));
  } else {
    static_assert(fill.form == Form::kilobytes);
    const base::Checked<std::int32_t> count = kilobytesOf(source.template number<L, S>());
    if (!count.ok()) return writer.refuse(count.code);
    return writer.template putInt32<L, S>(count.value);
  }
}

template <std::size_t L, typename Writer, typename Source, std::size_t... S>
bool fillSlots(Writer& writer, const Source& source, std::index_sequence<S...>) {
  return (fillSlot<L, S>(writer, source) && ...);
}

template <std::size_t L, typename Writer, typename Source>
bool walkLine(Writer& writer, const Source& source) {
  constexpr SheetLine line = sheetLines[L];
  if constexpr (line.kind == SheetLine::Kind::heading) {
    return writer.template heading<L>();
  } else if constexpr (line.kind == SheetLine::Kind::plain) {
    return writer.template plain<L>();
  } else {
    writer.template beginLine<L>();
    return fillSlots<L>(writer, source, std::make_index_sequence<line.fillCount>());
  }
}

template <typename Writer, typename Source, std::size_t... L>
bool walkLines(Writer& writer, const Source& source, std::index_sequence<L...>) {
  return (walkLine<L>(writer, source) && ...);
}

}  // namespace detail

// Steps 2170 to 2390: every line of the sheet, to the writer. False when the
// writer stopped the walk.
template <typename Writer, typename Source>
bool walkSheet(Writer& writer, const Source& source) {
  return detail::walkLines(writer, source, std::make_index_sequence<sheetLineCount>());
}

}  // namespace kestrane::sheet
