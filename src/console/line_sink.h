#pragma once
// A destination of lines: the screen, or the output channel. Plain printing
// and the template formatter write through it piece by piece.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace kestrane {

// A destination that holds its bytes in blocks (the text file) can also take
// a run of bytes laid out in place, right behind the bytes it holds, as if the
// run had been written piece by piece: every block that a byte of the run
// meets full is written out under the step label of that byte.
class LaidOutSink {
 public:
  // From `offset` on (counted from the start of the run) the bytes of the run
  // belong to the step `label`.
  struct LabelBoundary {
    std::uint32_t offset;
    std::uint16_t label;
  };

  // Room for a run of up to `size` bytes, right behind the bytes held; null
  // when there is not that much.
  virtual std::uint8_t* roomFor(std::size_t size) = 0;
  // Takes the first `count` bytes laid out in the room. `boundaries` is in
  // order of offset and starts at offset 0. A write-out that fails raises
  // with the label of the byte that met the full block, and nothing of the
  // run from that byte on is kept: the failure stops the writing there.
  virtual void takeLaidOut(std::size_t count, std::span<const LabelBoundary> boundaries) = 0;

 protected:
  ~LaidOutSink() = default;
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
  // The same destination as a LaidOutSink, where it takes runs laid out in
  // place (its line end is then CR LF and its lines have no width); null
  // otherwise.
  virtual LaidOutSink* laidOut() { return nullptr; }

  void writeText(std::string_view text) {
    writeBytes({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  }
};

}  // namespace kestrane
