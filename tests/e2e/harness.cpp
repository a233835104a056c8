#include "e2e/harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace kestrane::e2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "kestrane-e2e-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool fileExists(const std::string& path) { return fs::exists(path); }

void makeDirectories(const std::string& path) { fs::create_directories(path); }

std::vector<std::pair<std::string, std::string>> snapshot(const std::string& directory) {
  std::vector<std::pair<std::string, std::string>> files;
  if (!fs::exists(directory)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(directory)) {
    if (!entry.is_regular_file()) continue;
    std::string bytes = readFile(entry.path().string());
    // FNV-1a over the bytes, with the length: enough to tell a change.
    std::uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
    files.emplace_back(fs::relative(entry.path(), directory).string(),
                       std::to_string(bytes.size()) + ":" + std::to_string(hash));
  }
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
  explicit ProgramImage(const RunOptions& options) : binary_(KESTRANE_BINARY) {
    const char* path = std::getenv("PATH");
    environment_ = {"PATH=" + options.path.value_or(path ? path : "/usr/bin:/bin"), "LANG=C.UTF-8"};
    if (options.memoryLimit && sanitized) {
      environment_.push_back("ASAN_OPTIONS=max_allocation_size_mb=" +
                             std::to_string(std::max<std::uint64_t>(1, *options.memoryLimit >> 20)));
    }
    for (const auto& extra : options.environment) environment_.push_back(extra);
    for (auto& e : environment_) envp_.push_back(e.data());
    envp_.push_back(nullptr);
  }
  [[noreturn]] void exec() {
    char* argv[] = {binary_.data(), nullptr};
    execve(binary_.c_str(), argv, envp_.data());
    _exit(127);
  }
  // Applies the options that take effect in the child, then execs.
  [[noreturn]] void execWith(const RunOptions& options) {
    if (options.closeStandardInput) close(0);
    if (options.memoryLimit && !sanitized) {
      rlimit limit{*options.memoryLimit, *options.memoryLimit};
      setrlimit(RLIMIT_AS, &limit);
    }
    if (options.unprivileged) {
      char setpriv[] = "/usr/bin/setpriv", uid[] = "--reuid=nobody", gid[] = "--regid=nogroup",
           groups[] = "--clear-groups";
      char* argv[] = {setpriv, uid, gid, groups, binary_.data(), nullptr};
      execve(setpriv, argv, envp_.data());
      _exit(127);
    }
    exec();
  }

 private:
  std::string binary_;
  std::vector<std::string> environment_;
  std::vector<char*> envp_;
};

}  // namespace

RunResult runRedirected(const RunOptions& options) {
  TempDir io;
  const std::string inputPath = io / "stdin";
  writeFile(inputPath, options.input);

  ProgramImage image(options);

  // Output and errors come through pipes, which a file-size limit does not touch.
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe failed");
  pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    if (chdir(options.workingDirectory.c_str()) != 0) _exit(126);
    int in = open(inputPath.c_str(), O_RDONLY);
    if (in < 0) _exit(126);
    dup2(in, 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    close(out[0]);
    close(err[0]);
    close(in);
    close(out[1]);
    close(err[1]);
    if (options.fileSizeLimit) {
      rlimit limit{*options.fileSizeLimit, *options.fileSizeLimit};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    image.execWith(options);
  }
  close(out[1]);
  close(err[1]);
  RunResult result;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.output, &result.errors};
  int open = 2;
  while (open > 0) {
    if (poll(fds, 2, -1) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(got));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
  }
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

RunningProgram::RunningProgram(const RunOptions& options) {
  ProgramImage image(options);
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe failed");
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    if (chdir(options.workingDirectory.c_str()) != 0) _exit(126);
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(out[1], 2);
    close(in[1]);
    close(out[0]);
    // Only 0, 1 and 2 lead to the pipes: a spooler the program leaves behind
    // must not hold the output open.
    close(in[0]);
    close(out[1]);
    image.execWith(options);
  }
  close(in[0]);
  close(out[1]);
  input_ = in[1];
  output_ = out[0];
  send(options.input);
}

RunningProgram::~RunningProgram() {
  if (!waited_) {
    kill(pid_, SIGKILL);
    wait();
  }
}

void RunningProgram::send(const std::string& bytes) {
  if (input_ >= 0 && !bytes.empty() && write(input_, bytes.data(), bytes.size()) < 0)
    throw std::runtime_error("cannot send input");
}

void RunningProgram::signal(int number) { kill(pid_, number); }

