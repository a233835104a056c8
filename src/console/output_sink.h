#pragma once
// What the output channel writes to. The channel picks one sink when it
// opens, from the destination and from what the file turned out to be: the
// screen, the printer's spooler, an ordinary KESTRANE.TXT, or a FIFO or
// device in its place. Each sink knows its own way of taking bytes; the
// channel only hands them on.

#include <cstdint>
#include <span>

#include "console/line_sink.h"
#include "host/wait_preparation.h"

namespace kestrane::console {

class OutputSink {
 public:
  virtual ~OutputSink() = default;

  // A failure raises its error code with the label of its step.
  virtual void write(std::span<const std::uint8_t> bytes) = 0;
  // Everywhere but on the screen a line ends in CR LF.
  virtual void writeLineEnd() {
    static constexpr std::uint8_t crlf[] = {13, 10};
    write(crlf);
  }
  // As LineSink's: lines have no width, and start at column 1.
  virtual int lineWidth() const { return 0; }
  virtual int column() const { return 1; }
  // A sink that holds its bytes in blocks takes runs laid out in place.
  virtual BlockBuffer* blockBuffer() { return nullptr; }
  // Sends what is held before a key poll.
  virtual void flushForKeyPoll() {}
  // Writes out what is held back before a wait.
  virtual void prepareForWait(host::WaitKind) {}
  virtual void commitPending() {}
  // Sends what is held and ends the sink's use of its destination.
  virtual void close() = 0;
  // The sheets go where nothing waits for the operator or another program.
  virtual bool ordinaryFile() const { return false; }
};

}  // namespace kestrane::console
