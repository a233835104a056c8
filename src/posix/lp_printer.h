#pragma once
// The printer, reached through the system's print spooler: `lp -s -o raw`
// with the job's bytes on its standard input. Raw, so the spooler neither
// translates nor interprets any byte.
//
// open() finds `lp` on the PATH; the first write starts the job; close()
// ends it and waits for the spooler's answer. The spooler's own output goes
// to /dev/null, never to the screen. The spooler runs in a session of its
// own, so the terminal's signals (a hangup above all) leave the job whole.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/printer.h"
#include "posix/interruptible_wait.h"

namespace kestrane::posix {

// The first executable regular file called `name` in the directories of a
// PATH-style list ("" in the list is the current directory).
std::optional<std::string> findOnPath(const std::string& name, const std::string& searchPath);

class LpPrinter final : public host::Printer {
 public:
  // `searchPath` stands in for the PATH variable; without it PATH is read
  // at open().
  // Every wait for the spooler (a write it does not take, and its end) goes
  // through `waits`, which a termination request and Esc end.
  explicit LpPrinter(Waits& waits, std::optional<std::string> searchPath = std::nullopt)
      : searchPath_(std::move(searchPath)), waits_(waits) {}
  ~LpPrinter() override;
  LpPrinter(const LpPrinter&) = delete;
  LpPrinter& operator=(const LpPrinter&) = delete;

  host::PrinterFault open() override;
  host::PrinterFault write(std::span<const std::uint8_t> bytes) override;
  host::PrinterFault flush() override;
  host::PrinterFault close() override;

 private:
  static constexpr std::size_t holdLimit = 4096;

  host::PrinterFault startJob();
  host::PrinterFault sendHeld();
  // Closes the pipe and waits for the spooler; true when it took the job.
  bool endJob();

  std::optional<std::string> searchPath_;
  std::string spooler_;  // the path of `lp`, found at open()
  int pipe_ = -1;        // the spooler's standard input
  pid_t child_ = -1;
  bool broken_ = false;  // a write failed: the rest of the job is not sent
  std::vector<std::uint8_t> held_;
  Waits& waits_;
  bool stopped_ = false;  // a wait was ended by a termination request or Esc
};

}  // namespace kestrane::posix
