#include "posix/share_helper.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace kestrane::posix {

using namespace host;

namespace {

std::int64_t nowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

// Sends the call, with a descriptor to hand over if `fd` >= 0.
bool sendCall(int socket, const FileCall& call, int fd) {
  iovec part{const_cast<FileCall*>(&call), sizeof call};
  msghdr message{};
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  if (fd >= 0) {
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(header), &fd, sizeof fd);
  }
  ssize_t sent;
  do {
    sent = ::sendmsg(socket, &message, MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  return sent == static_cast<ssize_t>(sizeof call);
}

// Receives a call, and the descriptor handed over with it into `fd` (-1
// when none).
bool receiveCall(int socket, FileCall& call, int& fd) {
  fd = -1;
  iovec part{&call, sizeof call};
  msghdr message{};
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  ssize_t got;
  do {
    got = ::recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
  } while (got < 0 && errno == EINTR);
  for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr; header = CMSG_NXTHDR(&message, header)) {
    if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_RIGHTS) {
      std::memcpy(&fd, CMSG_DATA(header), sizeof fd);
    }
  }
  return got == static_cast<ssize_t>(sizeof call);
}

// The helper's life: every descriptor but its socket and `keep` closed,
// its standard streams on /dev/null (so no pipe or terminal waits for it),
// the signals at their defaults; then call after call until this process's
// end of the socket is gone.
[[noreturn]] void serve(int socket, int keep, std::uint8_t* shared, std::size_t pathRoom) {
  std::vector<int> open;
  if (DIR* fds = ::opendir("/proc/self/fd")) {
    while (const dirent* entry = ::readdir(fds)) {
      if (entry->d_name[0] >= '0' && entry->d_name[0] <= '9') open.push_back(std::atoi(entry->d_name));
    }
    ::closedir(fds);
  }
  for (int fd : open) {
    if (fd > 2 && fd != socket && fd != keep) ::close(fd);
  }
  const int null = ::open("/dev/null", O_RDWR);
  for (int fd = 0; fd <= 2; ++fd) {
    if (null >= 0 && null != fd) ::dup2(null, fd);
  }
  if (null > 2) ::close(null);
  // A process group of its own: the terminal's signals are this process's
  // to take, and a helper that ended under a call would answer it wrongly.
  ::setpgid(0, 0);
  for (int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGWINCH, SIGIO, SIGURG, SIGUSR1, SIGALRM}) {
    ::signal(signal, signal == SIGPIPE ? SIG_IGN : SIG_DFL);
  }
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);

  char* const path = reinterpret_cast<char*>(shared);
  std::uint8_t* const data = shared + pathRoom;
  for (;;) {
    FileCall call;
    int unused = -1;
    if (!receiveCall(socket, call, unused)) ::_exit(0);
    if (unused >= 0) ::close(unused);
    makeFileCall(call, path, data);
    // A descriptor of what is no ordinary file or directory goes over.
    int handOver = -1;
    if (call.op == FileCallOp::open && call.error == 0 && !S_ISREG(call.info.st_mode) && !S_ISDIR(call.info.st_mode)) {
      handOver = static_cast<int>(call.result);
    }
    const bool sent = sendCall(socket, call, handOver);
    if (handOver >= 0) ::close(handOver);
    if (!sent) ::_exit(0);
  }
}

}  // namespace

ShareHelper::~ShareHelper() {
  // The helper ends when it finds its socket closed; it is not waited for
  // (one left inside a call may never end).
  if (socket_ >= 0) ::close(socket_);
  if (pid_ > 0) {
    int status = 0;
    ::waitpid(pid_, &status, WNOHANG);
  }
  if (shared_ != nullptr) ::munmap(shared_, pathRoom + dataRoom);
}

bool ShareHelper::start() {
  void* shared = ::mmap(nullptr, pathRoom + dataRoom, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) return false;
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
    ::munmap(shared, pathRoom + dataRoom);
    return false;
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(ends[0]);
    serve(ends[1], keep_, static_cast<std::uint8_t*>(shared), pathRoom);
  }
  ::close(ends[1]);
  if (pid < 0) {
    ::close(ends[0]);
    ::munmap(shared, pathRoom + dataRoom);
    return false;
  }
  pid_ = pid;
  socket_ = ends[0];
  shared_ = static_cast<std::uint8_t*>(shared);
  return true;
}

bool ShareHelper::awaitAnswer() {
  const std::int64_t presentAt = nowMs() + callGraceMs;
  bool presented = false;
  for (;;) {
    int timeout = -1;
    if (!presented) {
      const std::int64_t left = presentAt - nowMs();
      if (left <= 0) {
        // The share is slow to answer: the operator sees the screen as drawn.
        waits_.beforeUnwatchedCall();
        presented = true;
        continue;
      }
      timeout = static_cast<int>(left);
    }
    switch (waits_.sleep(socket_, POLLIN, timeout, Waits::Purpose::call)) {
      case WaitResult::ready: return true;
      case WaitResult::stopped: return false;
      case WaitResult::nothing: break;
    }
  }
}

bool ShareHelper::make(FileCall& call, const std::string& path, std::span<const std::uint8_t> in,
                       std::span<std::uint8_t> out) {
  if (lost_) return false;
  // Without a helper (it could not be started, or it is gone) every call
  // fails as a share's failed call does.
  if (gone_ || (pid_ < 0 && !start())) {
    gone_ = true;
    call.error = EIO;
    return true;
  }
  if (path.size() >= pathRoom) {
    call.error = ENAMETOOLONG;
    return true;
  }
  std::memcpy(shared_, path.c_str(), path.size() + 1);
  if (!in.empty()) std::memcpy(shared_ + pathRoom, in.data(), std::min(in.size(), dataRoom));
  if (!sendCall(socket_, call, -1)) {
    gone_ = true;
    call.error = EIO;
    return true;
  }
  if (!awaitAnswer()) {
    lost_ = true;
    return false;
  }
  int handedOver = -1;
  if (!receiveCall(socket_, call, handedOver)) {
    gone_ = true;
    call.error = EIO;
    return true;
  }
  if (handedOver >= 0) call.result = handedOver;
  if (call.error == 0 && !out.empty() && call.result > 0) {
    std::memcpy(out.data(), shared_ + pathRoom,
                std::min({out.size(), dataRoom, static_cast<std::size_t>(call.result)}));
  }
  return true;
}

}  // namespace kestrane::posix
