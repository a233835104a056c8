#include "posix/interruptible_wait.h"

#include <limits.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace kestrane::posix {

using namespace host;

namespace {

// The most one write takes on a descriptor where it may block until a
// reader takes bytes, so that a write made once the wait saw room never
// blocks: a pipe takes PIPE_BUF bytes once it has room; a terminal that
// says it has room holds fewer than 256 bytes not yet sent, and takes 256
// more. 0: no limit.
std::size_t writeLimit(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return 0;
  if (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)) return PIPE_BUF;
  if (S_ISCHR(info.st_mode)) return 256;
  return 0;
}

// The descriptor is ready now (or cannot be polled: the call that follows
// tells what is wrong).
std::int64_t nowNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

bool readyAtOnce(int fd, short events) {
  if (fd < 0) return false;
  pollfd look{fd, events, 0};
  for (;;) {
    const int ready = ::poll(&look, 1, 0);
    if (ready >= 0) return ready > 0;
    if (errno != EINTR && errno != EAGAIN) return true;
  }
}

}  // namespace

void Waits::beforeUnwatchedCall() { preparation_.prepare(WaitKind::unwatched); }

bool Waits::escEnds() {
  if (keys_ == nullptr || keys_->escKeysHeld() == 0) return false;
  return endNow();
}

bool Waits::endNow() {
  // The run ends as on a termination request, and every later wait only
  // looks, as after one.
  events_.noteTermination();
  return true;
}

void Waits::noteProgress() { grace_.noteProgress(nowNs()); }

bool Waits::graceEnds(int& timeoutMs) {
  if (stopRequested()) return true;
  if (keys_ == nullptr) return false;
  return grace_.ends(*keys_, nowNs(), timeoutMs) && endNow();
}

WaitResult Waits::sleep(int fd, short events, int timeoutMs, Purpose purpose) {
  const bool grace = givesGrace(events, purpose);
  if (readyAtOnce(fd, events)) {
    if (grace) noteProgress();
    return WaitResult::ready;
  }
  int timeout = timeoutMs;
  // The keyboard's own sleep (for the rest of a sequence, or the next key)
  // is where its Esc becomes a key: an Esc ends the other waits only.
  const bool ownKeys = keys_ != nullptr && keys_->fd() == fd;
  auto stopped = [&](int& left) { return grace ? graceEnds(left) : stopRequested() || (!ownKeys && escEnds()); };
  if (stopped(timeout)) return WaitResult::stopped;
  if (timeoutMs == 0) return WaitResult::nothing;

  // A sleep met while the world is brought up to date, or while the screen
  // goes out, is part of that: it prepares nothing and leaves resizes (which
  // draw the screen anew) to the wait around it.
  const bool nested = purpose == Purpose::presenting || preparation_.preparing();
  if (!nested && purpose != Purpose::call) {
    preparation_.prepare(WaitKind::watched);
    // Preparing may have made the descriptor ready, or met an Esc.
    if (readyAtOnce(fd, events)) {
      if (grace) noteProgress();
      return WaitResult::ready;
    }
    if (stopRequested()) return WaitResult::stopped;
  }

  pollfd fds[4];
  int count = 0;
  const int own = fd >= 0 ? count++ : -1;
  if (own >= 0) fds[own] = {fd, events, 0};
  const int stop = count++;
  fds[stop] = {events_.stopFd(), POLLIN, 0};
  const int wake = nested ? -1 : count++;
  if (wake >= 0) fds[wake] = {events_.wakeFd(), POLLIN, 0};
  const bool watchKeys = keys_ != nullptr && keys_->fd() != fd && keys_->fd() >= 0;
  const int terminal = watchKeys ? count++ : -1;
  if (terminal >= 0) fds[terminal] = {keys_->fd(), POLLIN, 0};

  if (watchKeys) {
    const int gap = keys_->gapLeftMs();
    if (gap >= 0 && (timeout < 0 || gap < timeout)) timeout = gap;
  }
  const int ready = ::poll(fds, static_cast<nfds_t>(count), timeout);
  if (ready < 0) {
    if (errno == EINTR || errno == EAGAIN) return stopRequested() ? WaitResult::stopped : WaitResult::nothing;
    return WaitResult::ready;  // the call that follows tells what is wrong
  }
  if (wake >= 0 && fds[wake].revents != 0) events_.serviceWakeups();
  if (terminal >= 0 && fds[terminal].revents != 0) keys_->takeTyped();
  if (own >= 0 && fds[own].revents != 0) {
    if (grace) noteProgress();
    return WaitResult::ready;
  }
  int unused = -1;
  if (stopped(unused)) return WaitResult::stopped;
  return WaitResult::nothing;
}

WaitResult Waits::untilReady(int fd, short events, Purpose purpose) {
  for (;;) {
    const WaitResult result = sleep(fd, events, -1, purpose);
    if (result != WaitResult::nothing) return result;
  }
}

int writeWhenReady(int fd, std::span<const std::uint8_t> bytes, std::size_t& written, Waits& waits,
                   Waits::Purpose purpose) {
  written = 0;
  const std::size_t limit = writeLimit(fd);
  while (written < bytes.size()) {
    if (waits.untilReady(fd, POLLOUT, purpose) == WaitResult::stopped) return EINTR;
    std::size_t chunk = bytes.size() - written;
    if (limit != 0 && chunk > limit) chunk = limit;  // fits once there is room, so never blocks
    const ssize_t done = ::write(fd, bytes.data() + written, chunk);
    if (done > 0) {
      written += static_cast<std::size_t>(done);
      continue;
    }
    // Another writer may have taken the room the wait saw: wait again.
    if (done < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    return done < 0 ? errno : EIO;
  }
  return 0;
}

ssize_t readWhenReady(int fd, void* buffer, std::size_t size, Waits& waits) {
  for (;;) {
    if (waits.untilReady(fd, POLLIN) == WaitResult::stopped) {
      errno = EINTR;
      return -1;
    }
    const ssize_t got = ::read(fd, buffer, size);
    if (got >= 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) return got;
  }
}

ChildEnd waitForChild(pid_t child, int& status, Waits& waits) {
  status = 0;
  // A descriptor that becomes readable when the child ends, where the
  // kernel offers one; otherwise the wait looks again every 50 ms.
  int childFd = -1;
#ifdef SYS_pidfd_open
  childFd = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
#endif
  struct CloseChildFd {
    int& fd;
    ~CloseChildFd() {
      if (fd >= 0) ::close(fd);
    }
  } closeChildFd{childFd};
  for (;;) {
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) return ChildEnd::ended;
    if (done < 0 && errno != EINTR) return ChildEnd::lost;
    if (waits.stopRequested()) return ChildEnd::stopped;
    // Without a descriptor for the child, a sleep of 50 ms stands in.
    if (waits.sleep(childFd, POLLIN, childFd >= 0 ? -1 : 50) == WaitResult::stopped) {
      // The child may have ended just now: look once more.
      if (::waitpid(child, &status, WNOHANG) == child) return ChildEnd::ended;
      return ChildEnd::stopped;
    }
  }
}

}  // namespace kestrane::posix
