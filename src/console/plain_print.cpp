#include "console/plain_print.h"

#include <span>

#include "base/decimal.h"

namespace kestrane::console {

namespace {

// Starts a new line first when the item would reach past the last column of
// a destination with a width, unless the item is the first of its line.
void makeRoom(LineSink& sink, std::size_t length) {
  int width = sink.lineWidth();
  if (width == 0) return;
  int column = sink.column();
  if (column == 1) return;
  if (static_cast<std::size_t>(column - 1) + length > static_cast<std::size_t>(width)) sink.writeLineEnd();
}

void printItem(LineSink& sink, std::span<const std::uint8_t> bytes, LineMark mark) {
  makeRoom(sink, bytes.size());
  if (!bytes.empty()) sink.writeBytes(bytes);
  if (mark == LineMark::endsLine) sink.writeLineEnd();
}

}  // namespace

void printText(LineSink& sink, std::string_view text, LineMark mark) {
  printItem(sink, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, mark);
}

void printInt16(LineSink& sink, std::int16_t value, LineMark mark) { printInt32(sink, value, mark); }

void printInt32(LineSink& sink, std::int32_t value, LineMark mark) {
  // Sign position, digits, one blank: at most 1 + 10 + 1 bytes.
  std::uint8_t buffer[12];
  std::uint8_t* const end = buffer + sizeof buffer;
  end[-1] = ' ';
  const std::uint32_t magnitude =
      value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  std::uint8_t* first = base::writeDigits(magnitude, end - 1);
  *--first = value < 0 ? '-' : ' ';
  printItem(sink, std::span<const std::uint8_t>(first, static_cast<std::size_t>(end - first)), mark);
}

}  // namespace kestrane::console
