/*
 * Runs the program under test either as a direct child with redirected streams or inside a private
 * tmux server, and lets a test wait for states of it. Both child runners build a ProgramImage
 * before the fork, wire the streams in the child and collect output until the pipes close, then
 * reap. The tmux side talks to the pane through shell commands and learns of the program's start
 * and end from small files that a wrapper script renames into place. The waits poll against a
 * deadline; those given a CallSite report through failWait, which throws, while the others return
 * false.
 */
#include "e2e/harness.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace kestrane::e2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// Records the failure of a wait at the line that called it, then ends the test.
[[noreturn]] void failWait(const std::string& message, CallSite where) {
  // ADD_FAILURE_AT records the failure without leaving the function, so the throw is what stops
  // the test.
  ADD_FAILURE_AT(where.file, where.line) << message;
  throw WaitTimedOut("a wait gave up (the failure above tells which); the test ends here");
}

// Polls `done` every 25 ms until it holds; false once waitLimit has passed.
template <typename Predicate>
bool waitUntil(Predicate done) {
  const auto deadline = Clock::now() + waitLimit;
  for (;;) {
    // The condition is tested before the clock, so it is tried at least once, and a slow check
    // that succeeds past the deadline still counts.
    if (done()) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(25ms);
  }
}

// The process sleeps in a system call (or has ended): it is not running,
// and not in an uninterruptible wait either.
bool sleeping(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if (!std::getline(in, stat)) return true;
  // The command name stands in parentheses and may hold spaces or parentheses itself, so the last
  // ')' is the one to find. In "42 (a b) S 1" it is at index 7 and the state at index 9.
  const std::size_t end = stat.rfind(')');
  if (end == std::string::npos || end + 2 >= stat.size()) return true;
  const char state = stat[end + 2];
  return state != 'R' && state != 'D';
}

// Bytes written into a pipe or a terminal that no one has read yet.
int unread(int fd) {
  int bytes = 0;
  // A closed descriptor or a failed ioctl counts as nothing unread.
  return fd >= 0 && ioctl(fd, FIONREAD, &bytes) == 0 ? bytes : 0;
}

}  // namespace

