#pragma once
// The program's waits. Every place where the program could sleep for long
// (a pipe or spooler that does not read, a spooler that does not end, a FIFO
// that sends nothing, the operator's next key, the next byte of redirected
// input) sleeps through Waits::sleep, and nowhere else. Before it sleeps the
// world is brought up to date (the registered WaitPreparers run); while it
// sleeps it watches, beside its own descriptor, the termination pipe and the
// terminal. SIGTERM, SIGHUP, SIGINT, SIGQUIT and the operator's Esc end the
// wait, and the run then ends as its normal end does; every other key typed
// meanwhile is kept, in order, for the key polls.
//
// Once a wait has been ended, every later wait only looks: it never sleeps.

#include <poll.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "host/esc_grace.h"
#include "host/wait_preparation.h"
#include "posix/signal_events.h"

namespace kestrane::posix {

// What a wait needs of the terminal's keyboard.
class WatchedKeys {
 public:
  virtual ~WatchedKeys() = default;
  virtual int fd() const = 0;
  // Reads what the terminal has sent; the keys stay held for the polls.
  virtual void takeTyped() = 0;
  // How many Esc keys are among the keys held (a lone Esc counts once its
  // gap has passed).
  virtual int escKeysHeld() = 0;
  // How many Esc keys the terminal has sent since the start, taken by a
  // poll or still held.
  virtual std::uint64_t escKeysTyped() = 0;
  // Milliseconds until a held Esc is told from the start of a sequence; -1
  // when none is held.
  virtual int gapLeftMs() = 0;
};

// How a wait ended, the one answer of every wait: `ready`, the descriptor
// is ready (an error or a hang-up counts as ready: the call that follows
// tells what is wrong); `nothing`, a sleep with a limit ended without it (the
// time passed, or something else woke it: a key that is not Esc, a resize),
// and the caller looks again; `stopped`, a termination request or Esc.
enum class WaitResult { ready, nothing, stopped };

class Waits {
 public:
  // How long a destination may take nothing after an Esc met while a sheet
  // is written before the run ends at once.
  static constexpr int escGraceMs = host::EscGrace::escGraceMs;

  // Every wait of the program goes through one Waits, handed by reference to
  // whatever may wait, at its construction.
  Waits(SignalEvents& events, host::WaitPreparation& preparation) : events_(events), preparation_(preparation) {}
  Waits(const Waits&) = delete;
  Waits& operator=(const Waits&) = delete;

  // The terminal whose Esc ends a wait: the keyboard when standard input
  // is a terminal. Redirected input is not watched: its bytes are keys only
  // at the polls.
  void watchKeys(WatchedKeys* keys) { keys_ = keys; }
  SignalEvents& events() { return events_; }
  host::WaitPreparation& preparation() { return preparation_; }

  // A termination was requested, or Esc ended a wait.
  bool stopRequested() const { return events_.terminationRequested(); }

  enum class Purpose {
    ordinary,    // the world is brought up to date first
    presenting,  // the screen itself on its way to the terminal
    // The answer to a call on a share: the caller brings the screen up to
    // date once the call has taken a moment; nothing is prepared here.
    call,
  };

  // The wait gives an Esc its grace: a wait for the destination of a sheet
  // being written (its sheet is finished), and a call on a share (which
  // may answer in a moment) go on after an Esc while they make progress.
  bool givesGrace(short events, Purpose purpose) const {
    return purpose == Purpose::call || ((events & POLLOUT) != 0 && preparation_.writingSheet());
  }
  // For a wait that gives grace: the destination took bytes (or a call
  // answered) just now.
  void noteProgress();
  // For a wait that gives grace: true when the run is to end at once
  // (a termination request, a second Esc, or escGraceMs without progress
  // after the Esc); otherwise lowers `timeoutMs` to the time left of the
  // grace, if an Esc was met.
  bool graceEnds(int& timeoutMs);

  // Runs the preparers for a call on a share that is slow to answer
  // (WaitKind::unwatched).
  void beforeUnwatchedCall();

  // One sleep of at most `timeoutMs` (-1: no limit) until `fd` is ready for
  // `events` (POLLIN or POLLOUT). A descriptor ready at once is no wait:
  // nothing is prepared, and it is `ready` even after a termination request.
  WaitResult sleep(int fd, short events, int timeoutMs = -1, Purpose purpose = Purpose::ordinary);

  // Sleeps until `fd` is ready or the wait is stopped (never `nothing`).
  WaitResult untilReady(int fd, short events, Purpose purpose = Purpose::ordinary);

 private:
  // Esc among the keys held: the run is to end, as on a termination request.
  bool escEnds();
  // Ends the run at once, as a termination request does.
  bool endNow();

  SignalEvents& events_;
  host::WaitPreparation& preparation_;
  WatchedKeys* keys_ = nullptr;
  // An Esc met while a sheet was written, and how the wait went since.
  host::EscGrace grace_;
};

// The one write loop for a descriptor that may take nothing for long (a
// terminal, a pipe, a FIFO, a device): writes all of `bytes`, waiting
// through `waits` whenever the descriptor cannot take more. `written` tells
// how much was taken. Returns 0, the errno that stopped it, or EINTR when
// the wait was stopped (what was not written is dropped). Never blocks on a
// pipe or a terminal: it writes at most PIPE_BUF bytes (a terminal: 256) at
// a time, each once there is room.
int writeWhenReady(int fd, std::span<const std::uint8_t> bytes, std::size_t& written, Waits& waits,
                   Waits::Purpose purpose = Waits::Purpose::ordinary);
inline int writeWhenReady(int fd, std::string_view bytes, Waits& waits,
                          Waits::Purpose purpose = Waits::Purpose::ordinary) {
  std::size_t written = 0;
  return writeWhenReady(fd, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, written, waits,
                        purpose);
}

// Reads what is there, up to `size` bytes, from a descriptor that cannot
// seek (a FIFO, a terminal), waiting for it first. Returns the count (0 at
// the end), or -1 with errno set (EINTR when the wait was stopped).
ssize_t readWhenReady(int fd, void* buffer, std::size_t size, Waits& waits);

enum class ChildEnd { ended, stopped, lost };

// Waits for a child process to end and takes its status. `stopped`: the
// wait was stopped first, and the child is left as it is; `lost`: there is
// no such child.
ChildEnd waitForChild(pid_t child, int& status, Waits& waits);

}  // namespace kestrane::posix
