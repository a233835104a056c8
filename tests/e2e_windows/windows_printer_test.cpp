// Listing to the printer from the Windows program: through Wine's spooler,
// which hands the raw job to the private CUPS scheduler the printer tests
// start, whose queue's device is a socket listener in the test. Wine runs it
// in a prefix of its own, whose registry holds the spooler's printers.

#include <gtest/gtest.h>

#include <memory>

#include "e2e/board.h"
#include "e2e/cups_scheduler.h"
#include "e2e/harness.h"
#include "e2e/listing_support.h"

namespace kestrane::e2e {
namespace {

const std::string queue = "KESTRANE-WINDOWS";

TEST(WindowsPrinter, TheListingReachesThePrinterAsOneRawJob) {
  TempDir dir;
  writeBoard(dir.path(), Board{{alice(), alice()}});
  SocketPrinter printer;
  std::unique_ptr<CupsScheduler> scheduler;
  ASSERT_NO_THROW(scheduler = std::make_unique<CupsScheduler>());
  ASSERT_NO_THROW(scheduler->addRawQueue(queue, printer.uri()));
  scheduler->command({"lpadmin", "-d", queue});

  RunOptions options;
  options.workingDirectory = dir.path();
  options.input = "p" + std::string(4, 'x');
  options.environment = scheduler->clientEnvironment();
  options.environment.push_back("KESTRANE_TEST_WINEPREFIX=" KESTRANE_PRINTER_WINE_PREFIX);
  const RunResult result = runRedirected(options);
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.output.find("Printer error."), std::string::npos) << result.output;
  ASSERT_TRUE(printer.waitForJobs(1)) << result.output << scheduler->errorLog();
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

}  // namespace
}  // namespace kestrane::e2e
