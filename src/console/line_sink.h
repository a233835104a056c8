#pragma once
// A destination of lines: the screen, or the output channel. Plain printing
// and the template formatter write through it piece by piece.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace kestrane::console {

// A destination that holds its bytes in blocks (the text file) can also take
// a run of bytes laid out in place, right behind the bytes it holds, as if the
// run had been written piece by piece: every block that a byte of the run
// meets full is written out under the step label of that byte.
class BlockBuffer {
 public:
  // From `offset` on (counted from the start of the run) the bytes of the run
  // belong to the step `label`.
  struct StepStart {
    std::uint32_t offset;
    std::uint16_t label;
  };

  // The free space right behind the bytes held, for a run of up to `size`
  // bytes; null when there is not that much.
  virtual std::uint8_t* spaceBehindHeld(std::size_t size) = 0;
  // Appends the first `count` bytes laid out in that space to the bytes held.
  // `stepStarts` is in order of offset and starts at offset 0. A write-out
  // that fails raises with the label of the byte that met the full block, and
  // nothing of the run from that byte on is kept: the failure stops the
  // writing there.
  virtual void appendRun(std::size_t count, std::span<const StepStart> stepStarts) = 0;

 protected:
  ~BlockBuffer() = default;
};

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
  // The same destination as a BlockBuffer, where it takes runs laid out in
  // place (its line end is then CR LF and its lines have no width); null
  // otherwise.
  virtual BlockBuffer* blockBuffer() { return nullptr; }

  void writeText(std::string_view text) {
    writeBytes({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  }
};

}  // namespace kestrane::console