std::string programUnderTest() {
  const char* named = std::getenv("KESTRANE_E2E_PROGRAM");
  // A variable that is set but empty counts as unset.
  return named != nullptr && *named != '\0' ? named : KESTRANE_BINARY;
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // waitUntilBlocked and waitUntilEnded rely on this throw to notice that a process has left
  // /proc.
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool fileExists(const std::string& path) { return fs::exists(path); }

void makeDirectories(const std::string& path) { fs::create_directories(path); }

std::vector<std::pair<std::string, std::string>> snapshot(const std::string& directory) {
  std::vector<std::pair<std::string, std::string>> files;
  // A missing directory gives the same empty list as one without files.
  if (!fs::exists(directory)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(directory)) {
    if (!entry.is_regular_file()) continue;
    std::string bytes = readFile(entry.path().string());
    // FNV-1a over the bytes, with the length: enough to tell a change.
    std::uint64_t hash = 1469598103934665603ull;
    // The unsigned char keeps bytes from 0x80 up from being sign-extended into the high bits of
    // the hash. The product wraps modulo 2^64, which is well defined for an unsigned type.
    for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
    files.emplace_back(fs::relative(entry.path(), directory).string(),
                       std::to_string(bytes.size()) + ":" + std::to_string(hash));
  }
  // Directory iteration has no specified order; sorting makes two snapshots comparable with ==.
  std::sort(files.begin(), files.end());
  return files;
}

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif

// The program's path, arguments and environment, ready for execve.
class ProgramImage {
 public:
  explicit ProgramImage(const RunOptions& options)
      : binary_(options.program.empty() ? programUnderTest() : options.program), arguments_(options.arguments) {
    const char* path = std::getenv("PATH");
    environment_ = {"PATH=" + options.path.value_or(path ? path : "/usr/bin:/bin"), "LANG=C.UTF-8"};
    if (options.memoryLimit && sanitized) {
      // The limit is converted from bytes to whole MiB: 268435456 >> 20 is 256. Anything below 1
      // MiB shifts to 0 and is raised to 1.
      environment_.push_back("ASAN_OPTIONS=max_allocation_size_mb=" +
                             std::to_string(std::max<std::uint64_t>(1, *options.memoryLimit >> 20)));
    }
    for (const auto& extra : options.environment) environment_.push_back(extra);
    // envp_ points into the strings of environment_, so that vector must be complete here and stay
    // unchanged afterwards. A copied ProgramImage would still point into the strings of the first
    // one.
    for (auto& e : environment_) envp_.push_back(e.data());
    envp_.push_back(nullptr);
  }
  [[noreturn]] void exec() {
    std::vector<char*> argv{binary_.data()};
    for (auto& argument : arguments_) argv.push_back(argument.data());
    argv.push_back(nullptr);
    execve(binary_.c_str(), argv.data(), envp_.data());
    // Reached only when execve fails. _exit skips the exit handlers and the stdio buffers that the
    // forked child shares in copy with the test process.
    _exit(127);
  }
  // Applies the options that take effect in the child, then execs.
  [[noreturn]] void execWith(const RunOptions& options) {
    // The caller has already put its input on descriptor 0, so the close has to come after
    // standardStreams.
    if (options.closeStandardInput) close(0);
    if (options.memoryLimit && !sanitized) {
      // Soft and hard limit are set alike, so a program without privileges cannot raise it again.
      // The limit survives execve.
      rlimit limit{*options.memoryLimit, *options.memoryLimit};
      setrlimit(RLIMIT_AS, &limit);
    }
    if (options.unprivileged) {
      char setpriv[] = "/usr/bin/setpriv", uid[] = "--reuid=nobody", gid[] = "--regid=nogroup",
           groups[] = "--clear-groups";
      // setpriv switches user and group and then execs the binary in the same process, so the
      // child's pid, streams and limits carry over to the program.
      std::vector<char*> argv{setpriv, uid, gid, groups, binary_.data()};
      for (auto& argument : arguments_) argv.push_back(argument.data());
      argv.push_back(nullptr);
      execve(setpriv, argv.data(), envp_.data());
      _exit(127);
    }
    exec();
  }

 private:
  std::string binary_;
  std::vector<std::string> arguments_;
  std::vector<std::string> environment_;
  std::vector<char*> envp_;
};

}  // namespace

namespace {

// In the child before exec: the three standard streams from these
// descriptors. Every other descriptor of the harness is opened close-on-exec,
// so the program (and a spooler it starts) inherits nothing else; a
// descriptor that already stands in its place keeps its flag off.
void standardStreams(int input, int output, int errors) {
  const int from[3] = {input, output, errors};
  for (int target = 0; target < 3; ++target) {
    if (from[target] == target) {
      // dup2 of a descriptor onto itself does nothing and would leave close-on-exec set, so execve
      // would close the stream. In the other branch the duplicate starts with the flag clear.
      fcntl(target, F_SETFD, 0);
    } else {
      dup2(from[target], target);
    }
  }
}

}  // namespace

