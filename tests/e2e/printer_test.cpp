// Listing to the printer through a stand-in spooler put first on PATH.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/board.h"
#include "e2e/harness.h"
#include "e2e/listing_support.h"

namespace kestrane::e2e {
namespace {

class PrinterTest : public ::testing::Test {
 protected:
  void installSpooler(const std::string& body) {
    makeDirectories(bin.path());
    const std::string lp = bin / "lp";
    writeFile(lp, "#!/bin/sh\n" + body);
    // Without the execute bit the script could not be started as a command.
    chmod(lp.c_str(), 0755);
  }

  RunResult run(const std::string& input) {
    auto before = snapshot(dir / "BOARD");
    RunOptions options;
    options.workingDirectory = dir.path();
    options.input = input;
    options.path = bin.path() + ":/usr/bin:/bin";
    options.environment = {"LP_DIR=" + spool.path()};
    RunResult result = runRedirected(options);
    // The status is 0 even when printing fails, so the failure tests must look for the message in
    // the output.
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(snapshot(dir / "BOARD"), before);
    return result;
  }

  TempDir dir, bin, spool;
};

// The job file appears only if the spooler was started, which the Esc test relies on.
const std::string recordingSpooler = "echo \"$@\" > \"$LP_DIR/args\"\ncat > \"$LP_DIR/job\"\n";

TEST_F(PrinterTest, TheSpoolerGetsTheSheetsRawWithEveryByte26LeftOut) {
  UserFields withSub = plainUser("BOB");
  // The literal is split because "\x1AB" would be read as one hex escape that takes in the B.
  withSub.city = std::string("A\x1A" "B");
  writeBoard(dir.path(), Board{{alice(), withSub}});
  installSpooler(recordingSpooler);
  // Two key polls for each record: two records take four keys.
  RunResult result = run("p" + std::string(4, 'x'));
  EXPECT_TRUE(result.output.ends_with("[Esc]? p")) << result.output;
  EXPECT_EQ(readFile(spool / "args"), "-s -o raw\n");
  const std::string job = readFile(spool / "job");
  std::string expected = aliceSheetInFile();
  // The expected sheet says 3 users by default, but this board has 2; both texts are 21 characters
  // long.
  expected.replace(expected.find("Record     1 of     3"), 21, "Record     1 of     2");
  EXPECT_TRUE(job.starts_with(expected + "\x0c\r\n")) << job.substr(0, 200);
  EXPECT_EQ(job.find('\x1a'), std::string::npos);
  EXPECT_NE(job.find("City: AB "), std::string::npos);
  // One byte less than two full records, 2 * 1732 - 1 = 3463: the byte 26 is dropped, not replaced
  // by a blank.
  EXPECT_EQ(job.size(), 2u * (35 + 22 * 77 + 3) - 1);
}

TEST_F(PrinterTest, EscBeforeTheFirstSheetStartsNoJob) {
  writeBoard(dir.path(), Board{{alice()}});
  installSpooler(recordingSpooler);
  run("p\x1b");
  EXPECT_FALSE(fileExists(spool / "job"));
}

// A spooler that fails at the end of the job or in its middle: one message,
// "Printer error.", and no second one from the close that follows.
struct SpoolerFailure {
  const char* name;
  int users;
  std::string spooler;
};

// The first script reads the whole job, so no write fails and only its exit status tells of the
// error.
const SpoolerFailure spoolerFailures[] = {
    {"FailsAtTheEnd", 1, "cat > /dev/null\necho 'lp: no such queue' >&2\nexit 1\n"},
    // It takes some 70 KB of a listing of about 170 KB, then ends with an
    // error: a write fails, and the close that follows says nothing more.
    {"StopsReadingInTheMiddle", 100, "head -c 70000 > /dev/null\nexit 1\n"},
};

// PrinterTest already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class SpoolerFailureTest : public PrinterTest, public ::testing::WithParamInterface<SpoolerFailure> {};

TEST_P(SpoolerFailureTest, GivesOnePrinterError) {
  const SpoolerFailure& c = GetParam();
  writeBoard(dir.path(), Board{std::vector<UserFields>(static_cast<std::size_t>(c.users), alice())});
  installSpooler(c.spooler);
  RunResult result = run("p" + std::string(2 * static_cast<std::size_t>(c.users), 'x'));
  EXPECT_TRUE(result.output.ends_with("[Esc]? p\nPrinter error.\n")) << result.output;
  // A message from the close would name the module, as the disk-full one does.
  EXPECT_EQ(result.output.find("of module KESTRAN"), std::string::npos) << result.output;
}

INSTANTIATE_TEST_SUITE_P(PrinterTest, SpoolerFailureTest, ::testing::ValuesIn(spoolerFailures),
                         [](const ::testing::TestParamInfo<SpoolerFailure>& info) { return info.param.name; });

// The recording spooler itself reports no error here; the failure comes from a board whose file
// area and conference counts are 0.
TEST_F(PrinterTest, AnyFailureAfterThePrinterWasChosenGivesPrinterError) {
  Board board{{alice()}};
  board.fileAreas = board.conferences = 0;
  writeBoard(dir.path(), board);
  installSpooler(recordingSpooler);
  RunResult result = run("pxx");
  EXPECT_TRUE(result.output.ends_with("[Esc]? p\nPrinter error.\n")) << result.output;
}

}  // namespace
}  // namespace kestrane::e2e
