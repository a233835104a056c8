// Termination signals end the run as its normal end does: what was written is
// kept whole, the terminal is put back, and the exit status is 0.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include "e2e/board.h"
#include "e2e/harness.h"
#include "e2e/listing_support.h"

namespace kestrane::e2e {
namespace {

std::size_t fileSize(const std::string& path) {
  struct stat info{};
  return stat(path.c_str(), &info) == 0 ? static_cast<std::size_t>(info.st_size) : 0;
}

class SignalTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { writeBoard(dir.path(), Board{{alice(), alice(), alice()}}); }
  TempDir dir;
};

TEST_P(SignalTest, WhileTheFileListingWaitsForInput) {
  auto before = snapshot(dir / "BOARD");
  RunOptions options;
  options.workingDirectory = dir.path();
  // The prompt and the poll before the first sheet; the poll after its
  // form-feed line then waits for a byte that does not come.
  options.input = "fx";
  RunningProgram program(options);
  program.waitForInputTaken();
  // Three of the sheet's four blocks are written out once it is written.
  ASSERT_EQ(fileSize(dir / "KESTRANE.TXT"), 1536u);
  program.signal(GetParam());
  RunResult result = program.wait();
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_TRUE(result.output.ends_with("[Esc]? f")) << result.output;
  EXPECT_EQ(readFile(dir / "KESTRANE.TXT"), aliceSheetInFile(3, 1) + "\x0c\r\n");
  EXPECT_EQ(snapshot(dir / "BOARD"), before);
}

TEST_P(SignalTest, WhileTheScreenWaitsAtThePage) {
  ProgramInTmux term(dir.path());
  term.waitForText("[Esc]?");
  term.sendText("s");
  term.waitForSheet("ALICE");
  kill(term.programPid(), GetParam());
  EXPECT_EQ(term.waitForExit(), 0);
  EXPECT_TRUE(term.terminalRestored());
  auto rows = term.screen();
  EXPECT_NE(rows[2].find("Name: ALICE"), std::string::npos) << "the sheet stays on the screen";
}

// The signal by its name: "SIGTERM".
std::string signalName(const ::testing::TestParamInfo<int>& info) {
  const char* abbreviation = sigabbrev_np(info.param);
  return abbreviation ? std::string("SIG") + abbreviation : "signal" + std::to_string(info.param);
}

INSTANTIATE_TEST_SUITE_P(Termination, SignalTest, ::testing::Values(SIGTERM, SIGHUP, SIGINT, SIGQUIT), signalName);

TEST(Signals, AtThePromptTheTerminalIsPutBack) {
  TempDir dir;
  writeBoard(dir.path(), Board{{alice()}});
  ProgramInTmux term(dir.path());
  term.waitForText("[Esc]?");
  kill(term.programPid(), SIGTERM);
  EXPECT_EQ(term.waitForExit(), 0);
  EXPECT_TRUE(term.terminalRestored());
  EXPECT_FALSE(fileExists(dir / "KESTRANE.TXT"));
}

}  // namespace
}  // namespace kestrane::e2e
