#include "posix/redirected_keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace kestrane::host {

std::optional<std::string> RedirectedKeyboard::pollKey() {
  for (;;) {
    if (ended_ || events_.terminationRequested()) return std::nullopt;
    if (next_ < filled_) return std::string(1, static_cast<char>(buffer_[next_++]));
    pollfd fds[2] = {{fd_, POLLIN, 0}, {events_.wakeFd(), POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno != EINTR && errno != EAGAIN) ended_ = true;
      continue;
    }
    if (fds[1].revents != 0) events_.serviceWakeups();
    if (fds[0].revents == 0) continue;
    const ssize_t got = ::read(fd_, buffer_, sizeof buffer_);
    if (got > 0) {
      next_ = 0;
      filled_ = static_cast<std::size_t>(got);
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
      ended_ = true;
    }
  }
}

}  // namespace kestrane::host
