#include "console/printer_sink.h"

#include <algorithm>

#include "base/failure.h"

namespace kestrane::console {

namespace {

using host::PrinterFault;

// `closing`: the sink is being closed, where a termination request that
// ended a wait has nothing left to end.
void checkPrinter(PrinterFault fault, bool closing = false) {
  switch (fault) {
    case PrinterFault::none: return;
    case PrinterFault::stopped:
      if (closing) return;
      base::endProgram();
    case PrinterFault::notReady: base::raiseError(base::error::deviceTimeout);
    case PrinterFault::outOfPaper: base::raiseError(base::error::outOfPaper);
    case PrinterFault::writeFault: base::raiseError(base::error::deviceFault);
    default: base::raiseError(base::error::deviceIoError);
  }
}

constexpr std::uint8_t endOfFileByte = 26;

}  // namespace

PrinterSink::PrinterSink(host::Printer& printer) : printer_(printer) { checkPrinter(printer_.open()); }

void PrinterSink::write(std::span<const std::uint8_t> bytes) {
  // The printer never receives a byte 26: the runs between them go out.
  const std::uint8_t* next = bytes.data();
  const std::uint8_t* const end = next + bytes.size();
  while (next != end) {
    const std::uint8_t* stop = std::find(next, end, endOfFileByte);
    if (stop != next) checkSend(printer_.write({next, stop}));
    next = stop == end ? end : stop + 1;
  }
}

void PrinterSink::checkSend(PrinterFault fault) {
  if (fault == PrinterFault::none) return;
  // A send that a termination request ended is no failure.
  if (fault != PrinterFault::stopped) failed_ = true;
  checkPrinter(fault);
}

void PrinterSink::flushForKeyPoll() { checkSend(printer_.flush()); }

void PrinterSink::close() {
  // After a failed send the printer holds nothing more to send: the job is
  // ended without another word, since its failure is already reported.
  const PrinterFault fault = printer_.close();
  if (!failed_) checkPrinter(fault, true);
}

}  // namespace kestrane::console
