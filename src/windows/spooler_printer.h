#pragma once
// The printer: Windows' default printer, reached through the print spooler
// as one raw job per listing (the RAW data type: the spooler neither
// translates nor interprets any byte). open() finds the default printer; the
// first write starts the job; close() ends it.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "host/printer.h"
#include "windows/call_worker.h"
#include "windows/waits.h"

namespace kestrane::windows {

// The spooler's calls, each answering 0 or the GetLastError() code of its
// failure.
class Spooler {
 public:
  virtual ~Spooler() = default;
  virtual std::uint32_t openDefaultPrinter() = 0;
  virtual std::uint32_t startRawJob(const std::wstring& name) = 0;
  virtual std::uint32_t write(std::span<const std::uint8_t> bytes) = 0;
  virtual std::uint32_t endJob() = 0;
  virtual void closePrinter() = 0;
};

// The spooler of Windows (winspool). Its printer is closed by closePrinter()
// alone: one left inside a call that never ended is not touched again.
class WindowsSpooler final : public Spooler {
 public:
  std::uint32_t openDefaultPrinter() override;
  std::uint32_t startRawJob(const std::wstring& name) override;
  std::uint32_t write(std::span<const std::uint8_t> bytes) override;
  std::uint32_t endJob() override;
  void closePrinter() override;

 private:
  void* printer_ = nullptr;  // the HANDLE of OpenPrinterW
};

// What a spooler's error code says of the printer.
host::PrinterFault printerFaultFromWindowsError(std::uint32_t error);

class SpoolerPrinter final : public host::Printer {
 public:
  // Every call on the spooler may take long, and Windows cannot watch it:
  // each is a long call (call_worker.h) whose end is waited for through
  // `waits`. A call given up on (Esc, a termination request) leaves the
  // spooler as it is: the job is not ended, and nothing more is sent.
  SpoolerPrinter(Spooler& spooler, Waits& waits) : spooler_(spooler), calls_(waits) {}
  ~SpoolerPrinter() override;
  SpoolerPrinter(const SpoolerPrinter&) = delete;
  SpoolerPrinter& operator=(const SpoolerPrinter&) = delete;

  host::PrinterFault open() override;
  host::PrinterFault write(std::span<const std::uint8_t> bytes) override;
  host::PrinterFault flush() override;
  host::PrinterFault close() override;

 private:
  static constexpr std::size_t holdLimit = 4096;
  host::PrinterFault sendHeld();
  // Makes one call of the spooler on the worker: its answer, or
  // stoppedCall when the wait was given up.
  std::uint32_t call(std::function<std::uint32_t(Spooler&)> what, Waits::Purpose purpose = Waits::Purpose::call);
  static constexpr std::uint32_t stoppedCall = 0xFFFFFFFF;

  Spooler& spooler_;
  CallWorker calls_;
  bool opened_ = false;
  bool started_ = false;
  bool broken_ = false;  // a call failed: the rest of the job is not sent
  std::vector<std::uint8_t> held_;
};

}  // namespace kestrane::windows
