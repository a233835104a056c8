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
#include "windows/waits.h"

namespace kestrane::windows {

using namespace host;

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

// The spooler of Windows (winspool).
class WindowsSpooler final : public Spooler {
 public:
  ~WindowsSpooler() override { closePrinter(); }
  std::uint32_t openDefaultPrinter() override;
  std::uint32_t startRawJob(const std::wstring& name) override;
  std::uint32_t write(std::span<const std::uint8_t> bytes) override;
  std::uint32_t endJob() override;
  void closePrinter() override;

 private:
  void* printer_ = nullptr;  // the HANDLE of OpenPrinterW
};

// What a spooler's error code says of the printer.
PrinterFault printerFaultFromWindowsError(std::uint32_t error);

class SpoolerPrinter final : public Printer {
 public:
  // Every call on the spooler is a call that cannot be watched: `waits`
  // brings the world up to date before it.
  SpoolerPrinter(Spooler& spooler, Waits& waits) : spooler_(spooler), waits_(waits) {}
  ~SpoolerPrinter() override;
  SpoolerPrinter(const SpoolerPrinter&) = delete;
  SpoolerPrinter& operator=(const SpoolerPrinter&) = delete;

  PrinterFault open() override;
  PrinterFault write(std::span<const std::uint8_t> bytes) override;
  PrinterFault flush() override;
  PrinterFault close() override;

 private:
  static constexpr std::size_t holdLimit = 4096;
  void beforeCall() { waits_.beforeUnwatchedCall(); }
  PrinterFault sendHeld();

  Spooler& spooler_;
  Waits& waits_;
  bool opened_ = false;
  bool started_ = false;
  bool broken_ = false;  // a call failed: the rest of the job is not sent
  std::vector<std::uint8_t> held_;
};

}  // namespace kestrane::windows
