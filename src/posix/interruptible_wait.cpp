#include "posix/interruptible_wait.h"

#include <limits.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace kestrane::host {

namespace {

bool stopRequested(const SignalEvents* stop) { return stop != nullptr && stop->terminationRequested(); }

// A descriptor on which one write may block until a reader takes bytes.
bool isPipe(int fd) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode));
}

}  // namespace

WaitResult waitReady(int fd, short events, const SignalEvents* stop) {
  for (;;) {
    const bool stopped = stopRequested(stop);
    pollfd fds[2] = {{fd, events, 0}, {stop != nullptr && !stopped ? stop->stopFd() : -1, POLLIN, 0}};
    const int ready = ::poll(fds, 2, stopped ? 0 : -1);
    if (ready < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return WaitResult::ready;  // the call that follows tells what is wrong
    }
    if (fds[0].revents != 0) return WaitResult::ready;
    if (stopped) return WaitResult::stopped;
    // Otherwise the termination has just come: look once more.
  }
}

int writeAllUnlessStopped(int fd, std::string_view bytes, const SignalEvents* stop) {
  const bool pipe = isPipe(fd);
  while (!bytes.empty()) {
    if (waitReady(fd, POLLOUT, stop) == WaitResult::stopped) return EINTR;
    std::size_t chunk = bytes.size();
    if (pipe && chunk > PIPE_BUF) chunk = PIPE_BUF;  // fits once the pipe has room, so never blocks
    const ssize_t done = ::write(fd, bytes.data(), chunk);
    if (done > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(done));
      continue;
    }
    if (done < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    return done < 0 ? errno : EIO;
  }
  return 0;
}

ssize_t readWhenReady(int fd, void* buffer, std::size_t size, const SignalEvents* stop) {
  for (;;) {
    if (waitReady(fd, POLLIN, stop) == WaitResult::stopped) {
      errno = EINTR;
      return -1;
    }
    const ssize_t got = ::read(fd, buffer, size);
    if (got >= 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) return got;
  }
}

ChildEnd waitForChild(pid_t child, int& status, const SignalEvents* stop) {
  status = 0;
  // A descriptor that becomes readable when the child ends, where the
  // kernel offers one; otherwise the wait looks again every 50 ms.
  int childFd = -1;
#ifdef SYS_pidfd_open
  if (stop != nullptr) childFd = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
#endif
  ChildEnd result = ChildEnd::lost;
  for (;;) {
    const pid_t done = ::waitpid(child, &status, stop != nullptr ? WNOHANG : 0);
    if (done == child) {
      result = ChildEnd::ended;
      break;
    }
    if (done < 0 && errno != EINTR) break;
    if (stop == nullptr) continue;
    if (stopRequested(stop)) {
      result = ChildEnd::stopped;
      break;
    }
    pollfd fds[2] = {{childFd, POLLIN, 0}, {stop->stopFd(), POLLIN, 0}};
    ::poll(fds, 2, childFd >= 0 ? -1 : 50);
  }
  if (childFd >= 0) ::close(childFd);
  return result;
}

}  // namespace kestrane::host
