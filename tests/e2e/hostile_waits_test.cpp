// SIGTERM while the program is blocked somewhere other than a key wait: in a
// write nobody takes, in the wait for the spooler's end, in a read that
// brings nothing. The run ends there as its normal end does, with exit
// status 0 and no message, and waits for no spooler.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "e2e/board.h"
#include "e2e/harness.h"
#include "e2e/listing_support.h"

namespace kestrane::e2e {
namespace {

namespace fs = std::filesystem;

// Keys for every poll of the listing, and more, so that the program never
// waits for a key.
std::string keysFor(char destination) { return std::string(1, destination) + std::string(1000, 'x'); }

// A run in the board of `dir` that picks `destination` and never waits for a
// key.
RunOptions runTo(const TempDir& dir, char destination) {
  RunOptions options;
  options.workingDirectory = dir.path();
  options.input = keysFor(destination);
  return options;
}

// Makes a FIFO at `path` and holds it open at both ends, so that nothing
// comes out of it and what goes in stays unread; -1 when that fails.
int heldFifo(const std::string& path) {
  if (mkfifo(path.c_str(), 0600) != 0) return -1;
  return open(path.c_str(), O_RDWR);
}

// Stands in for `lp` on the PATH: the shell script's body; it notes its
// process id so the test can end it.
void writeSpooler(const TempDir& dir, const std::string& body) {
  makeDirectories(dir / "bin");
  writeFile(dir / "bin/lp", "#!/bin/sh\necho $$ > " + (dir / "lp.pid") + "\n" + body + "\n");
  chmod((dir / "bin/lp").c_str(), 0755);
}

void endSpooler(const TempDir& dir) {
  if (!fileExists(dir / "lp.pid")) return;
  const pid_t pid = static_cast<pid_t>(std::atoi(readFile(dir / "lp.pid").c_str()));
  if (pid > 0) kill(pid, SIGKILL);
}

struct Blocked {
  RunResult result;
  bool wasBlocked = false;
  bool ended = false;  // by itself after the signal, its output still unread
};

// Ends the program after SIGTERM: by itself, or else by SIGKILL.
bool endsAfterTermination(RunningProgram& program) {
  program.signal(SIGTERM);
  const bool ended = waitUntilEnded(program.pid());
  if (!ended) program.signal(SIGKILL);
  return ended;
}

// Starts the program, waits until it is blocked, sends SIGTERM and waits for
// its end. The output is read only after the signal, so a program blocked
// on its standard output stays blocked until then.
Blocked terminateWhenBlocked(const RunOptions& options) {
  RunningProgram program(options);
  Blocked blocked;
  blocked.wasBlocked = waitUntilBlocked(program.pid());
  blocked.ended = endsAfterTermination(program);
  blocked.result = program.wait();
  return blocked;
}

// Blocked, then ended by SIGTERM as its normal end ends it: by itself, with
// exit status 0.
::testing::AssertionResult endedAsAtItsEnd(const Blocked& blocked) {
  if (!blocked.wasBlocked) return ::testing::AssertionFailure() << "never blocked";
  if (!blocked.ended) return ::testing::AssertionFailure() << "did not end after SIGTERM";
  if (blocked.result.signal != 0) return ::testing::AssertionFailure() << "ended by signal " << blocked.result.signal;
  if (blocked.result.exitStatus != 0) {
    return ::testing::AssertionFailure() << "exit status " << blocked.result.exitStatus;
  }
  return ::testing::AssertionSuccess();
}

TEST(BlockedWaits, StandardOutputThatNobodyReads) {
  TempDir dir;
  writeBoard(dir.path(), manyAlices());
  Blocked blocked = terminateWhenBlocked(runTo(dir, 's'));
  EXPECT_TRUE(endedAsAtItsEnd(blocked));
  EXPECT_EQ(blocked.result.output.find("Error"), std::string::npos);
}

TEST(BlockedWaits, ASpoolerThatNeverReads) {
  TempDir dir;
  writeBoard(dir.path(), manyAlices());
  writeSpooler(dir, "exec sleep 600");
  RunOptions options = runTo(dir, 'p');
  options.path = dir / "bin" + ":/usr/bin:/bin";
  Blocked blocked = terminateWhenBlocked(options);
  endSpooler(dir);
  EXPECT_TRUE(endedAsAtItsEnd(blocked));
  EXPECT_TRUE(blocked.result.output.ends_with("[Esc]? p")) << blocked.result.output;
}

TEST(BlockedWaits, ASpoolerThatNeverEnds) {
  TempDir dir;
  writeBoard(dir.path(), Board{{alice()}});
  // Takes the whole job, then never exits.
  writeSpooler(dir, "cat > " + (dir / "job") + "\ntouch " + (dir / "taken") + "\nexec sleep 600");
  RunOptions options = runTo(dir, 'p');
  options.path = dir / "bin" + ":/usr/bin:/bin";
  RunningProgram program(options);
  bool taken = false;
  for (int i = 0; i < 400 && !(taken = fileExists(dir / "taken")); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  EXPECT_TRUE(taken);
  EXPECT_TRUE(waitUntilBlocked(program.pid()));
  EXPECT_TRUE(endsAfterTermination(program));
  RunResult result = program.wait();
  endSpooler(dir);
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_TRUE(result.output.ends_with("[Esc]? p")) << result.output;
  EXPECT_EQ(readFile(dir / "job"), aliceSheetInFile(1, 1) + "\x0c\r\n");
}

TEST(BlockedWaits, AKestraneTxtFifoWhoseReaderDoesNotRead) {
  TempDir dir;
  writeBoard(dir.path(), manyAlices());
  // A reader that never reads.
  const int reader = heldFifo(dir / "KESTRANE.TXT");
  ASSERT_GE(reader, 0);
  Blocked blocked = terminateWhenBlocked(runTo(dir, 'f'));
  close(reader);
  EXPECT_TRUE(endedAsAtItsEnd(blocked));
  EXPECT_TRUE(blocked.result.output.ends_with("[Esc]? f")) << blocked.result.output;
}

TEST(BlockedWaits, AKestraneCfgFifoThatSendsNothing) {
  TempDir dir;
  writeBoard(dir.path(), Board{{alice()}});
  fs::remove(dir / "KESTRANE.CFG");
  // A writer that never writes.
  const int writer = heldFifo(dir / "KESTRANE.CFG");
  ASSERT_GE(writer, 0);
  Blocked blocked = terminateWhenBlocked(runTo(dir, 'f'));
  close(writer);
  EXPECT_TRUE(endedAsAtItsEnd(blocked));
  // The banner, and nothing after it: no message, no prompt.
  EXPECT_NE(blocked.result.output.find("abort the printout."), std::string::npos) << blocked.result.output;
  EXPECT_EQ(blocked.result.output.find("Error"), std::string::npos) << blocked.result.output;
  EXPECT_EQ(blocked.result.output.find("[Esc]?"), std::string::npos) << blocked.result.output;
  EXPECT_FALSE(fileExists(dir / "KESTRANE.TXT"));
}

// A KESTRANE.CFG fed through a FIFO is read like a file.
TEST(BlockedWaits, AKestraneCfgFifoIsReadInOrder) {
  TempDir dir;
  writeBoard(dir.path(), Board{{alice()}});
  fs::remove(dir / "KESTRANE.CFG");
  const int writer = heldFifo(dir / "KESTRANE.CFG");
  ASSERT_GE(writer, 0);
  ASSERT_EQ(write(writer, "BOARD\r\n", 7), 7);
  RunOptions options;
  options.workingDirectory = dir.path();
  options.input = "f" + std::string(2, 'x');
  RunningProgram program(options);
  program.closeInput();
  RunResult result = program.wait();
  close(writer);
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_TRUE(result.output.ends_with("[Esc]? f")) << result.output;
  EXPECT_EQ(readFile(dir / "KESTRANE.TXT"), aliceSheetInFile(1, 1) + "\x0c\r\n");
}

// Signals from outside on a terminal.
TEST(TerminalSignals, AnotherSignalThatEndsTheProgramPutsTheTerminalBackFirst) {
  for (int signal : {SIGUSR1, SIGALRM, SIGVTALRM}) {
    SCOPED_TRACE(signal);
    TempDir dir;
    writeBoard(dir.path(), Board{{alice()}});
    ProgramInTmux term(dir.path());
    term.waitForText("[Esc]?");
    kill(term.programPid(), signal);
    EXPECT_EQ(term.waitForExit(), 128 + signal) << "the signal's own action ends the program";
    EXPECT_TRUE(term.terminalRestored());
  }
}

TEST(TerminalSignals, AHangUpIgnoredAtTheStartStaysIgnored) {
  TempDir dir;
  writeBoard(dir.path(), Board{{alice()}});
  ProgramInTmux term(dir.path(), {}, "trap '' HUP INT QUIT");
  term.waitForText("[Esc]?");
  for (int signal : {SIGHUP, SIGINT, SIGQUIT}) kill(term.programPid(), signal);
  // Still there: it lists the board.
  term.sendText("s");
  auto rows = term.waitForText("Name: ALICE");
  EXPECT_NE(screenText(rows).find("Name: ALICE"), std::string::npos);
  EXPECT_TRUE(term.running());
  kill(term.programPid(), SIGTERM);
  EXPECT_EQ(term.waitForExit(), 0);
  EXPECT_TRUE(term.terminalRestored());
}

}  // namespace
}  // namespace kestrane::e2e
