// Listing to the printer from the Windows program: through Wine's spooler,
// which hands the raw job to the private CUPS scheduler the printer tests
// start, whose queue's device is a socket listener in the test. Wine runs it
// in a prefix of its own, whose registry holds the spooler's printers.

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "e2e/board.h"
#include "e2e/cups_scheduler.h"
#include "e2e/harness.h"
#include "e2e/listing_support.h"

namespace kestrane::e2e {
namespace {

const std::string queue = "KESTRANE-WINDOWS";

// The private scheduler with the raw queue to `printer` as the default, and
// the environment that sends Wine's spooler there.
struct Scheduler {
  std::unique_ptr<CupsScheduler> cups;
  std::vector<std::string> environment;
  explicit Scheduler(const SocketPrinter& printer) {
    cups = std::make_unique<CupsScheduler>();
    cups->addRawQueue(queue, printer.uri());
    cups->command({"lpadmin", "-d", queue});
    environment = cups->clientEnvironment();
    environment.push_back("KESTRANE_TEST_WINEPREFIX=" KESTRANE_PRINTER_WINE_PREFIX);
  }
};

TEST(WindowsPrinter, TheListingReachesThePrinterAsOneRawJob) {
  TempDir dir;
  writeBoard(dir.path(), Board{{alice(), alice()}});
  SocketPrinter printer;
  std::unique_ptr<Scheduler> scheduler;
  ASSERT_NO_THROW(scheduler = std::make_unique<Scheduler>(printer));

  RunOptions options;
  options.workingDirectory = dir.path();
  options.input = "p" + std::string(4, 'x');
  options.environment = scheduler->environment;
  const RunResult result = runRedirected(options);
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.output.find("Printer error."), std::string::npos) << result.output;
  ASSERT_TRUE(printer.waitForJobs(1)) << result.output << scheduler->cups->errorLog();
  EXPECT_EQ(printer.jobs(), std::vector<std::string>{aliceListingInFile(2)});
}

// No printer at all (no CUPS scheduler behind Wine's spooler): the open at
// step 1050 fails, and the trap says so in its printer line.
TEST(WindowsPrinter, NoPrinterGivesPrinterError) {
  TempDir dir;
  writeBoard(dir.path(), Board{{alice()}});
  RunOptions options;
  options.workingDirectory = dir.path();
  options.input = "p" + std::string(4, 'x');
  options.environment = {"CUPS_SERVER=" + (dir / "no-scheduler.sock")};
  const RunResult result = runRedirected(options);
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_TRUE(result.output.ends_with(" Output to [S]creen, [P]rinter, [F]ile or [Esc]? p\nPrinter error.\n"))
      << result.output;
}

// A thread of the process sleeps in poll(2): the spooler's client waiting
// for the scheduler's answer (Wine's own waits read their server's pipe).
bool waitingForTheScheduler(pid_t pid) {
  namespace fs = std::filesystem;
  std::error_code error;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    try {
      if (readFile(task.path() / "syscall").starts_with("7 ")) return true;
    } catch (const std::exception&) {
      // the thread is gone
    }
  }
  return false;
}

// A scheduler that has stopped answering: the spooler's call waits for it,
// and Esc ends the run there as its normal end does.
TEST(WindowsPrinter, EscEndsTheRunWhileTheSchedulerDoesNotAnswer) {
  TempDir dir;
  writeBoard(dir.path(), Board{{alice(), alice()}});
  SocketPrinter printer;
  std::unique_ptr<Scheduler> scheduler;
  ASSERT_NO_THROW(scheduler = std::make_unique<Scheduler>(printer));
  ProgramInTmux term(dir.path(), scheduler->environment);
  term.waitForText("[Esc]?");
  kill(scheduler->cups->pid(), SIGSTOP);
  term.sendText("p");
  const pid_t pid = term.programPid();
  term.waitFor([&](const auto&, auto) { return waitingForTheScheduler(pid) || !term.running(); }, "the spooler's call");
  EXPECT_TRUE(term.running());
  term.sendKeys("Escape");
  EXPECT_EQ(term.waitForExit(), 0);
  kill(scheduler->cups->pid(), SIGCONT);
  EXPECT_TRUE(term.terminalRestored());
}

}  // namespace
}  // namespace kestrane::e2e