RunResult runRedirected(const RunOptions& options, CallSite where) {
  TempDir io;
  const std::string inputPath = io / "stdin";
  // With the input in a file, the parent has nothing to feed while it reads the two output pipes.
  writeFile(inputPath, options.input);

  ProgramImage image(options);

  // Output and errors come through pipes, which a file-size limit does not touch.
  int out[2], err[2];
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    // Status 126 marks a failed set-up in the child, as opposed to 127 for a failed exec.
    if (chdir(options.workingDirectory.c_str()) != 0) _exit(126);
    int in = open(inputPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) _exit(126);
    standardStreams(in, out[1], err[1]);
    if (options.fileSizeLimit) {
      rlimit limit{*options.fileSizeLimit, *options.fileSizeLimit};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    image.execWith(options);
  }
  // The parent's write ends must go, or the pipes would never report end of file and the loop
  // below would run into its deadline.
  close(out[1]);
  close(err[1]);
  RunResult result;
  // Both pipes are polled together: reading one to its end first could deadlock with a program
  // that has filled the other. The loop ends when both pipes close, not when the child exits, so a
  // descendant that still holds one keeps it going.
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.output, &result.errors};
  int open = 2;
  const auto deadline = Clock::now() + waitLimit;
  while (open > 0) {
    // The time left is recomputed each round, so steady output does not extend the deadline. Less
    // than a millisecond rounds down to 0 and counts as expired.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    const int ready = left.count() > 0 ? poll(fds, 2, static_cast<int>(left.count())) : 0;
    if (ready == 0) {
      // The child is killed and reaped before failWait throws, so a timeout leaves neither a
      // running child nor a zombie.
      kill(child, SIGKILL);
      for (auto& fd : fds)
        if (fd.fd >= 0) close(fd.fd);
      while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
      }
      failWait("the program did not end within " + std::to_string(waitLimit.count()) +
                   " s and was killed; its output was:\n" + result.output + "\nand its errors:\n" + result.errors,
               where);
    }
    // An interrupted poll ends up here and is retried with the time that remains.
    if (ready < 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(got));
      } else {
        close(fds[i].fd);
        // poll skips negative descriptors, so -1 retires this stream while the other is still
        // read.
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
  }
  // One of the two branches applies: after a signal exitStatus keeps its -1, after a normal exit
  // signal keeps its 0.
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

RunningProgram::RunningProgram(const RunOptions& options) {
  ProgramImage image(options);
  int in[2], out[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    if (chdir(options.workingDirectory.c_str()) != 0) _exit(126);
    // Standard error shares the output pipe, so both arrive interleaved in output and the errors
    // field of the result stays empty.
    standardStreams(in[0], out[1], out[1]);
    image.execWith(options);
  }
  close(in[0]);
  close(out[1]);
  input_ = in[1];
  output_ = out[0];
  send(options.input);
}

RunningProgram::~RunningProgram() {
  // After wait() the child is reaped and its pid may belong to another process, so it must not be
  // signalled.
  if (waited_) return;
  kill(pid_, SIGKILL);
  close(output_);
  closeInput();
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
}

void RunningProgram::send(const std::string& bytes) {
  if (input_ >= 0 && !bytes.empty() && write(input_, bytes.data(), bytes.size()) < 0)
    throw std::runtime_error("cannot send input");
}

void RunningProgram::signal(int number) { kill(pid_, number); }

void RunningProgram::waitForInputTaken(CallSite where) {
  // An empty pipe alone is not enough, since the program may still be working on the last byte; it
  // must sleep as well. A program that has ended counts as sleeping, so this wait can also succeed
  // after an exit.
  if (!waitUntil([&] { return unread(input_) == 0 && sleeping(pid_); }))
    failWait("the program did not take its input and wait for more within " + std::to_string(waitLimit.count()) +
                 " s; " + std::to_string(unread(input_)) + " bytes are unread",
             where);
}

void RunningProgram::closeInput() {
  if (input_ >= 0) close(input_);
  // The -1 makes a second call harmless and turns later calls of send() into no-ops.
  input_ = -1;
}

bool RunningProgram::waitForOutput(const std::string& text) {
  const auto deadline = Clock::now() + waitLimit;
  char buffer[4096];
  // The search covers everything read so far, so a text split across two reads is found, and one
  // read by an earlier call matches at once.
  while (output_text_.find(text) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd output{output_, POLLIN, 0};
    if (left.count() <= 0 || poll(&output, 1, static_cast<int>(left.count())) == 0) return false;
    const ssize_t got = read(output_, buffer, sizeof buffer);
    if (got == 0) return false;
    if (got > 0) output_text_.append(buffer, static_cast<std::size_t>(got));
  }
  return true;
}

