/*
 * Carries signals out of their handlers by flags and two non-blocking pipes: one is emptied at
 * each wake-up, the other gets a byte per termination and is not read here.
 */
#include "posix/signal_events.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace kestrane::posix {

SignalEvents::SignalEvents() {
  if (pipe2(pipe_, O_NONBLOCK | O_CLOEXEC) != 0) pipe_[0] = pipe_[1] = -1;
  if (pipe2(stopPipe_, O_NONBLOCK | O_CLOEXEC) != 0) stopPipe_[0] = stopPipe_[1] = -1;
}

SignalEvents::~SignalEvents() {
  if (pipe_[0] >= 0) ::close(pipe_[0]);
  if (pipe_[1] >= 0) ::close(pipe_[1]);
  if (stopPipe_[0] >= 0) ::close(stopPipe_[0]);
  if (stopPipe_[1] >= 0) ::close(stopPipe_[1]);
}

void SignalEvents::serviceWakeups() {
  char sink[64];
  // Emptied before the flag is looked at, so a resize that comes later leaves its byte for the
  // next poll. Non-blocking reads end the loop once the pipe is empty.
  if (pipe_[0] >= 0) {
    while (::read(pipe_[0], sink, sizeof sink) > 0) {
    }
  }
  if (resized_ != 0 && resizeHandler_) resizeHandler_();
}

void SignalEvents::wake() noexcept {
  if (pipe_[1] < 0) return;
  // A handler may interrupt code that is about to look at errno.
  const int saved = errno;
  const char byte = 1;
  // A full pipe already holds a wake-up; nothing is lost when this write fails.
  [[maybe_unused]] const ssize_t n = ::write(pipe_[1], &byte, 1);
  errno = saved;
}

void SignalEvents::noteTermination() noexcept {
  // The flag goes first, so whoever the byte wakes finds it set.
  terminated_ = 1;
  if (stopPipe_[1] >= 0) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(stopPipe_[1], &byte, 1);
    errno = saved;
  }
  wake();
}

void SignalEvents::noteResize() noexcept {
  resized_ = 1;
  wake();
}

}  // namespace kestrane::posix
