/*
 * Drives SpoolerPrinter against a fake spooler that logs the order of calls, keeps the bytes it
 * accepted and can fail or stall on demand. The tests check when the job starts and ends, how
 * error codes become faults, that a failed write stops the job's bytes, and that a termination
 * request frees a blocked flush. Since the printer holds small writes back, the tests call flush
 * or close to bring out a fault of starting or writing.
 */
#include "windows/spooler_printer.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "windows/termination.h"
#include "windows/waits.h"

namespace kestrane::windows {

using namespace host;
namespace {

// The program's waits, which nothing here ends.
struct TestWaits {
  // Declared before waits, because members are initialised in this order and waits takes both.
  Termination termination;
  WaitPreparation preparation;
  Waits waits{termination, preparation};
};

// A spooler that records its calls; each call can be made to fail.
class FakeSpooler : public Spooler {
 public:
  std::uint32_t openDefaultPrinter() override { return call("open", openError); }
  std::uint32_t startRawJob(const std::wstring& name) override {
    jobName = name;
    return call("start", startError);
  }
  std::uint32_t write(std::span<const std::uint8_t> bytes) override {
    // Stalls before the call is recorded, so a write stuck here does not appear in calls.
    if (stall != nullptr) WaitForSingleObject(stall, INFINITE);
    const std::uint32_t error = call("write", writeError);
    if (error == 0) job.append(bytes.begin(), bytes.end());
    return error;
  }
  std::uint32_t endJob() override { return call("end", endError); }
  void closePrinter() override { calls.push_back("close"); }

  std::uint32_t openError = 0, startError = 0, writeError = 0, endError = 0;
  HANDLE stall = nullptr;  // a write takes nothing until it is set
  std::vector<std::string> calls;
  std::wstring jobName;
  std::string job;

