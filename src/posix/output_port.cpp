/*
 * Pushes a display's bytes into a descriptor, through the stoppable wait when a Waits was given
 * and through the plain blocking loop otherwise.
 */
#include "posix/output_port.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "posix/interruptible_wait.h"

namespace kestrane::host {

int writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t done = ::write(fd, bytes.data(), bytes.size());
    if (done > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(done));
      continue;
    }
    if (done < 0 && errno == EINTR) continue;
    if (done < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd out{fd, POLLOUT, 0};
      ::poll(&out, 1, -1);
      continue;
    }
    // A write that takes nothing sets no errno, so EIO stands in; going round again could spin for
    // ever.
    return done < 0 ? errno : EIO;
  }
  return 0;
}

void FdOutputPort::send(std::string_view bytes) {
  if (waits_ != nullptr) {
    writeAllUnlessStopped(fd_, bytes, waits_, Waits::Purpose::presenting);
  } else {
    writeAll(fd_, bytes);
  }
}

}  // namespace kestrane::host
