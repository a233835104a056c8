#pragma once
// Plain printing: texts and integers written without a template.
// A text is written unchanged; an integer as its sign position (a blank or
// "-"), its digits and one blank. On a destination with a line width, an item
// that would reach past the last column starts a new line, unless it is the
// first item of its line. After the item that ends the line comes the line end.

#include <cstdint>
#include <string_view>

#include "console/line_sink.h"

namespace kestrane::console {

enum class LineMark { more, endsLine };

void printText(LineSink& sink, std::string_view text, LineMark mark);
void printInt16(LineSink& sink, std::int16_t value, LineMark mark);
void printInt32(LineSink& sink, std::int32_t value, LineMark mark);

}  // namespace kestrane::console
