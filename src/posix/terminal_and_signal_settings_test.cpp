/*
 * Checks that a session changes terminal modes, descriptor flags and signal actions while it lives
 * and puts them back when it ends. The terminal tests use a pseudo-terminal and compare its state
 * before and after the session; the others pass a pipe or -1, so that no modes are touched.
 * Signals are raised in the test process, and what the handlers noted is read from the
 * SignalEvents given to the session.
 */
#include "posix/terminal_and_signal_settings.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace kestrane::posix {
namespace {

// slave() stays -1 when a step of the setup fails, and the tests that need a terminal then skip.
// O_NOCTTY keeps the pair from becoming the controlling terminal of the test process.
class PseudoTerminal {
 public:
  PseudoTerminal() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    const char* name = ::ptsname(master_);
    if (name != nullptr) slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  }
  ~PseudoTerminal() {
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
  }
  int slave() const { return slave_; }
  int master() const { return master_; }

 private:
  int master_ = -1;
  int slave_ = -1;
};

// With a null new action, sigaction only reports the current one. The session installs the signals
// asked about here without SA_SIGINFO, so sa_handler is the member to read.
void (*handlerOf(int signal))(int) {
  struct sigaction action {};
  sigaction(signal, nullptr, &action);
  return action.sa_handler;
}

TEST(TerminalAndSignalSettings, SetsRawInputAndPutsTheModesBack) {
  PseudoTerminal pty;
  if (pty.slave() < 0) GTEST_SKIP() << "no pseudo-terminal";
  termios before{};
  ASSERT_EQ(tcgetattr(pty.slave(), &before), 0);
  SignalEvents events;
  {
    TerminalAndSignalSettings session(events, pty.slave());
    EXPECT_TRUE(session.raw());
    termios raw{};
    ASSERT_EQ(tcgetattr(pty.slave(), &raw), 0);
    EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
    EXPECT_EQ(raw.c_iflag & (IXON | ICRNL | INLCR | IGNCR | ISTRIP), 0u);
    EXPECT_EQ(raw.c_cc[VMIN], 1);
    EXPECT_EQ(raw.c_cc[VTIME], 0);
    EXPECT_EQ(raw.c_oflag, before.c_oflag);  // output processing untouched
  }
  termios after{};
  ASSERT_EQ(tcgetattr(pty.slave(), &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]);
}

TEST(TerminalAndSignalSettings, TheTerminalAnnouncesItsInputAndItsFlagsArePutBack) {
  PseudoTerminal pty;
  if (pty.slave() < 0) GTEST_SKIP() << "no pseudo-terminal";
  const int flagsBefore = fcntl(pty.slave(), F_GETFL);
  f_owner_ex ownerBefore{};
  ASSERT_EQ(fcntl(pty.slave(), F_GETOWN_EX, &ownerBefore), 0);
  const int signalBefore = fcntl(pty.slave(), F_GETSIG);
  SignalEvents events;
  {
    TerminalAndSignalSettings settings(events, pty.slave());
    EXPECT_TRUE(events.inputAnnounced());
    EXPECT_NE(fcntl(pty.slave(), F_GETFL) & O_ASYNC, 0);
    f_owner_ex owner{};
    ASSERT_EQ(fcntl(pty.slave(), F_GETOWN_EX, &owner), 0);
    EXPECT_EQ(owner.type, F_OWNER_PID);
    EXPECT_EQ(owner.pid, getpid());
    // The pending flag starts at 1: the first call takes it and the second finds nothing, so a
    // later true has to come from a new announcement.
    EXPECT_TRUE(events.takeInputAnnouncement()) << "keys typed before the start are looked for";
    EXPECT_FALSE(events.takeInputAnnouncement());
    ASSERT_EQ(write(pty.master(), "x", 1), 1);
    bool announced = false;
    // The signal comes in its own time: up to 200 looks, 5 ms apart, give it about a second. The
    // loop stops at the first true, since taking the announcement clears it.
    for (int i = 0; i < 200 && !(announced = events.takeInputAnnouncement()); ++i) usleep(5000);
    EXPECT_TRUE(announced);
    char byte = 0;
    // No newline was sent; the read returns after one byte because raw mode turns ICANON off and
    // sets VMIN to 1.
    EXPECT_EQ(read(pty.slave(), &byte, 1), 1);
    EXPECT_EQ(byte, 'x');
  }
  EXPECT_FALSE(events.inputAnnounced());
  EXPECT_EQ(fcntl(pty.slave(), F_GETFL), flagsBefore);
  f_owner_ex ownerAfter{};
  ASSERT_EQ(fcntl(pty.slave(), F_GETOWN_EX, &ownerAfter), 0);
  EXPECT_EQ(ownerAfter.pid, ownerBefore.pid);
  EXPECT_EQ(fcntl(pty.slave(), F_GETSIG), signalBefore);
}