void RunningProgram::closeInput() {
  if (input_ >= 0) close(input_);
  input_ = -1;
}

bool RunningProgram::waitForOutput(const std::string& text) {
  char buffer[4096];
  while (output_text_.find(text) == std::string::npos) {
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
    if (close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z') return true;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

RunResult RunningProgram::wait() {
  RunResult result;
  result.output = std::move(output_text_);
  char buffer[4096];
  ssize_t got;
  while ((got = read(output_, buffer, sizeof buffer)) != 0) {
    if (got > 0) result.output.append(buffer, static_cast<std::size_t>(got));
  }
  close(output_);
  closeInput();
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0) {
  }
  waited_ = true;
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

namespace {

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
  pclose(pipe);
  return output;
}

template <typename Predicate>
bool waitUntil(Predicate done) {
  for (int i = 0; i < 400; ++i) {  // gives up after some 10 seconds
    if (done()) return true;
    std::this_thread::sleep_for(25ms);
  }
  return false;
}

}  // namespace

TerminalSession::TerminalSession(const std::string& workingDirectory, const std::vector<std::string>& environment,
                                 const std::string& setUp) {
  static int sessions = 0;
  socket_ = "kestrane-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++sessions);
  configFile_ = state_ / "tmux.conf";
  writeFile(configFile_,
            "set -g status off\n"
            "set -g default-terminal xterm-256color\n"
            "set -g escape-time 0\n");
  const std::string state = shellQuote(state_.path());
  std::string run = "exec env LANG=C.UTF-8 LC_ALL=C.UTF-8";
  for (const auto& e : environment) run += " " + shellQuote(e);
  run += " " + shellQuote(KESTRANE_BINARY);
  const std::string script = "stty -g > " + state + "/stty.before; sh -c " +
                             shellQuote("echo $$ > " + state + "/pid; " + setUp + (setUp.empty() ? "" : "; ") + run) +
                             "; echo $? > " + state +
                             "/status.part; stty -g > " + state + "/stty.after; mv " + state + "/status.part " +
                             state + "/status; exec sleep 600";
  tmux("new-session -d -x 80 -y 25 -c " + shellQuote(workingDirectory) + " " + shellQuote(script));
}

TerminalSession::~TerminalSession() { tmux("kill-server"); }

std::string TerminalSession::tmux(const std::string& arguments) {
  return capture("tmux -u -L " + socket_ + " -f " + shellQuote(configFile_) + " " + arguments + " 2>/dev/null");
}

void TerminalSession::sendKeys(const std::string& keys) { tmux("send-keys -t 0 " + keys); }

void TerminalSession::sendText(const std::string& text) { tmux("send-keys -t 0 -l " + shellQuote(text)); }

std::vector<std::string> TerminalSession::screen() {
  std::string text = tmux("capture-pane -p -t 0");
  std::vector<std::string> rows;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    rows.push_back(line);
  }
  rows.resize(25);
  return rows;
}

std::pair<int, int> TerminalSession::cursor() {
  std::string text = tmux("display-message -p -t 0 '#{cursor_y} #{cursor_x}'");
  int y = 0, x = 0;
  std::istringstream(text) >> y >> x;
  return {y + 1, x + 1};
}

std::vector<std::string> TerminalSession::waitForText(const std::string& text) {
  std::vector<std::string> rows;
  waitUntil([&] {
    rows = screen();
    return screenText(rows).find(text) != std::string::npos;
  });
  return rows;
}

std::vector<std::string> TerminalSession::waitForQuiet() {
  std::vector<std::string> last = screen();
  int same = 0;
  waitUntil([&] {
    auto now = screen();
    same = now == last ? same + 1 : 0;
    last = now;
    return same >= 8;
  });
  return last;
}

bool TerminalSession::running() { return !fileExists(state_ / "status"); }

std::optional<int> TerminalSession::waitForExit() {
  if (!waitUntil([&] { return !running(); })) return std::nullopt;
  return std::atoi(readFile(state_ / "status").c_str());
}

pid_t TerminalSession::programPid() {
  waitUntil([&] { return fileExists(state_ / "pid"); });
  return static_cast<pid_t>(std::atoi(readFile(state_ / "pid").c_str()));
}

bool TerminalSession::terminalRestored() {
  return waitForExit().has_value() && readFile(state_ / "stty.before") == readFile(state_ / "stty.after");
}

std::string screenText(const std::vector<std::string>& rows) {
  std::string text;
  for (const auto& row : rows) text += row + "\n";
  return text;
}

}  // namespace kestrane::e2e