 private:
  std::uint32_t call(const char* name, std::uint32_t error) {
    calls.push_back(name);
    return error;
  }
};

// The span only views the text. A temporary string is enough for printer.write(), which copies the
// bytes before the statement ends.
std::span<const std::uint8_t> bytesOf(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// One raw job per listing, started by the first bytes and ended at close.
TEST(SpoolerPrinter, OneRawJobFromTheFirstBytesToTheClose) {
  FakeSpooler spooler;
  TestWaits testWaits;
  SpoolerPrinter printer(spooler, testWaits.waits);
  ASSERT_EQ(printer.open(), PrinterFault::none);
  EXPECT_EQ(spooler.calls, (std::vector<std::string>{"open"}));
  const std::string sheet = "\xda\xc4\xbf\r\n\x0c\r\n";
  ASSERT_EQ(printer.write(bytesOf(sheet)), PrinterFault::none);
  ASSERT_EQ(printer.flush(), PrinterFault::none);
  ASSERT_EQ(printer.write(bytesOf("more")), PrinterFault::none);
  ASSERT_EQ(printer.close(), PrinterFault::none);
  // The first write is flush sending the sheet, the second is close sending the four bytes of
  // "more"; both pieces are far below 4096 and wait until then.
  EXPECT_EQ(spooler.calls, (std::vector<std::string>{"open", "start", "write", "write", "end", "close"}));
  EXPECT_EQ(spooler.job, sheet + "more");
}

TEST(SpoolerPrinter, AListingWithoutBytesStartsNoJob) {
  FakeSpooler spooler;
  TestWaits testWaits;
  SpoolerPrinter printer(spooler, testWaits.waits);
  ASSERT_EQ(printer.open(), PrinterFault::none);
  ASSERT_EQ(printer.close(), PrinterFault::none);
  EXPECT_EQ(spooler.calls, (std::vector<std::string>{"open", "close"}));
}

TEST(SpoolerPrinter, TheSpoolersAnswersAsPrinterFaults) {
  struct Case {
    // Selects the fake's error field to set, and with it the call that fails.
    std::uint32_t FakeSpooler::*error;
    std::uint32_t code;
    PrinterFault expected;
  };
  const Case cases[] = {
      {&FakeSpooler::openError, ERROR_INVALID_PRINTER_NAME, PrinterFault::notReady},
      {&FakeSpooler::openError, ERROR_FILE_NOT_FOUND, PrinterFault::notReady},
      {&FakeSpooler::startError, ERROR_NOT_READY, PrinterFault::notReady},
      {&FakeSpooler::writeError, ERROR_OUT_OF_PAPER, PrinterFault::outOfPaper},
      {&FakeSpooler::writeError, ERROR_WRITE_FAULT, PrinterFault::writeFault},
      {&FakeSpooler::endError, ERROR_ACCESS_DENIED, PrinterFault::other},
  };
  for (const Case& c : cases) {
    FakeSpooler spooler;
    spooler.*c.error = c.code;
    TestWaits testWaits;
    SpoolerPrinter printer(spooler, testWaits.waits);
    // The chain stops at the first fault. One byte is only held by write, so a start or write
    // error shows at flush, while ERROR_ACCESS_DENIED on the end call passes open, write and flush
    // as none and becomes other at close.
    PrinterFault fault = printer.open();
    if (fault == PrinterFault::none) fault = printer.write(bytesOf("x"));
    if (fault == PrinterFault::none) fault = printer.flush();
    if (fault == PrinterFault::none) fault = printer.close();
    EXPECT_EQ(fault, c.expected) << c.code;
  }
}

// After a write the spooler refused, nothing more is sent.
TEST(SpoolerPrinter, AfterAFailedWriteNothingMoreIsSent) {
  FakeSpooler spooler;
  spooler.writeError = ERROR_WRITE_FAULT;
  TestWaits testWaits;
  SpoolerPrinter printer(spooler, testWaits.waits);
  ASSERT_EQ(printer.open(), PrinterFault::none);
  ASSERT_EQ(printer.write(bytesOf("x")), PrinterFault::none);
  EXPECT_EQ(printer.flush(), PrinterFault::writeFault);
  // With the fake willing again, the refusal of "y" must come from the printer's own broken_ flag.
  spooler.writeError = 0;
  EXPECT_NE(printer.write(bytesOf("y")), PrinterFault::none);
  printer.close();
  EXPECT_EQ(spooler.job, "");
}

// A spooler that takes nothing: a termination request ends the wait for it,
// the job is left as it is, and the spooler is called no more.
TEST(SpoolerPrinter, ATerminationEndsAWaitForASpoolerThatTakesNothing) {
  FakeSpooler spooler;
  spooler.stall = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  TestWaits testWaits;
  {
    // The inner scope destroys the printer before the calls are checked, so the check covers its
    // destructor too.
    SpoolerPrinter printer(spooler, testWaits.waits);
    ASSERT_EQ(printer.open(), PrinterFault::none);
    ASSERT_EQ(printer.write(bytesOf("x")), PrinterFault::none);
    HANDLE requester = CreateThread(
        nullptr, 0,
        [](void* waits) -> DWORD {
          // Gives flush time to be waiting before the request comes.
          Sleep(100);
          static_cast<Waits*>(waits)->termination().request();
          return 0;
        },
        &testWaits.waits, 0, nullptr);
    EXPECT_EQ(printer.flush(), PrinterFault::stopped);
    EXPECT_EQ(printer.close(), PrinterFault::stopped);
    WaitForSingleObject(requester, INFINITE);
    CloseHandle(requester);
  }
  EXPECT_EQ(spooler.calls, (std::vector<std::string>{"open", "start"}));
  // The worker is still inside write and uses spooler and stall, so both must live until it gets
  // out.
  SetEvent(spooler.stall);
  Sleep(50);  // the write left behind ends
  CloseHandle(spooler.stall);
}

}  // namespace
}  // namespace kestrane::windows
