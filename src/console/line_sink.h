#pragma once
// A destination of lines: the screen, or the output channel. Plain printing
// and the template formatter write through it piece by piece.

#include <cstdint>
#include <span>
#include <string_view>

namespace kestrane {

class LineSink {
 public:
  virtual ~LineSink() = default;
  virtual void writeBytes(std::span<const std::uint8_t> bytes) = 0;
  virtual void writeLineEnd() = 0;
  // The width of a line in columns; 0 where lines have no width.
  virtual int lineWidth() const = 0;
  // The column the next byte goes to (1 = start of a line); only meaningful
  // where lineWidth() is not 0.
  virtual int column() const = 0;

  void writeText(std::string_view text) {
    writeBytes({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  }
};

}  // namespace kestrane
