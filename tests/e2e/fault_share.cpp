/*
 * Forks a daemon that mounts a file share over a private backing directory, and steers it
 * afterwards through a control file. The constructor returns once the mount shows in the kernel's
 * mount table, so callers can use the share at once. From then on the object owns both the mount
 * and the child process, and the destructor gives up the mount before it ends and reaps the child.
 */
#include "e2e/fault_share.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace kestrane::e2e {

namespace {

// The mount point is in the mount table.
bool mounted(const std::string& mountPoint) {
  std::ifstream table("/proc/self/mountinfo");
  std::string line;
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string id, parent, device, root, point;
    // The mount point is the fifth field of a mountinfo line; the four before it are read only to
    // get past them.
    if (fields >> id >> parent >> device >> root >> point && point == mountPoint) return true;
  }
  return false;
}

// Runs a command with its output to /dev/null; its exit status.
int run(const std::vector<std::string>& command) {
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
    }
    std::vector<char*> argv;
    argv.reserve(command.size() + 1);
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child that a signal ended gives -1 and a failed exec gives 127, so callers need only compare
  // with 0.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

FaultShare::FaultShare()
    : backing_(root_ / "backing"), mountPoint_(root_ / "share"), control_(root_ / "control"), log_(root_ / "log") {
  makeDirectories(backing_);
  makeDirectories(mountPoint_);
  // The control file exists, empty, before the daemon starts, so the share begins with no faults
  // set.
  writeFile(control_, "");
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    const int log = open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (log >= 0) {
      dup2(log, STDOUT_FILENO);
      dup2(log, STDERR_FILENO);
    }
    const int null = open("/dev/null", O_RDONLY);
    if (null >= 0) dup2(null, STDIN_FILENO);
    execl(KESTRANE_FAULT_SHARE, KESTRANE_FAULT_SHARE, backing_.c_str(), mountPoint_.c_str(), control_.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!mounted(mountPoint_)) {
    int status = 0;
    // WNOHANG lets a daemon that ends early be noticed at the next look instead of after the full
    // ten seconds. The destructor does not run when a constructor throws, so the child has to be
    // dealt with here.
    if (waitpid(pid_, &status, WNOHANG) == pid_ || std::chrono::steady_clock::now() > deadline) {
      if (pid_ > 0) kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      pid_ = -1;
      throw std::runtime_error("the fault share could not be mounted at " + mountPoint_ + ": " + readFile(log_));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

bool FaultShare::holding() const { return fileExists(control_ + ".held"); }

bool FaultShare::unmount() {
  const auto deadline = std::chrono::steady_clock::now() + waitLimit;
  while (run({"fusermount3", "-u", mountPoint_}) != 0) {
    // The deadline is checked only after a failed try, so at least one unmount is attempted.
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Keeps the destructor from unmounting again; the daemon is still reaped there.
  unmounted_ = true;
  return true;
}

FaultShare::~FaultShare() {
  if (pid_ < 0) return;
  // Unmounting ends the daemon's loop; a share still in use is detached.
  if (!unmounted_ && run({"fusermount3", "-u", mountPoint_}) != 0) run({"fusermount3", "-u", "-z", mountPoint_});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  int status = 0;
  kill(pid_, SIGTERM);
  // Zero means the child is still running; the call that returns its pid has also reaped it.
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void FaultShare::setFaults(const std::vector<std::string>& faults) {
  // Written whole, then put in place in one step, so the share never reads
  // half a control file.
  std::string text;
  // The list replaces all earlier faults, and an empty one clears them.
  for (const std::string& fault : faults) text += fault + "\n";
  const std::string next = control_ + ".next";
  writeFile(next, text);
  if (std::rename(next.c_str(), control_.c_str()) != 0) throw std::runtime_error("cannot set the share's faults");
}

}  // namespace kestrane::e2e
