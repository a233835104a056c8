/*
 * Forks and execs the program under test in a process group of its own, with one pipe feeding its
 * standard input and another collecting standard output and standard error together. The
 * constructor leaves the parent holding the write end of the first pipe and the read end of the
 * second. wait() reads the output to its end before it reaps the child, and waited_ tells the
 * destructor whether that still has to happen.
 */
#include "e2e/foreground_job.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <vector>

namespace kestrane::e2e {

using namespace std::chrono_literals;

ForegroundJob::ForegroundJob(const RunOptions& options) {
  const char* path = std::getenv("PATH");
  std::vector<std::string> environment = {"PATH=" + options.path.value_or(path ? path : "/usr/bin:/bin"),
                                          "LANG=C.UTF-8"};
  for (const auto& extra : options.environment) environment.push_back(extra);
  // envp holds pointers into the strings of environment, so it is filled after the last push_back
  // there; a later growth could move them.
  std::vector<char*> envp;
  envp.reserve(environment.size() + 1);
  for (auto& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string binary = programUnderTest();
  char* argv[] = {binary.data(), nullptr};

  int in[2], out[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    setpgid(0, 0);
    if (chdir(options.workingDirectory.c_str()) != 0) _exit(126);
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(out[1], 2);
    execve(binary.c_str(), argv, envp.data());
    _exit(127);
  }
  // Set from both sides, so the group exists before the constructor returns.
  setpgid(pid_, pid_);
  close(in[0]);
  // The parent must drop its copy of the output's write end, or the read in wait() would never see
  // end of file.
  close(out[1]);
  input_ = in[1];
  output_ = out[0];
}

ForegroundJob::~ForegroundJob() {
  if (!waited_) {
    // Killing the group first lets the read in wait() reach the end of the output.
    kill(-pid_, SIGKILL);
    wait();
  }
}

void ForegroundJob::send(const std::string& bytes) {
  if (input_ >= 0 && !bytes.empty() && write(input_, bytes.data(), bytes.size()) < 0)
    throw std::runtime_error("cannot send input");
}

bool ForegroundJob::waitUntilInputTaken(std::chrono::seconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int unread = 0;
    if (ioctl(input_, FIONREAD, &unread) != 0) return false;
    if (unread == 0) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
}

void ForegroundJob::signalGroup(int signal) { kill(-pid_, signal); }

RunResult ForegroundJob::wait() {
  RunResult result;
  char buffer[4096];
  ssize_t got;
  while ((got = read(output_, buffer, sizeof buffer)) != 0) {
    if (got > 0) result.output.append(buffer, static_cast<std::size_t>(got));
    else if (errno != EINTR) break;
  }
  close(output_);
  if (input_ >= 0) close(input_);
  input_ = -1;
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  waited_ = true;
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

}  // namespace kestrane::e2e
