#pragma once
// What the signal handlers tell the rest of the program: a termination was
// asked for, or the terminal changed size. A handler sets a flag and writes a
// byte to a pipe, so a keyboard sleeping in poll(2) on that pipe wakes up.

#include <csignal>
#include <functional>

namespace kestrane::posix {

class SignalEvents {
 public:
  SignalEvents();  // opens the wake-up pipe (non-blocking, close-on-exec)
  ~SignalEvents();
  SignalEvents(const SignalEvents&) = delete;
  SignalEvents& operator=(const SignalEvents&) = delete;

  // The pipe's reading end, to watch with poll(2); -1 if the pipe could not be made.
  int wakeFd() const { return pipe_[0]; }
  // Readable from the first termination request on, and never emptied: a
  // wait that watches it cannot miss a termination that came just before
  // it began. -1 if the pipe could not be made.
  int stopFd() const { return stopPipe_[0]; }

  bool terminationRequested() const { return terminated_ != 0; }
  bool resizePending() const { return resized_ != 0; }
  // True once for every run of resizes since the last call. Asked at every
  // present, so it is inline.
  bool takeResize() {
    if (resized_ == 0) return false;
    resized_ = 0;
    return true;
  }

  // Called when a terminal resize is seen while a keyboard sleeps, so the
  // screen can be drawn anew before the next key comes.
  void setResizeHandler(std::function<void()> handler) { resizeHandler_ = std::move(handler); }

  // Empties the pipe after a wake-up and runs the resize handler if a resize
  // is pending. Keyboards call it when wakeFd() is readable.
  void serviceWakeups();

  // The terminal announces its input by a signal (set once that is arranged):
  // a key poll then needs to look at the terminal only after an announcement.
  bool inputAnnounced() const { return inputAnnounced_ != 0; }
  void setInputAnnounced(bool on) { inputAnnounced_ = on ? 1 : 0; }
  // True when input was announced since the last call (or announcements are
  // off): the terminal is worth a look.
  bool takeInputAnnouncement() {
    if (inputAnnounced_ == 0) return true;
    if (inputPending_ == 0) return false;
    inputPending_ = 0;
    return true;
  }

  // What takeInputAnnouncement would answer, leaving the announcement there.
  bool inputMayHaveCome() const { return inputAnnounced_ == 0 || inputPending_ != 0; }

  // For signal handlers (async-signal-safe), and for tests.
  void noteTermination() noexcept;
  void noteResize() noexcept;
  void noteInput() noexcept { inputPending_ = 1; }

 private:
  void wake() noexcept;

  int pipe_[2] = {-1, -1};
  int stopPipe_[2] = {-1, -1};
  volatile std::sig_atomic_t terminated_ = 0;
  volatile std::sig_atomic_t resized_ = 0;
  volatile std::sig_atomic_t inputAnnounced_ = 0;
  // Keys typed before announcements began are worth a look too.
  volatile std::sig_atomic_t inputPending_ = 1;
  std::function<void()> resizeHandler_;
};

}  // namespace kestrane::posix
