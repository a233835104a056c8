/*
 * Collects a listing's bytes in memory and passes them to the print spooler as one raw job.
 * SpoolerPrinter runs the spooler's open, start, write and end calls through call() on a worker,
 * so that a wait can be given up, and turns their error codes into printer faults. The job starts
 * with the first bytes sent, not at open. A failed start or write sets broken_, after which no
 * more bytes go out.
 */
#include "windows/spooler_printer.h"

#include <windows.h>
#include <winspool.h>

#include <memory>
#include <utility>

namespace kestrane::windows {

using host::PrinterFault;

std::uint32_t WindowsSpooler::openDefaultPrinter() {
  DWORD length = 0;
  // With no buffer the call only reports the length needed, counted with the terminating zero; the
  // resize below cuts that zero off again.
  GetDefaultPrinterW(nullptr, &length);
  // A zero length without an error code must still come back as a failure, since 0 means success
  // to the caller.
  if (length == 0) return GetLastError() != 0 ? GetLastError() : ERROR_INVALID_PRINTER_NAME;
  std::wstring name(length, L'\0');
  if (!GetDefaultPrinterW(name.data(), &length)) return GetLastError();
  name.resize(wcslen(name.c_str()));
  HANDLE printer = nullptr;
  if (!OpenPrinterW(name.data(), &printer, nullptr)) return GetLastError();
  printer_ = printer;
  return 0;
}

std::uint32_t WindowsSpooler::startRawJob(const std::wstring& name) {
  std::wstring document = name;
  std::wstring dataType = L"RAW";
  DOC_INFO_1W info{document.data(), nullptr, dataType.data()};
  if (StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&info)) == 0) return GetLastError();
  return 0;
}

std::uint32_t WindowsSpooler::write(std::span<const std::uint8_t> bytes) {
  // WritePrinter may take only part of the bytes: if 1000 of 4096 go, the loop offers the other
  // 3096.
  while (!bytes.empty()) {
    DWORD written = 0;
    if (!WritePrinter(printer_, const_cast<std::uint8_t*>(bytes.data()), static_cast<DWORD>(bytes.size()), &written)) {
      return GetLastError();
    }
    // Success with nothing taken would repeat the loop forever.
    if (written == 0) return ERROR_WRITE_FAULT;
    bytes = bytes.subspan(written);
  }
  return 0;
}

std::uint32_t WindowsSpooler::endJob() { return EndDocPrinter(printer_) ? 0 : GetLastError(); }

void WindowsSpooler::closePrinter() {
  if (printer_ != nullptr) ClosePrinter(printer_);
  printer_ = nullptr;
}

// A spooler's error code -> PrinterFault:
//
//   ERROR_NOT_READY, ERROR_PRINTER_NOT_FOUND, ERROR_INVALID_PRINTER_NAME,
//   ERROR_FILE_NOT_FOUND (no default printer)   notReady
//   ERROR_OUT_OF_PAPER                          outOfPaper
//   ERROR_WRITE_FAULT                           writeFault
//   anything else                               other
PrinterFault printerFaultFromWindowsError(std::uint32_t error) {
  switch (error) {
    case 0: return PrinterFault::none;
    case ERROR_NOT_READY:
    case ERROR_PRINTER_NOT_FOUND:
    case ERROR_INVALID_PRINTER_NAME:
    case ERROR_FILE_NOT_FOUND: return PrinterFault::notReady;
    case ERROR_OUT_OF_PAPER: return PrinterFault::outOfPaper;
    case ERROR_WRITE_FAULT: return PrinterFault::writeFault;
    default: return PrinterFault::other;
  }
}

// Serves a printer destroyed without close(); after a completed close() both flags are clear and
// nothing is left to do. Bytes still held are not sent here.
SpoolerPrinter::~SpoolerPrinter() {
  if (calls_.lost()) return;
  if (started_) call([](Spooler& spooler) { return spooler.endJob(); });
  if (opened_) spooler_.closePrinter();
}

std::uint32_t SpoolerPrinter::call(std::function<std::uint32_t(Spooler&)> what, Waits::Purpose purpose) {
  // Shared with the worker, because a call given up on may still store its answer after this
  // method has returned.
  auto answer = std::make_shared<std::uint32_t>(stoppedCall);
  Spooler* const spooler = &spooler_;
  if (!calls_.make([answer, spooler, what = std::move(what)] { *answer = what(*spooler); }, purpose)) {
    return stoppedCall;
  }
  return *answer;
}

PrinterFault SpoolerPrinter::open() {
  const std::uint32_t error = call([](Spooler& spooler) { return spooler.openDefaultPrinter(); });
  if (error == stoppedCall) return PrinterFault::stopped;
  if (error != 0) return printerFaultFromWindowsError(error);
  opened_ = true;
  return PrinterFault::none;
}

PrinterFault SpoolerPrinter::sendHeld() {
  if (held_.empty()) return PrinterFault::none;
  if (broken_ || !opened_) return PrinterFault::other;
  if (!started_) {
    const std::uint32_t error = call([](Spooler& spooler) { return spooler.startRawJob(L"KESTRANE"); });
    if (error != 0) {
      broken_ = true;
      return error == stoppedCall ? PrinterFault::stopped : printerFaultFromWindowsError(error);
    }
    started_ = true;
  }
  // The call owns the bytes it hands over.
  auto bytes = std::make_shared<std::vector<std::uint8_t>>(std::move(held_));
  // A moved-from vector has no guaranteed content, and later writes append to it.
  held_.clear();
  const std::uint32_t error =
      call([bytes](Spooler& spooler) { return spooler.write(*bytes); }, Waits::Purpose::destination);
  if (error != 0) {
    // The bytes have already left held_, so a failed piece is not sent again.
    broken_ = true;
    return error == stoppedCall ? PrinterFault::stopped : printerFaultFromWindowsError(error);
  }
  return PrinterFault::none;
}

PrinterFault SpoolerPrinter::write(std::span<const std::uint8_t> bytes) {
  if (broken_) return PrinterFault::other;
  held_.insert(held_.end(), bytes.begin(), bytes.end());
  // 4095 held bytes wait for more; at 4096 the whole buffer goes in one call. A fault may
  // therefore surface only in a later write, flush or close.
  if (held_.size() >= holdLimit) return sendHeld();
  return PrinterFault::none;
}

PrinterFault SpoolerPrinter::flush() { return sendHeld(); }

PrinterFault SpoolerPrinter::close() {
  // The fault that set broken_ was already returned by sendHeld(), so it is not reported twice.
  PrinterFault fault = broken_ ? PrinterFault::none : sendHeld();
  if (calls_.lost()) return fault == PrinterFault::none ? PrinterFault::stopped : fault;
  if (started_) {
    const std::uint32_t error = call([](Spooler& spooler) { return spooler.endJob(); });
    // Cleared whatever the answer, so that the destructor does not end the job a second time.
    started_ = false;
    if (error == stoppedCall) return fault == PrinterFault::none ? PrinterFault::stopped : fault;
    if (error != 0 && fault == PrinterFault::none) fault = printerFaultFromWindowsError(error);
  }
  if (opened_) spooler_.closePrinter();
  opened_ = false;
  return fault;
}

}  // namespace kestrane::windows
