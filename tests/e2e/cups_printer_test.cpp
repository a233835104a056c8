// Listing to the printer through a real CUPS scheduler: a private cupsd with
// a raw queue whose device is a socket listener in the test. What reaches the
// printer is compared with the text file's listing of the same board and
// keys, which holds the same bytes but for byte 26.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <memory>

#include "e2e/board.h"
#include "e2e/cups_scheduler.h"
#include "e2e/foreground_job.h"
#include "e2e/harness.h"
#include "e2e/listing_support.h"

namespace kestrane::e2e {
namespace {

const std::string queue = "KESTRANE-TEST";

// Each record takes one byte at the poll before its sheet and one after its
// form-feed line.
std::string keysFor(int records) { return std::string(2 * static_cast<std::size_t>(records), 'x'); }

std::string without26(std::string bytes) {
  bytes.erase(std::remove(bytes.begin(), bytes.end(), '\x1a'), bytes.end());
  return bytes;
}

// Users whose texts hold byte 26 and other control bytes inside them (the
// trim steps only cut them at a text's end).
std::vector<UserFields> usersWithControlBytes(int count) {
  std::vector<UserFields> users;
  for (int i = 0; i < count; ++i) {
    UserFields user = plainUser("USER" + std::to_string(i));
    user.name = "N\x1a" "A\x07M\x1b[2JE" + std::to_string(i);
    user.alias = std::string("\x1a\x1a" "AL\x00I\x7f" "AS\x00", 10);
    user.city = "C\x0cI\x0d\x0aT\x08Y\x1a\x1a!";
    user.phone = "555\x1a" "0\x09" "1";
    users.push_back(user);
  }
  return users;
}

class CupsPrinterTest : public ::testing::Test {
 protected:
  void SetUp() override { startScheduler(); }

  // A fresh scheduler with a raw queue to the socket printer, the default of
  // the program's runs.
  void startScheduler(const std::vector<std::string>& settings = {}) {
    scheduler.reset();
    ASSERT_NO_THROW(scheduler = std::make_unique<CupsScheduler>(settings));
    ASSERT_NO_THROW(scheduler->addRawQueue(queue, printer.uri()));
  }

  RunOptions options(const std::string& input) {
    RunOptions run;
    run.workingDirectory = dir.path();
    run.input = input;
    run.path = "/usr/bin:/bin";  // the real lp
    run.environment = scheduler->clientEnvironment();
    run.environment.push_back("PRINTER=" + queue);
    return run;
  }

  // Runs the printer listing; the program ends with exit status 0, writes
  // nothing on its standard error and leaves the board as it was.
  RunResult print(const std::string& keys) {
    const auto before = snapshot(dir / "BOARD");
    RunResult result = runRedirected(options("p" + keys));
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(snapshot(dir / "BOARD"), before);
    return result;
  }

  // The same listing to KESTRANE.TXT.
  std::string fileListing(const std::string& keys) {
    RunOptions run = options("f" + keys);
    EXPECT_EQ(runRedirected(run).exitStatus, 0);
    return readFile(dir / "KESTRANE.TXT");
  }

  std::string onlyJob() {
    EXPECT_TRUE(printer.waitForJobs(1)) << scheduler->errorLog();
    const auto jobs = printer.jobs();
    return jobs.empty() ? std::string() : jobs.front();
  }

