#include "posix/lp_printer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "posix/interruptible_wait.h"
#include "posix/output_port.h"

extern char** environ;

namespace kestrane::posix {

using namespace host;

std::optional<std::string> findOnPath(const std::string& name, const std::string& searchPath) {
  std::string::size_type start = 0;
  for (;;) {
    auto end = searchPath.find(':', start);
    if (end == std::string::npos) end = searchPath.size();
    std::string dir = searchPath.substr(start, end - start);
    if (dir.empty()) dir = ".";
    const std::string candidate = dir + "/" + name;
    struct stat info {};
    if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    if (end == searchPath.size()) return std::nullopt;
    start = end + 1;
  }
}

LpPrinter::~LpPrinter() {
  if (child_ > 0) endJob();
}

PrinterFault LpPrinter::open() {
  std::string path;
  if (searchPath_) {
    path = *searchPath_;
  } else if (const char* variable = std::getenv("PATH")) {
    path = variable;
  } else {
    path = "/usr/bin:/bin";
  }
  const auto found = findOnPath("lp", path);
  if (!found) return PrinterFault::notReady;
  spooler_ = *found;
  return PrinterFault::none;
}

PrinterFault LpPrinter::startJob() {
  if (spooler_.empty()) return PrinterFault::notReady;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return PrinterFault::notReady;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

  // The spooler starts with every signal at its default and none blocked,
  // whatever this program ignores or catches.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults, none;
  sigfillset(&defaults);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &none);
  // It runs in a session of its own, away from this program's terminal: a
  // hangup or a signal sent to the terminal's processes does not reach it,
  // so it takes the job whole while this program ends its run, and it can
  // never stop to ask something on the terminal.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSID);

  char lp[] = "lp", s[] = "-s", o[] = "-o", raw[] = "raw";
  char* argv[] = {lp, s, o, raw, nullptr};
  pid_t child = -1;
  const int result = ::posix_spawnp(&child, spooler_.c_str(), &actions, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[0]);
  if (result != 0) {
    ::close(fds[1]);
    return PrinterFault::notReady;
  }
  // The job's end of the pipe does not block: a write the wait found room
  // for takes what fits, so Esc and the grace after it are always seen.
  ::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK);
  child_ = child;
  pipe_ = fds[1];
  broken_ = false;
  return PrinterFault::none;
}

PrinterFault LpPrinter::sendHeld() {
  if (held_.empty() || broken_) {
    held_.clear();
    if (!broken_) return PrinterFault::none;
    return stopped_ ? PrinterFault::stopped : PrinterFault::other;
  }
  const int error =
      writeWhenReady(pipe_, std::string_view(reinterpret_cast<const char*>(held_.data()), held_.size()), waits_);
  held_.clear();
  if (error == EINTR) {
    stopped_ = broken_ = true;  // told to stop while the spooler took nothing
    return PrinterFault::stopped;
  }
  if (error != 0) {
    broken_ = true;  // the spooler is gone (EPIPE) or the pipe failed
    return PrinterFault::other;
  }
  return PrinterFault::none;
}

PrinterFault LpPrinter::write(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return PrinterFault::none;
  if (child_ < 0) {
    if (const PrinterFault fault = startJob(); fault != PrinterFault::none) return fault;
  }
  if (broken_) return stopped_ ? PrinterFault::stopped : PrinterFault::other;
  while (!bytes.empty()) {
    const std::size_t room = holdLimit - held_.size();
    const std::size_t take = bytes.size() < room ? bytes.size() : room;
    held_.insert(held_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(take));
    bytes = bytes.subspan(take);
    if (held_.size() == holdLimit) {
      if (const PrinterFault fault = sendHeld(); fault != PrinterFault::none) return fault;
    }
  }
  return PrinterFault::none;
}

PrinterFault LpPrinter::flush() {
  if (child_ < 0) return PrinterFault::none;
  return sendHeld();
}

bool LpPrinter::endJob() {
  if (pipe_ >= 0) ::close(pipe_);
  pipe_ = -1;
  int status = 0;
  // A termination request or Esc ends the wait: the job is abandoned to the
  // spooler.
  const ChildEnd end = waitForChild(child_, status, waits_);
  if (end == ChildEnd::stopped) stopped_ = true;
  child_ = -1;
  held_.clear();
  return end == ChildEnd::ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

PrinterFault LpPrinter::close() {
  if (child_ < 0) return PrinterFault::none;  // nothing was written: no job
  const PrinterFault sent = sendHeld();
  const bool taken = endJob();
  if (stopped_) return PrinterFault::stopped;
  if (sent != PrinterFault::none) return sent;
  return taken ? PrinterFault::none : PrinterFault::other;
}

}  // namespace kestrane::posix
