#pragma once
// The printer's spooler as a sink: every byte but 26, as it comes.

#include "console/output_sink.h"
#include "host/printer.h"

namespace kestrane::console {

class PrinterSink final : public OutputSink {
 public:
  // Makes sure the printer can be reached; a failure raises its code.
  explicit PrinterSink(host::Printer& printer);
  void write(std::span<const std::uint8_t> bytes) override;
  void flushForKeyPoll() override;
  void close() override;

 private:
  // A failed send raises its code and is remembered, so the close that
  // follows reports nothing more.
  void checkSend(host::PrinterFault fault);

  host::Printer& printer_;
  bool failed_ = false;
};

}  // namespace kestrane::console