  TempDir dir;
  SocketPrinter printer;
  std::unique_ptr<CupsScheduler> scheduler;
};

TEST_F(CupsPrinterTest, ThePrinterGetsTheSheetsAsTheFileHoldsThemButForByte26) {
  writeBoard(dir.path(), Board{usersWithControlBytes(4)});
  const std::string listing = fileListing(keysFor(4));
  ASSERT_EQ(listing.size(), 4u * (35 + 22 * 77 + 3));
  ASSERT_EQ(std::count(listing.begin(), listing.end(), '\x1a'), 4 * 6);
  const std::string expected = without26(listing);

  const RunResult result = print(keysFor(4));
  EXPECT_TRUE(result.output.ends_with("[Esc]? p")) << result.output;
  const std::string job = onlyJob();
  EXPECT_EQ(job.size(), expected.size());
  EXPECT_TRUE(job == expected) << job.substr(0, 400);
  EXPECT_NE(job.find("N" "A\x07M\x1b[2JE0"), std::string::npos);
  EXPECT_NE(job.find("C\x0cI\x0d\x0aT\x08Y!"), std::string::npos);
  EXPECT_TRUE(scheduler->waitForCompletedJobs(queue, 1)) << scheduler->errorLog();
  EXPECT_EQ(printer.jobs().size(), 1u);
}

TEST_F(CupsPrinterTest, EscRightAfterPLeavesNoJob) {
  writeBoard(dir.path(), Board{{alice(), alice()}});
  const RunResult result = print("\x1b");
  EXPECT_TRUE(result.output.ends_with("[Esc]? p")) << result.output;
  // lp hands a job over before it ends, so a job would be listed by now.
  EXPECT_EQ(scheduler->jobIds("all", queue), std::vector<std::string>{});
  EXPECT_EQ(printer.connections(), 0u);
}

TEST_F(CupsPrinterTest, AQueueThatRejectsJobsGivesPrinterError) {
  writeBoard(dir.path(), Board{{alice(), alice()}});
  ASSERT_EQ(scheduler->command({"cupsreject", queue}).exitStatus, 0);
  const RunResult result = print(keysFor(2));
  EXPECT_TRUE(result.output.ends_with("[Esc]? p\nPrinter error.\n")) << result.output;
  EXPECT_EQ(scheduler->jobIds("all", queue), std::vector<std::string>{});
}

// The default queue as the printing guide sets it up: lpadmin -d names the
// scheduler's default, which a run without PRINTER prints on, whoever runs
// it (a user is told apart by the home lp reads ~/.cups/lpoptions from);
// lpoptions -d run as root writes root's own ~/.cups/lpoptions and sets no
// default for anybody else.
TEST_F(CupsPrinterTest, LpadminSetsTheDefaultQueueForEverybodyAndLpoptionsAsRootOnlyForRoot) {
  writeBoard(dir.path(), Board{{alice()}});
  SocketPrinter other;
  ASSERT_NO_THROW(scheduler->addRawQueue("OTHER", other.uri()));
  ASSERT_EQ(scheduler->command({"lpadmin", "-d", queue}).exitStatus, 0);
  TempDir rootHome, userHome;
  RunOptions lpoptions;
  lpoptions.program = "/usr/bin/lpoptions";
  lpoptions.arguments = {"-d", "OTHER"};
  lpoptions.workingDirectory = dir.path();
  lpoptions.environment = scheduler->clientEnvironment();
  lpoptions.environment.push_back("HOME=" + rootHome.path());
  const RunResult set = runRedirected(lpoptions);
  ASSERT_EQ(set.exitStatus, 0) << set.output << set.errors;
  EXPECT_TRUE(fileExists(rootHome / ".cups/lpoptions"));

  auto printAs = [this](const TempDir& home) {
    RunOptions run;
    run.workingDirectory = dir.path();
    run.input = "p" + keysFor(1);
    run.path = "/usr/bin:/bin";
    run.environment = scheduler->clientEnvironment();
    run.environment.push_back("HOME=" + home.path());
    EXPECT_EQ(runRedirected(run).exitStatus, 0);
  };
  printAs(userHome);
  EXPECT_TRUE(printer.waitForJobs(1)) << scheduler->errorLog();
  printAs(rootHome);
  EXPECT_TRUE(other.waitForJobs(1)) << scheduler->errorLog();
  EXPECT_EQ(printer.jobs().size(), 1u);
}

TEST_F(CupsPrinterTest, NoSchedulerRunningGivesPrinterError) {
  writeBoard(dir.path(), Board{{alice(), alice()}});
  scheduler->stop();
  const RunResult result = print(keysFor(2));
  EXPECT_TRUE(result.output.ends_with("[Esc]? p\nPrinter error.\n")) << result.output;
  EXPECT_EQ(printer.connections(), 0u);
}

TEST_F(CupsPrinterTest, ASchedulerThatDiesInTheMiddleOfALargeListingGivesOneMessage) {
  writeBoard(dir.path(), Board{std::vector<UserFields>(400, alice())});
  const auto before = snapshot(dir / "BOARD");
  ForegroundJob program(options(""));
  // Thirty sheets (some 50 KiB) go to lp, which sends them on to the
  // scheduler; then the scheduler dies.
  program.send("p" + keysFor(30));
  ASSERT_TRUE(program.waitUntilInputTaken());
  scheduler->crash();
  // The rest of the listing, several hundred KiB, far more than the pipe to
  // lp holds: lp fails at its next send and ends, so one of the program's
  // writes fails, and the trap then closes a printer whose spooler has
  // failed already.
  program.send(keysFor(370));
  const RunResult result = program.wait();
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_TRUE(result.output.ends_with("[Esc]? p\nPrinter error.\n")) << result.output.substr(0, 2000);
  EXPECT_EQ(result.output.find("of module KESTRAN"), std::string::npos) << result.output;
  EXPECT_EQ(snapshot(dir / "BOARD"), before);
}

TEST_F(CupsPrinterTest, AHangupDuringThePrinterListingLeavesTheJobWhole) {
  writeBoard(dir.path(), Board{{alice(), alice(), alice()}});
  // Two sheets written, then the program waits at the poll before the third.
  const std::string expected = fileListing(keysFor(2));
  ASSERT_EQ(expected.size(), 2u * (35 + 22 * 77 + 3));
  const auto before = snapshot(dir / "BOARD");

  ForegroundJob program(options(""));
  // All but the last byte, then the last one: once the program has read it,
  // it has handed both sheets to lp and waits for the next byte.
  const std::string input = "p" + keysFor(2);
  program.send(input.substr(0, input.size() - 1));
  ASSERT_TRUE(program.waitUntilInputTaken());
  program.send(input.substr(input.size() - 1));
  ASSERT_TRUE(program.waitUntilInputTaken());
  // The terminal hangs up: SIGHUP to the whole foreground process group.
  program.signalGroup(SIGHUP);
  const RunResult result = program.wait();
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.exitStatus, 0);
  // No message: the run ended as its normal end does.
  ASSERT_TRUE(result.output.ends_with("[Esc]? p")) << result.output;

  const std::string job = onlyJob();
  EXPECT_EQ(job.size(), expected.size());
  EXPECT_TRUE(job == expected) << job.substr(0, 400);
  EXPECT_TRUE(scheduler->waitForCompletedJobs(queue, 1)) << scheduler->errorLog();
  EXPECT_EQ(snapshot(dir / "BOARD"), before);
}

}  // namespace
}  // namespace kestrane::e2e
