#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "posix/redirected_keyboard.h"
#include "posix/terminal_keyboard.h"
#include "testkit/pipe.h"
#include "testkit/scan_key.h"

namespace kestrane::posix {

using namespace host;
namespace {

using testkit::Pipe;
using testkit::scan;

TEST(RedirectedKeyboard, HandsOutEveryByteThenEnds) {
  Pipe input;
  SignalEvents events;
  WaitPreparation preparation;
  Waits waits{events, preparation};
  RedirectedKeyboard keyboard(input.reader(), waits);
  input.send(std::string("s\x1b\x00\r\xc3", 5));
  input.closeWriter();
  for (const std::string& expected : std::vector<std::string>{"s", "\x1b", std::string(1, '\0'), "\r", "\xc3"}) {
    EXPECT_EQ(keyboard.pollKey(), expected);
  }
  EXPECT_EQ(keyboard.pollKey(), std::nullopt);
  EXPECT_EQ(keyboard.waitKey(), std::nullopt);
}

TEST(RedirectedKeyboard, LongInputArrivesWhole) {
  Pipe input;
  SignalEvents events;
  WaitPreparation preparation;
  Waits waits{events, preparation};
  RedirectedKeyboard keyboard(input.reader(), waits);
  std::string bytes;
  for (int i = 0; i < 10000; ++i) bytes.push_back(static_cast<char>('a' + i % 26));
  std::thread writer([&] {
    input.send(bytes);
    input.closeWriter();
  });
  std::string got;
  while (auto key = keyboard.waitKey()) got += *key;
  writer.join();
  EXPECT_EQ(got, bytes);
}

TEST(RedirectedKeyboard, TerminationEndsTheInput) {
  Pipe input;
  SignalEvents events;
  WaitPreparation preparation;
  Waits waits{events, preparation};
  RedirectedKeyboard keyboard(input.reader(), waits);
  input.send("ab");
  EXPECT_EQ(keyboard.pollKey(), "a");
  events.noteTermination();
  EXPECT_EQ(keyboard.pollKey(), std::nullopt);
}

TEST(RedirectedKeyboard, TerminationWakesAWaitingPoll) {
  Pipe input;  // stays open and empty
  SignalEvents events;
  WaitPreparation preparation;
  Waits waits{events, preparation};
  RedirectedKeyboard keyboard(input.reader(), waits);
  std::thread signaller([&] { events.noteTermination(); });
  EXPECT_EQ(keyboard.pollKey(), std::nullopt);
  signaller.join();
}

class TerminalKeyboardTest : public ::testing::Test {
 protected:
  Pipe input;
  SignalEvents events;
  WaitPreparation preparation;
  Waits waits{events, preparation};
  std::int64_t now = 1'000'000'000;
  TerminalKeyboard keyboard{input.reader(), waits, [this] { return now; }};
  static constexpr std::int64_t ms = 1'000'000;
};

TEST_F(TerminalKeyboardTest, PollNeverWaits) {
  EXPECT_EQ(keyboard.pollKey(), "");
  EXPECT_EQ(keyboard.pollKey(), "");
  input.send("x\x1b[A\x1bOP");
  EXPECT_EQ(keyboard.pollKey(), "x");
  EXPECT_EQ(keyboard.pollKey(), scan(72));
  EXPECT_EQ(keyboard.pollKey(), scan(59));
  EXPECT_EQ(keyboard.pollKey(), "");
}

// The gap is 25 ms with its end included: at 24 ms the Esc is still held, at 24 + 1 it is a key,
// and it is given once.
TEST_F(TerminalKeyboardTest, LoneEscComesAfterTheGap) {
  input.send("\x1b");
  EXPECT_EQ(keyboard.pollKey(), "");
  now += 24 * ms;
  EXPECT_EQ(keyboard.pollKey(), "");
  now += 1 * ms;
  EXPECT_EQ(keyboard.pollKey(), "\x1b");
  EXPECT_EQ(keyboard.pollKey(), "");
}

TEST_F(TerminalKeyboardTest, EscFollowedWithinTheGapIsAlt) {
  input.send("\x1b");
  EXPECT_EQ(keyboard.pollKey(), "");
  now += 5 * ms;
  input.send("a");
  EXPECT_EQ(keyboard.pollKey(), scan(30));
}

// A second Esc does not settle the first, since the two may begin Alt with an arrow. One gap of 25
// ms frees both; they do not wait one after the other.
TEST_F(TerminalKeyboardTest, TwoEscsTogetherAreTwoEscKeysAfterTheGap) {
  input.send("\x1b\x1b");
  EXPECT_EQ(keyboard.pollKey(), "");
  now += 25 * ms;
  EXPECT_EQ(keyboard.pollKey(), "\x1b");
  EXPECT_EQ(keyboard.pollKey(), "\x1b");
  EXPECT_EQ(keyboard.pollKey(), "");
}

// Both bytes are there when waitKey is called, but 30 ms have passed since the Esc was read. It
// has to be settled before the x is joined to it, or the pair would become Alt-X.
TEST_F(TerminalKeyboardTest, EscThenAKeyAfterTheGapAreTwoKeys) {
  input.send("\x1b");
  EXPECT_EQ(keyboard.pollKey(), "");
  now += 30 * ms;
  input.send("x");
  EXPECT_EQ(keyboard.waitKey(), "\x1b");
  EXPECT_EQ(keyboard.waitKey(), "x");
}

TEST_F(TerminalKeyboardTest, AltWithAnArrowSplitWithinTheGapIsNeverEsc) {
  // iTerm2's Alt-Up, ESC ESC [ A, arriving in two reads.
  input.send("\x1b\x1b");
  EXPECT_EQ(keyboard.pollKey(), "");
  now += 10 * ms;
  input.send("[A");
  EXPECT_EQ(keyboard.pollKey(), scan(152));
  // Well past the gap, an Esc left over from the sequence would come out here as a key of its own.
  now += 100 * ms;
  EXPECT_EQ(keyboard.pollKey(), "");
}

TEST_F(TerminalKeyboardTest, WaitKeyEndsTheGapOfAHeldEsc) {
  input.send("\x1b");
  EXPECT_EQ(keyboard.pollKey(), "");
  now += 30 * ms;
  EXPECT_EQ(keyboard.waitKey(), "\x1b");
}

TEST_F(TerminalKeyboardTest, WaitKeyReturnsTypedKey) {
  std::thread typist([&] { input.send("\r"); });
  EXPECT_EQ(keyboard.waitKey(), "\r");
  typist.join();
}

TEST_F(TerminalKeyboardTest, ResizeWhileWaitingRunsTheHandlerAndGivesNoKey) {
  int repaints = 0;
  // The handler takes the resize, so the one request is counted once; waitKey then goes on waiting
  // for the k.
  events.setResizeHandler([&] {
    ++repaints;
    events.takeResize();
  });
  std::thread terminal([&] {
    events.noteResize();
    input.send("k");
  });
  EXPECT_EQ(keyboard.waitKey(), "k");
  terminal.join();
  EXPECT_EQ(repaints, 1);
}

TEST_F(TerminalKeyboardTest, TerminationEndsPollAndWait) {
  input.send("ab");
  EXPECT_EQ(keyboard.pollKey(), "a");
  std::thread signaller([&] { events.noteTermination(); });
  signaller.join();
  EXPECT_EQ(keyboard.pollKey(), std::nullopt);
  EXPECT_EQ(keyboard.waitKey(), std::nullopt);
}

TEST_F(TerminalKeyboardTest, TerminationWakesWaitKey) {
  std::thread signaller([&] { events.noteTermination(); });
  EXPECT_EQ(keyboard.waitKey(), std::nullopt);
  signaller.join();
}

// A closed writer reads as the end of input, which gives nullopt, where an open but silent
// terminal gives an empty string.
TEST_F(TerminalKeyboardTest, LostTerminalEndsTheRun) {
  input.closeWriter();
  EXPECT_EQ(keyboard.pollKey(), std::nullopt);
  EXPECT_EQ(keyboard.waitKey(), std::nullopt);
}

TEST_F(TerminalKeyboardTest, DiscardDropsKeysTypedSoFar) {
  // After the a is taken, a letter and an unfinished Esc remain. Both must go: the 100 ms would
  // bring out a held Esc, and the c must not turn into Alt-C.
  input.send("ab\x1b");
  EXPECT_EQ(keyboard.pollKey(), "a");
  keyboard.discardTyped();
  now += 100 * ms;
  EXPECT_EQ(keyboard.pollKey(), "");
  input.send("c");
  EXPECT_EQ(keyboard.pollKey(), "c");
}

// An Esc the keyboard has read, whose gap then runs out with no poll in
// between (a sheet being written meanwhile), on a terminal that announces its
// input and has announced nothing since: the next wait ends on it, and the
// next poll for Esc gives it.
class TerminalKeyboardGapRunOut : public TerminalKeyboardTest {
 protected:
  void SetUp() override {
    events.setInputAnnounced(true);
    input.send("\x1b");
    events.noteInput();
    ASSERT_EQ(keyboard.pollKey(), "") << "the gap has not passed yet";
    now += TerminalKeyboard::escapeGapNanoseconds;
  }
};

TEST_F(TerminalKeyboardGapRunOut, TheNextWaitEndsOnTheEsc) {
  Pipe quiet;  // nothing is ever written to it
  EXPECT_EQ(waits.sleep(quiet.reader(), POLLIN, 5000), WaitResult::stopped);
}

TEST_F(TerminalKeyboardGapRunOut, TheNextPollForEscGivesIt) {
  EXPECT_EQ(keyboard.pollForEsc(), EscPoll::esc);
  EXPECT_EQ(keyboard.pollForEsc(), EscPoll::noEsc);
}

// With the real clock: an Esc that was already there when a poll read it is
// decided by that poll, which waits out the gap for a byte that would make
// it a sequence (a sheet written slowly, with Esc typed meanwhile). Each case:
// what the terminal had sent before the first poll, and the keys that poll
// and the next ones give.
struct WaitingInputCase {
  // Becomes part of the test's name, so it must be unique and hold no spaces or punctuation.
  const char* name;
  std::string sent;
  std::vector<std::string> keys;
};

// An empty string among the keys is a poll that finds nothing. In the last case the literal is
// split before the a because a hex escape takes in every hex digit after it, and a is one.
const WaitingInputCase waitingInputCases[] = {
    {"AnEscIsTheEscKeyAtThatPoll", "\x1b", {"\x1b", ""}},
    {"AKeyBeforeTheEscComesFirstAndTheEscAtTheNextPoll", "x\x1b", {"x", "\x1b"}},
    {"ASequenceWaitingWholeIsNeverEsc",
     "\x1b[A\x1bOP\x1b"
     "a",
     {scan(72), scan(59), scan(30), ""}},
};

class TerminalKeyboardWaitingInput : public ::testing::TestWithParam<WaitingInputCase> {};

TEST_P(TerminalKeyboardWaitingInput, IsDecidedByThePollsThatReadIt) {
  const WaitingInputCase& c = GetParam();
  Pipe input;
  SignalEvents events;
  WaitPreparation preparation;
  Waits waits{events, preparation};
  TerminalKeyboard keyboard(input.reader(), waits);
  input.send(c.sent);
  for (const std::string& key : c.keys) EXPECT_EQ(keyboard.pollKey(), key);
}

INSTANTIATE_TEST_SUITE_P(TerminalKeyboardGap, TerminalKeyboardWaitingInput, ::testing::ValuesIn(waitingInputCases),
                         [](const ::testing::TestParamInfo<WaitingInputCase>& info) { return info.param.name; });

// With a fake clock: the rest of a sequence that comes while the poll waits
// out the gap makes it a sequence.
TEST(TerminalKeyboardGap, TheRestOfASequenceThatComesWithinTheGapOfThePollIsNoEsc) {
  Pipe input;
  SignalEvents events;
  WaitPreparation preparation;
  Waits waits{events, preparation};
  std::int64_t now = 0;
  int looks = 0;
  // The terminal sends the rest of the sequence once the poll has read the
  // Esc: at the poll's second look at the clock, when it reckons how long
  // to wait out the gap.
  TerminalKeyboard keyboard(input.reader(), waits, [&] {
    if (++looks == 2) input.send("[B");
    return now;
  });
  input.send("\x1b");
  EXPECT_EQ(keyboard.pollKey(), scan(80));
}

TEST(RedirectedKeyboardOffset, AnOrdinaryFileIsLeftJustPastTheLastKeyTaken) {
  char name[] = "/tmp/kestrane-keys-XXXXXX";
  const int fd = ::mkstemp(name);
  ASSERT_GE(fd, 0);
  ::unlink(name);
  ASSERT_EQ(::write(fd, "fxyz", 4), 4);
  ASSERT_EQ(::lseek(fd, 0, SEEK_SET), 0);
  SignalEvents events;
  WaitPreparation preparation;
  Waits waits{events, preparation};
  {
    RedirectedKeyboard keyboard(fd, waits);
    EXPECT_EQ(keyboard.pollKey(), "f");
    EXPECT_EQ(keyboard.pollKey(), "x");
  }
  EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 2);
  ::close(fd);
}

}  // namespace
}  // namespace kestrane::posix