bool waitUntilBlocked(pid_t pid) {
  const std::string proc = "/proc/" + std::to_string(pid);
  std::string last;
  int same = 0;
  for (int i = 0; i < 500; ++i) {  // gives up after some 10 seconds
    std::string stat, call;
    try {
      stat = readFile(proc + "/stat");
      call = readFile(proc + "/syscall");
    } catch (const std::exception&) {
      return false;  // the process is gone
    }
    // The state follows the command name in parentheses.
    const auto close = stat.rfind(')');
    const bool sleeping = close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'S';
    // A running process shows "running"; a sleeping one its call and arguments.
    if (sleeping && !call.empty() && std::isdigit(static_cast<unsigned char>(call[0]))) {
      // The first sight of a call sets the count to 0, and five equal readings after it bring it
      // to 5. The process has then shown the same call and arguments for about 100 ms.
      same = call == last ? same + 1 : 0;
      last = call;
      if (same >= 5) return true;
    } else {
      same = 0;
      last.clear();
    }
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

bool waitUntilEnded(pid_t pid) {
  const std::string stat = "/proc/" + std::to_string(pid) + "/stat";
  for (int i = 0; i < 500; ++i) {
    std::string text;
    try {
      text = readFile(stat);
    } catch (const std::exception&) {
      return true;  // already waited for
    }
    const auto close = text.rfind(')');
    // A zombie stays in state Z until its parent waits for it, so polling cannot miss the end.
    if (close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z') return true;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

RunResult RunningProgram::wait(CallSite where) {
  RunResult result;
  // Starts with what waitForOutput already took from the pipe, so the result holds the whole
  // output in order.
  result.output = std::move(output_text_);
  const auto deadline = Clock::now() + waitLimit;
  bool ended = true;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd output{output_, POLLIN, 0};
    if (left.count() <= 0 || poll(&output, 1, static_cast<int>(left.count())) == 0) {
      ended = false;
      break;
    }
    char buffer[4096];
    const ssize_t got = read(output_, buffer, sizeof buffer);
    if (got == 0) break;
    if (got > 0) result.output.append(buffer, static_cast<std::size_t>(got));
  }
  if (!ended) kill(pid_, SIGKILL);
  close(output_);
  closeInput();
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0) {
  }
  // Set before failWait can throw, so the destructor that runs during unwinding does not kill or
  // close a second time.
  waited_ = true;
  if (!ended)
    failWait("the program did not end within " + std::to_string(waitLimit.count()) +
                 " s and was killed; its output was:\n" + result.output,
             where);
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

namespace {

// Inside single quotes only the quote itself is special. Each one closes the string, adds an
// escaped quote and reopens it: it's becomes 'it'\''s'.
std::string shellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted.push_back(c);
  }
  return quoted + "'";
}

std::string capture(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) throw std::runtime_error("popen failed");
  char buffer[4096];
  std::size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
  // pclose waits for the command, so its effects are in place when capture returns. Its exit
  // status is dropped.
  pclose(pipe);
  return output;
}

}  // namespace

ProgramInTmux::ProgramInTmux(const std::string& workingDirectory, const std::vector<std::string>& environment,
                             const std::string& setUp) {
  // The server's socket lives in the session's own directory, so it goes
  // with it.
  socket_ = state_ / "tmux.socket";
  configFile_ = state_ / "tmux.conf";
  // A status line would take one of the 25 rows. With escape-time 0, tmux passes a lone Escape on
  // at once instead of waiting to see whether it begins a longer key sequence.
  writeFile(configFile_,
            "set -g status off\n"
            "set -g default-terminal xterm-256color\n"
            "set -g escape-time 0\n");
  const std::string state = shellQuote(state_.path());
  std::string run = "exec env LANG=C.UTF-8 LC_ALL=C.UTF-8";
  for (const auto& e : environment) run += " " + shellQuote(e);
  run += " " + shellQuote(programUnderTest());
  // The inner shell writes its own pid and then becomes the program through exec, so that pid is
  // the program's. Both pid and status are written under a .part name and renamed, so a reader
  // that sees the file sees all of it. The status is renamed last, which means stty.after is
  // complete by the time the status exists.
  const std::string script = "stty -g > " + state + "/stty.before; sh -c " +
                             shellQuote("echo $$ > " + state + "/pid.part; mv " + state + "/pid.part " + state +
                                        "/pid; " + setUp + (setUp.empty() ? "" : "; ") + run) +
                             "; echo $? > " + state + "/status.part; stty -g > " + state + "/stty.after; mv " + state +
                             "/status.part " + state + "/status; exec sleep 600";
  // The script is quoted once more here because the shell that runs tmux strips one layer before
  // the pane's shell reads it.
  tmux("new-session -d -x 80 -y 25 -c " + shellQuote(workingDirectory) + " " + shellQuote(script));
}

ProgramInTmux::~ProgramInTmux() {
  if (tty_ >= 0) close(tty_);
  try {
    // tmux() can throw when popen fails, and an exception leaving a destructor would terminate the
    // test process.
    tmux("kill-server");
  } catch (const std::exception&) {
    // Without a shell to run tmux the server was never started either.
  }
  std::error_code ignored;
  fs::remove(socket_, ignored);
}

std::string ProgramInTmux::tmux(const std::string& arguments) {
  // Error messages are discarded, so a failed tmux command shows up merely as empty output.
  return capture("tmux -u -S " + shellQuote(socket_) + " -f " + shellQuote(configFile_) + " " + arguments +
                 " 2>/dev/null");
}

// The keys are passed unquoted so that the shell splits several of them: "Escape Enter" sends two
// keys. sendText quotes its text and adds -l, so "Enter" there is five letters.
void ProgramInTmux::sendKeys(const std::string& keys) { tmux("send-keys -t 0 " + keys); }

void ProgramInTmux::sendText(const std::string& text) { tmux("send-keys -t 0 -l " + shellQuote(text)); }

void ProgramInTmux::recordOutput(const std::string& path) {
  // The path is quoted for the shell that runs cat, and the whole command again for the shell that
  // runs tmux.
  tmux("pipe-pane -O -t 0 " + shellQuote("cat >> " + shellQuote(path)));
}

// The pane's rows and then, on a line of its own after a marker, the cursor:
// both from one tmux command, so they belong to the same moment.
ProgramInTmux::Snapshot ProgramInTmux::snapshot() {
  static const std::string marker = "kestrane-e2e-cursor ";
  const std::string text =
      tmux("capture-pane -p -t 0 \\; display-message -p -t 0 '" + marker + "#{cursor_y} #{cursor_x}'");
  Snapshot seen;
  // Real positions count from 1, so (0, 0) means that no cursor line was received.
  seen.cursor = {0, 0};
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.starts_with(marker)) {
      int y = -1, x = -1;
      std::istringstream(line.substr(marker.size())) >> y >> x;
      // tmux counts from 0: a marker line ending in "23 0" becomes row 24, column 1.
      seen.cursor = {y + 1, x + 1};
      break;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    seen.rows.push_back(line);
  }
  // Exactly 25 rows are guaranteed even when tmux printed nothing, which waitForSheet needs for
  // its access to rows[22].
  seen.rows.resize(25);
  return seen;
}

