#pragma once
// The printer: a raw byte stream to the system's print spooler.

#include <cstdint>
#include <span>

namespace kestrane::host {

// `stopped`: a termination request ended a wait for the spooler; the job is
// abandoned and the run ends as its normal end does.
enum class PrinterFault { none, notReady, outOfPaper, writeFault, other, stopped };

class Printer {
 public:
  virtual ~Printer() = default;
  // Makes sure the printer can be reached; starts no job yet.
  virtual PrinterFault open() = 0;
  // Sends bytes as they come; the first write starts the job.
  virtual PrinterFault write(std::span<const std::uint8_t> bytes) = 0;
  // Sends what is still held at a key poll.
  virtual PrinterFault flush() = 0;
  // Ends the job (if one was started) and tells whether the spooler took it.
  virtual PrinterFault close() = 0;
};

}  // namespace kestrane::host
