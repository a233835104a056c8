#include "posix/terminal_and_signal_settings.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iterator>

namespace kestrane::posix {
namespace {

// Shared with the signal handlers, hence plain globals.
SignalEvents* activeEvents = nullptr;
int terminalFd = -1;
termios savedModes{};
termios rawModes{};
volatile std::sig_atomic_t rawActive = 0;
// The terminal's descriptor flags, owner and signal as found, while its input
// is announced by inputSignal.
volatile std::sig_atomic_t announcing = 0;
int savedFlags = 0;
f_owner_ex savedOwner{};
int savedSignal = 0;
// Ignored by default, so that a process that shares the terminal and gets
// it by mistake (the foreground group, for a moment) is not harmed.
constexpr int inputSignal = SIGURG;
bool inputSignalCaught = false;
bool sessionOpen = false;

constexpr int terminationSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
// Kept ignored when the program was started with them ignored (nohup).
constexpr int ignorableSignals[] = {SIGHUP, SIGINT, SIGQUIT};
// Every other signal whose default action ends the process.
constexpr int fatalSignals[] = {SIGUSR1,   SIGUSR2, SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF, SIGSYS, SIGTRAP,
#ifdef SIGSTKFLT
                                SIGSTKFLT,
#endif
#ifdef SIGPWR
                                SIGPWR,
#endif
                                SIGIO};
constexpr int crashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int ignoredSignals[] = {SIGPIPE, SIGXFSZ};
constexpr int otherSignals[] = {SIGWINCH, SIGTSTP, SIGCONT};

struct sigaction previousActions[NSIG];

// Input on the terminal is announced by inputSignal to this process alone:
// the signal is chosen before the flag is set, since setting O_ASYNC on a
// terminal makes its foreground group the owner; then the owner is this
// process. fcntl is async-signal-safe.
void announceInput() noexcept {
  if (announcing == 0) return;
  fcntl(terminalFd, F_SETSIG, inputSignal);
  fcntl(terminalFd, F_SETFL, savedFlags | O_ASYNC);
  f_owner_ex self{F_OWNER_PID, getpid()};
  fcntl(terminalFd, F_SETOWN_EX, &self);
}

void stopAnnouncingInput() noexcept {
  if (announcing == 0) return;
  fcntl(terminalFd, F_SETFL, savedFlags);
  fcntl(terminalFd, F_SETOWN_EX, &savedOwner);
  fcntl(terminalFd, F_SETSIG, savedSignal);
}

// tcsetattr is async-signal-safe, so this serves the handlers too.
void restoreModes() noexcept {
  if (rawActive != 0) {
    const int saved = errno;
    stopAnnouncingInput();
    tcsetattr(terminalFd, TCSANOW, &savedModes);
    errno = saved;
  }
}

void applyRawModes() noexcept {
  if (rawActive != 0) {
    const int saved = errno;
    tcsetattr(terminalFd, TCSANOW, &rawModes);
    announceInput();
    errno = saved;
  }
}

void onInput(int) {
  if (activeEvents != nullptr) activeEvents->noteInput();
}

void restoreAtExit() { restoreModes(); }

void onTermination(int) {
  if (activeEvents != nullptr) activeEvents->noteTermination();
}

void onResize(int) {
  if (activeEvents != nullptr) activeEvents->noteResize();
}

void onStop(int) {
  const int saved = errno;
  restoreModes();
  raise(SIGSTOP);
  errno = saved;
}

void onContinue(int) {
  applyRawModes();
  // Keys typed while the program was stopped were not announced to it.
  if (activeEvents != nullptr) activeEvents->noteInput();
  if (activeEvents != nullptr) activeEvents->noteResize();  // the screen may have been overdrawn
}

void onCrash(int signal, siginfo_t* info, void*) {
  restoreModes();
  sigaction(signal, &previousActions[signal], nullptr);
  // A fault of the processor strikes again when the handler returns, now
  // with the earlier action; a signal that was sent is sent once more.
  if (info == nullptr || info->si_code <= 0) raise(signal);
}

// A signal that ends the program by its earlier action: the terminal is put
// back first, then the signal strikes again with that action.
void onFatal(int signal) {
  restoreModes();
  sigaction(signal, &previousActions[signal], nullptr);
  raise(signal);
}

bool inheritedIgnored(int signal) {
  struct sigaction current {};
  return sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

template <typename Each>
void forEachFatalSignal(Each each) {
  for (int s : fatalSignals) each(s);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) each(s);
}

void install(int signal, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(signal, &action, &previousActions[signal]);
}

}  // namespace

TerminalAndSignalSettings::TerminalAndSignalSettings(SignalEvents& events, int inputFd) {
  sessionOpen = true;
  activeEvents = &events;

  termios modes{};
  if (isatty(inputFd) && tcgetattr(inputFd, &modes) == 0) {
    savedModes = modes;
    modes.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    rawModes = modes;
    terminalFd = inputFd;
    // Keys typed before the start are kept: they are the operator's first keys.
    if (tcsetattr(inputFd, TCSANOW, &rawModes) == 0) rawActive = 1;
  }
  if (rawActive != 0) {
    // The handler first, so that no announcement finds the default action.
    install(inputSignal, onInput, SA_RESTART);
    inputSignalCaught = true;
    const int flags = fcntl(inputFd, F_GETFL);
    const int signal = fcntl(inputFd, F_GETSIG);
    if (flags >= 0 && signal >= 0 && fcntl(inputFd, F_GETOWN_EX, &savedOwner) == 0) {
      savedFlags = flags;
      savedSignal = signal;
      announcing = 1;
      announceInput();
      // Polls rely on the announcements only when the terminal took all of it.
      f_owner_ex owner{};
      if ((fcntl(inputFd, F_GETFL) & O_ASYNC) != 0 && fcntl(inputFd, F_GETOWN_EX, &owner) == 0 &&
          owner.type == F_OWNER_PID && owner.pid == getpid() && fcntl(inputFd, F_GETSIG) == inputSignal) {
        events.setInputAnnounced(true);
      } else {
        stopAnnouncingInput();
        announcing = 0;
      }
    }
  }
  static bool atExitRegistered = false;
  if (!atExitRegistered) {
    atExitRegistered = std::atexit(restoreAtExit) == 0;
  }

  // No SA_RESTART: a blocked call returns with EINTR and the caller looks at
  // the flags.
  for (int s : terminationSignals) {
    if (std::find(std::begin(ignorableSignals), std::end(ignorableSignals), s) != std::end(ignorableSignals) &&
        inheritedIgnored(s)) {
      sigaction(s, nullptr, &previousActions[s]);
      continue;
    }
    install(s, onTermination, 0);
  }
  forEachFatalSignal([](int s) {
    if (inheritedIgnored(s)) {
      sigaction(s, nullptr, &previousActions[s]);
      return;
    }
    struct sigaction action {};
    action.sa_handler = onFatal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigaction(s, &action, &previousActions[s]);
  });
  install(SIGWINCH, onResize, 0);
  install(SIGTSTP, onStop, 0);
  install(SIGCONT, onContinue, 0);
  for (int s : ignoredSignals) install(s, SIG_IGN, 0);
  for (int s : crashSignals) {
    struct sigaction action {};
    action.sa_sigaction = onCrash;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO | SA_RESETHAND | SA_NODEFER;
    sigaction(s, &action, &previousActions[s]);
  }
}

TerminalAndSignalSettings::~TerminalAndSignalSettings() { restore(); }

void TerminalAndSignalSettings::restore() {
  if (!sessionOpen) return;
  sessionOpen = false;
  restoreModes();
  rawActive = 0;
  announcing = 0;
  if (activeEvents != nullptr) activeEvents->setInputAnnounced(false);
  auto putBack = [](int s) { sigaction(s, &previousActions[s], nullptr); };
  for (int s : terminationSignals) putBack(s);
  for (int s : crashSignals) putBack(s);
  for (int s : ignoredSignals) putBack(s);
  for (int s : otherSignals) putBack(s);
  if (inputSignalCaught) putBack(inputSignal);
  inputSignalCaught = false;
  forEachFatalSignal(putBack);
  activeEvents = nullptr;
}

bool TerminalAndSignalSettings::raw() const { return rawActive != 0; }

}  // namespace kestrane::posix
