#include "console/printer_sink.h"

#include <gtest/gtest.h>

#include <string>

#include "base/failure.h"
#include "testkit/failure_capture.h"
#include "testkit/fakes.h"

namespace kestrane::console {
namespace {

using host::PrinterFault;

void send(PrinterSink& sink, std::string_view text) {
  sink.write({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

// A spooler that fails while it takes a sheet: the failure's code under the
// label of the step that met it, and the close after it (the trap's) ends
// the job without another report, whatever the spooler says then.
TEST(PrinterSink, ASpoolerThatFailsMidJob) {
  struct Case {
    PrinterFault fault;
    base::ErrorCode code;
  };
  const Case cases[] = {
      {PrinterFault::notReady, 24},
      {PrinterFault::outOfPaper, 27},
      {PrinterFault::writeFault, 25},
      {PrinterFault::other, 57},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    testkit::FakePrinter printer;
    PrinterSink sink(printer);
    base::enterStep(2170);
    send(sink, "first line");
    printer.writeFault = c.fault;
    printer.closeFault = PrinterFault::other;
    base::enterStep(2180);
    base::Failure failure = testkit::requireFailure([&] { send(sink, "second"); });
    EXPECT_EQ(failure.code, c.code);
    EXPECT_EQ(failure.label, 2180);
    base::enterStep(4020);
    sink.close();
    EXPECT_TRUE(printer.closed);
    EXPECT_EQ(printer.received, "first line");
  }
}

// A spooler that takes nothing until a termination request ends the wait:
// the run ends as at its normal end; a close that meets the same ends
// quietly.
TEST(PrinterSink, AStalledSpoolerEndsTheRunOnTermination) {
  testkit::FakePrinter printer;
  PrinterSink sink(printer);
  printer.writeFault = PrinterFault::stopped;
  bool ended = false;
  try {
    send(sink, "x");
  } catch (const base::ProgramEnd&) {
    ended = true;
  }
  EXPECT_TRUE(ended);
  printer.closeFault = PrinterFault::stopped;
  sink.close();
  EXPECT_TRUE(printer.closed);
}

// A spooler that refuses the job at its end: 57 at the close.
TEST(PrinterSink, ASpoolerThatRefusesTheJobAtItsEnd) {
  testkit::FakePrinter printer;
  PrinterSink sink(printer);
  send(sink, "sheet");
  printer.closeFault = PrinterFault::other;
  base::enterStep(1510);
  base::Failure failure = testkit::requireFailure([&] { sink.close(); });
  EXPECT_EQ(failure.code, 57);
  EXPECT_EQ(failure.label, 1510);
}

}  // namespace
}  // namespace kestrane::console
