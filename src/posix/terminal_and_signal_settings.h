#pragma once
// The terminal's settings and the signal actions, replaced for the length of
// the run and held to be put back: raw keyboard input and the signal
// handlers, both undone on every way out.
//
// Raw input: no echo, no line editing, no signals from keys (Ctrl-C arrives
// as byte 3, Ctrl-Z as 26), no flow control, no CR/LF translation; reads
// return as soon as one byte is there. Output processing is left as it was.
// The terminal's descriptor announces its input (O_ASYNC, owned by this
// process, by SIGURG); its flags, owner and signal are put back with the
// modes, on every way out, and while the program is stopped (SIGTSTP).
//
// Signals:
//   SIGTERM, SIGHUP, SIGINT, SIGQUIT   the run ends where it waits (a key poll,
//                                      a pipe, the spooler), as at its normal
//                                      end; SIGHUP, SIGINT and SIGQUIT stay
//                                      ignored if they were ignored at the
//                                      start (nohup)
//   SIGURG                             at a terminal: input has come (the
//                                      terminal announces it, O_ASYNC), so a
//                                      key poll with nothing announced makes
//                                      no system call
//   SIGWINCH                           the screen is drawn anew
//   SIGTSTP                            terminal restored, process stopped;
//   SIGCONT                            raw input again and the screen drawn anew
//   SIGSEGV, SIGBUS, SIGFPE, SIGILL,   terminal restored, then the signal's
//   SIGABRT                            earlier action (normally: die)
//   SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, terminal restored, then the signal's
//   SIGVTALRM, SIGPROF, SIGSYS,        earlier action (normally: die); one
//   SIGTRAP, SIGIO, SIGPWR, SIGSTKFLT, ignored at the start stays ignored
//   the real-time signals
//   SIGPIPE, SIGXFSZ                   ignored: a dead spooler is a failed
//                                      write, a file-size limit a full disk

#include "posix/signal_events.h"

namespace kestrane::posix {

class TerminalAndSignalSettings {
 public:
  // Raw mode on `inputFd` if it is a terminal; the handlers report to `events`.
  // One session at a time.
  explicit TerminalAndSignalSettings(SignalEvents& events, int inputFd = 0);
  ~TerminalAndSignalSettings();
  TerminalAndSignalSettings(const TerminalAndSignalSettings&) = delete;
  TerminalAndSignalSettings& operator=(const TerminalAndSignalSettings&) = delete;

  // Puts the terminal modes and the signal actions back as they were. Safe
  // to call more than once.
  void restore();

  // The input is a terminal set to raw mode.
  bool raw() const;
};

}  // namespace kestrane::posix
