#include "posix/redirected_keyboard.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace kestrane::posix {

using namespace host;

RedirectedKeyboard::~RedirectedKeyboard() {
  struct stat info {};
  // With 10 bytes read and 4 taken, a regular file goes back 6.
  if (next_ < filled_ && ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode)) {
    ::lseek(fd_, -static_cast<off_t>(filled_ - next_), SEEK_CUR);
  }
}

std::optional<std::string> RedirectedKeyboard::pollKey() {
  for (;;) {
    if (ended_ || events_.terminationRequested()) return std::nullopt;
    if (next_ < filled_) return std::string(1, static_cast<char>(buffer_[next_++]));
    switch (waits_.sleep(fd_, POLLIN)) {
      case WaitResult::ready: break;
      case WaitResult::stopped: return std::nullopt;
      case WaitResult::nothing: continue;
    }
    const ssize_t got = ::read(fd_, buffer_, sizeof buffer_);
    if (got > 0) {
      next_ = 0;
      filled_ = static_cast<std::size_t>(got);
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
      ended_ = true;
    }
  }
}

}  // namespace kestrane::posix