TEST(TerminalAndSignalSettings, NoTerminalNoRawMode) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  SignalEvents events;
  {
    // A pipe fails isatty, so the constructor leaves the modes alone but still installs the signal
    // handlers.
    TerminalAndSignalSettings session(events, fds[0]);
    EXPECT_FALSE(session.raw());
  }
  ::close(fds[0]);
  ::close(fds[1]);
}

TEST(TerminalAndSignalSettings, SignalsBecomeEventsWhileTheSessionLasts) {
  const auto termBefore = handlerOf(SIGTERM);
  const auto pipeBefore = handlerOf(SIGPIPE);
  SignalEvents events;
  {
    TerminalAndSignalSettings session(events, -1);
    EXPECT_EQ(handlerOf(SIGPIPE), SIG_IGN);
    EXPECT_EQ(handlerOf(SIGXFSZ), SIG_IGN);
    // raise returns only after the handler has run, so the flags can be checked at once. The
    // resize goes first, while the termination flag is still clear.
    raise(SIGWINCH);
    EXPECT_TRUE(events.resizePending());
    EXPECT_FALSE(events.terminationRequested());
    raise(SIGTERM);
    EXPECT_TRUE(events.terminationRequested());
    EXPECT_TRUE(events.takeResize());
    EXPECT_FALSE(events.takeResize());
  }
  EXPECT_EQ(handlerOf(SIGTERM), termBefore);
  EXPECT_EQ(handlerOf(SIGPIPE), pipeBefore);
}

TEST(TerminalAndSignalSettings, EachTerminationSignalIsCaught) {
  for (int signal : {SIGHUP, SIGINT, SIGQUIT}) {
    // New events for each signal, since the termination flag is never cleared. The session is
    // declared after them and so is destroyed first, while the object its handlers report to still
    // exists.
    SignalEvents events;
    TerminalAndSignalSettings session(events, -1);
    raise(signal);
    EXPECT_TRUE(events.terminationRequested()) << "signal " << signal;
  }
}

TEST(TerminalAndSignalSettingsDeathTest, CrashRestoresTheTerminalAndDies) {
  PseudoTerminal pty;
  if (pty.slave() < 0) GTEST_SKIP() << "no pseudo-terminal";
  termios before{};
  ASSERT_EQ(tcgetattr(pty.slave(), &before), 0);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A raised signal has an si_code below zero, so the crash handler restores the modes, puts the
  // earlier action back and raises SIGABRT again. The child must therefore die of the signal
  // itself and not exit with a status.
  EXPECT_EXIT(
      {
        SignalEvents events;
        TerminalAndSignalSettings session(events, pty.slave());
        raise(SIGABRT);
      },
      ::testing::KilledBySignal(SIGABRT), "");
  // The child put the shared terminal back before it died.
  termios after{};
  ASSERT_EQ(tcgetattr(pty.slave(), &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
}

}  // namespace
}  // namespace kestrane::posix
