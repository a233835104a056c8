// The board and KESTRANE.TXT on a real file share that fails (the test
// tree's FUSE file system): a write-out refused, an I/O error or a full disk
// at a write-out, a close that reports what the share could not store, and a
// share that goes away while the prompt waits.

#include <gtest/gtest.h>

#include <string>

#include "e2e/board.h"
#include "e2e/fault_share.h"
#include "e2e/harness.h"
#include "e2e/listing_support.h"

namespace kestrane::e2e {
namespace {

// Three users on the share; the program runs in the share's root, so
// KESTRANE.CFG, the board and KESTRANE.TXT are all reached through it.
class FaultShareTest : public ::testing::Test {
 protected:
  FaultShareTest() { writeBoard(share.backing(), Board{{alice(), alice(), alice()}}); }

  RunOptions inTheShare(const std::string& input = "f") const {
    RunOptions options;
    options.workingDirectory = share.mountPoint();
    options.input = input + std::string(6, 'x');
    return options;
  }
  std::string listing() const { return readFile(share.backing() + "/KESTRANE.TXT"); }

  FaultShare share;
};

struct WriteFault {
  const char* error;  // what the share answers
  int nth;            // at this write-out of KESTRANE.TXT (from 1)
  int code;
};

class WriteFaultTest : public FaultShareTest, public ::testing::WithParamInterface<WriteFault> {};

// The write-out that fails is made when the byte after its block arrives, or
// at the close: the message names that byte's step, and the file keeps the
// blocks written before. A refused write (EAGAIN: another program's lock on
// the share) ends the run at once, however long the share would refuse.
TEST_P(WriteFaultTest, EndsAtTheStepOfTheByteThatMetTheBlockAndKeepsTheBlocksBefore) {
  const WriteFault& c = GetParam();
  const std::string expected = aliceListingInFile(3);
  ASSERT_EQ(expected.size(), 3 * recordBytesInFile);
  share.setFaults({"write KESTRANE.TXT " + std::string(c.error) + " " + std::to_string(c.nth)});
  const auto before = snapshot(share.backing() + "/BOARD");

  RunResult result = runRedirected(inTheShare());

  EXPECT_EQ(result.exitStatus, 0);
  const std::size_t nextByte = static_cast<std::size_t>(c.nth) * 512;
  const int label = nextByte < expected.size() ? stepWritingByte(nextByte) : 1510;
  EXPECT_TRUE(result.output.ends_with("\nError " + std::to_string(c.code) + " in line " + std::to_string(label) +
                                      " .\n"))
      << result.output;
  EXPECT_EQ(listing(), expected.substr(0, static_cast<std::size_t>(c.nth - 1) * 512));
  EXPECT_EQ(snapshot(share.backing() + "/BOARD"), before);
}

// "EAGAIN_at4": the answer and the write-out it meets.
std::string writeFaultName(const ::testing::TestParamInfo<WriteFault>& info) {
  return std::string(info.param.error) + "_at" + std::to_string(info.param.nth);
}

INSTANTIATE_TEST_SUITE_P(Refused, WriteFaultTest,
                         ::testing::Values(WriteFault{"EAGAIN", 1, 70}, WriteFault{"EAGAIN", 4, 70},
                                           WriteFault{"EAGAIN", 11, 70}),
                         writeFaultName);
INSTANTIATE_TEST_SUITE_P(DriveFails, WriteFaultTest,
                         ::testing::Values(WriteFault{"EIO", 3, 72}, WriteFault{"EIO", 11, 72}), writeFaultName);
INSTANTIATE_TEST_SUITE_P(DiskFull, WriteFaultTest,
                         ::testing::Values(WriteFault{"ENOSPC", 7, 61}, WriteFault{"EDQUOT", 2, 61}),
                         writeFaultName);

struct CloseFault {
  const char* error;
  int code;
};

class CloseFaultTest : public FaultShareTest, public ::testing::WithParamInterface<CloseFault> {};

// Every write-out was taken, and the share reports at the close that it could
// not store them: the failure is reported once, at the close's label, with
// the code a write-out gives for the same answer.
TEST_P(CloseFaultTest, IsReportedOnceAtTheCloseWithTheCodeOfAWriteOut) {
  const CloseFault& c = GetParam();
  share.setFaults({"flush KESTRANE.TXT " + std::string(c.error)});

  RunResult result = runRedirected(inTheShare());

  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_TRUE(result.output.ends_with("\nError " + std::to_string(c.code) + " in line 1510 .\n")) << result.output;
  EXPECT_EQ(result.output.find("Error"), result.output.rfind("Error")) << "reported once: " << result.output;
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(listing(), aliceListingInFile(3));
}

std::string closeFaultName(const ::testing::TestParamInfo<CloseFault>& info) { return info.param.error; }

INSTANTIATE_TEST_SUITE_P(EveryDelayedError, CloseFaultTest,
                         ::testing::Values(CloseFault{"EIO", 72}, CloseFault{"ENOSPC", 61}, CloseFault{"EDQUOT", 61}),
                         closeFaultName);

class LookUpFaultTest : public FaultShareTest, public ::testing::WithParamInterface<const char*> {};

// The share fails between the start and the answer at the prompt: looking at
// the board's MWORK directory at step 1000 meets an answer that is not "no
// such name", which is a failed access (the errno table's "anything else",
// 75), not a missing directory (76).
TEST_P(LookUpFaultTest, ADirectoryThatCannotBeLookedAtIsNoMissingDirectory) {
  RunOptions options = inTheShare();
  options.input.clear();
  RunningProgram program(options);
  ASSERT_TRUE(program.waitForOutput("[Esc]? "));
  share.setFaults({"getattr MWORK " + std::string(GetParam())});
  program.send("f");
  program.closeInput();
  RunResult result = program.wait();
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_TRUE(result.output.ends_with("\nError 75 in line 1000 .\n")) << result.output;
  EXPECT_FALSE(fileExists(share.backing() + "/KESTRANE.TXT"));
}

std::string lookUpFaultName(const ::testing::TestParamInfo<const char*>& info) { return info.param; }

INSTANTIATE_TEST_SUITE_P(ShareGoneAway, LookUpFaultTest, ::testing::Values("ENOTCONN", "ESTALE", "EIO"),
                         lookUpFaultName);

// Without a fault the share is an ordinary directory: the listing is whole.
TEST_F(FaultShareTest, WithoutAFaultTheListingIsWhole) {
  RunResult result = runRedirected(inTheShare());
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_TRUE(result.output.ends_with("[Esc]? f")) << result.output;
  EXPECT_EQ(listing(), aliceListingInFile(3));
}

// A slow share: Esc typed at the terminal while the first sheet is being
// written (each write-out takes most of a second) ends the listing after that
// sheet and its form-feed line, however long the sheet took.
TEST_F(FaultShareTest, EscTypedWhileASheetIsWrittenSlowlyEndsTheListingAfterThatSheet) {
  share.setFaults({"slow KESTRANE.TXT 800"});
  ProgramInTmux term(share.mountPoint());
  term.waitForText("[Esc]?");
  term.sendText("f");
  // The program has taken the key and waits on the share, in the first of
  // the first sheet's three write-outs.
  term.waitForQuiet();
  term.sendKeys("Escape");
  EXPECT_EQ(term.waitForExit(), 0);
  EXPECT_TRUE(term.terminalRestored());
  const std::string written = listing();
  EXPECT_EQ(written.size(), recordBytesInFile) << "bytes of the listing written";
  EXPECT_TRUE(aliceListingInFile(3).starts_with(written)) << "the listing as written";
}

}  // namespace
}  // namespace kestrane::e2e