std::vector<std::string> ProgramInTmux::screen() { return snapshot().rows; }

std::pair<int, int> ProgramInTmux::cursor() { return snapshot().cursor; }

bool ProgramInTmux::inputTaken() {
  if (!running()) return true;
  if (tty_ < 0) {
    std::string name = tmux("display-message -p -t 0 '#{pane_tty}'");
    while (!name.empty() && name.back() == '\n') name.pop_back();
    // Opened on the first call and kept for later ones. O_NOCTTY keeps the pane's terminal from
    // becoming the controlling terminal of the test process.
    tty_ = open(name.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  }
  if (unread(tty_) != 0) return false;
  // Until the pid file exists there is no process to examine, and an empty terminal queue
  // suffices.
  return !fileExists(state_ / "pid") || sleeping(static_cast<pid_t>(std::atoi(readFile(state_ / "pid").c_str())));
}

void ProgramInTmux::timedOut(const std::string& what, const Snapshot& seen, CallSite where) {
  std::string message = "gave up after " + std::to_string(waitLimit.count()) + " s waiting " + what +
                        "; the screen showed, with the cursor at row " + std::to_string(seen.cursor.first) +
                        ", column " + std::to_string(seen.cursor.second) + ":\n";
  for (std::size_t r = 0; r < seen.rows.size(); ++r) {
    const std::string number = std::to_string(r + 1);
    // Row numbers are padded to two places, " 7|" and "12|". The min keeps the unsigned
    // subtraction from wrapping.
    message += std::string(2 - std::min<std::size_t>(2, number.size()), ' ') + number + "|" + seen.rows[r] + "\n";
  }
  failWait(message, where);
}

std::vector<std::string> ProgramInTmux::waitFor(
    const std::function<bool(const std::vector<std::string>&, std::pair<int, int>)>& done, const std::string& what,
    CallSite where) {
  Snapshot seen;
  if (!waitUntil([&] {
        // Kept outside the lambda so that the rows returned, or shown in the failure, are the very
        // ones that `done` judged.
        seen = snapshot();
        return done(seen.rows, seen.cursor);
      }))
    timedOut(what, seen, where);
  return seen.rows;
}

std::vector<std::string> ProgramInTmux::waitForText(const std::string& text, CallSite where) {
  // Rows are joined with newlines, so a text that wraps onto the next row does not match unless it
  // contains the break.
  return waitFor([&](const auto& rows, auto) { return screenText(rows).find(text) != std::string::npos; },
                 "for \"" + text + "\"", where);
}

std::vector<std::string> ProgramInTmux::waitForSheet(const std::string& text, CallSite where) {
  return waitFor(
      [&](const auto& rows, auto cursor) {
        // Index 22 is row 23, where the bottom border must be both indented by four blanks and
        // closed at its right end.
        return screenText(rows).find(text) != std::string::npos && rows[22].starts_with("    └") &&
               rows[22].ends_with("┘") && cursor == std::make_pair(24, 1);
      },
      "for a whole sheet holding \"" + text + "\" (its bottom border on row 23, the cursor at row 24, column 1)",
      where);
}

std::vector<std::string> ProgramInTmux::waitForCursor(int row, int column, CallSite where) {
  const auto wanted = std::make_pair(row, column);
  return waitForQuietWith(
      [&](const Snapshot& seen) { return seen.cursor == wanted; },
      "for the cursor at row " + std::to_string(row) + ", column " + std::to_string(column) + " on a quiet terminal",
      where);
}

std::vector<std::string> ProgramInTmux::waitForQuiet(CallSite where) {
  return waitForQuietWith([](const Snapshot&) { return true; },
                          "for the terminal to be quiet (every key read, the screen and the cursor still)", where);
}

std::vector<std::string> ProgramInTmux::waitForQuietWith(const std::function<bool(const Snapshot&)>& done,
                                                         const std::string& what, CallSite where) {
  Snapshot last = snapshot();
  auto since = Clock::now();
  if (!waitUntil([&] {
        Snapshot now = snapshot();
        if (now != last) {
          last = std::move(now);
          since = Clock::now();
          return false;
        }
        // Any change restarts the 250 ms, so a change at 100 ms allows success at 350 ms at the
        // earliest. inputTaken comes last because it may run tmux and read files, which is skipped
        // while the cheaper tests fail.
        return Clock::now() - since >= 250ms && done(last) && inputTaken();
      }))
    timedOut(what, last, where);
  return last.rows;
}

// This is also true before the program has started, since it tests only that no status was written
// yet.
bool ProgramInTmux::running() { return !fileExists(state_ / "status"); }

std::optional<int> ProgramInTmux::waitForExit(CallSite where) {
  if (!waitUntil([&] { return !running(); })) timedOut("for the program to end", snapshot(), where);
  // For a program killed by a signal the shell reports 128 plus its number, so SIGKILL gives 137.
  return std::atoi(readFile(state_ / "status").c_str());
}

pid_t ProgramInTmux::programPid(CallSite where) {
  if (!waitUntil([&] { return fileExists(state_ / "pid"); })) timedOut("for the program to start", snapshot(), where);
  // The pid is recorded before the set-up command runs, so for a moment it may still denote the
  // shell that is about to become the program.
  return static_cast<pid_t>(std::atoi(readFile(state_ / "pid").c_str()));
}

bool ProgramInTmux::terminalRestored(CallSite where) {
  // The wait must come first: stty.after is complete only once the status file exists.
  waitForExit(where);
  return readFile(state_ / "stty.before") == readFile(state_ / "stty.after");
}

std::string screenText(const std::vector<std::string>& rows) {
  std::string text;
  for (const auto& row : rows) text += row + "\n";
  return text;
}

}  // namespace kestrane::e2e
