#pragma once
// Running the real program: with redirected standard input and output, or in
// a real terminal (a tmux pane of 80x25).

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestrane::e2e {

// A fresh directory under the system's temporary directory, removed at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);
bool fileExists(const std::string& path);
void makeDirectories(const std::string& path);

// Every regular file below a directory with a digest of its bytes, so a test
// can tell that a run changed nothing.
std::vector<std::pair<std::string, std::string>> snapshot(const std::string& directory);

struct RunResult {
  int exitStatus = -1;  // -1: killed by a signal
  int signal = 0;
  std::string output;   // standard output
  std::string errors;   // standard error
};

struct RunOptions {
  std::string workingDirectory;
  std::string input;                           // standard input, from a file
  std::optional<std::uint64_t> fileSizeLimit;  // RLIMIT_FSIZE, in bytes
  std::vector<std::string> environment;        // added to PATH=..., HOME=...
  std::optional<std::string> path;             // PATH for the program
  bool unprivileged = false;                   // run as nobody:nogroup (setpriv), for real refusals
  bool closeStandardInput = false;             // standard input closed, as with `<&-`
  // The address-space limit (ulimit -v), in bytes. Under AddressSanitizer,
  // which needs far more address space for itself, the largest single
  // allocation its allocator grants stands in for it.
  std::optional<std::uint64_t> memoryLimit;
};

// Waits until the process sleeps in one system call and stays there for a
// moment (so it is blocked, not passing through); false if it never does.
bool waitUntilBlocked(pid_t pid);

// Waits until the child has ended (it is a zombie not yet waited for), without
// reading anything it wrote; false if it does not end within some 10 seconds.
bool waitUntilEnded(pid_t pid);

// Runs kestrane with standard input from a file and its output through pipes.
RunResult runRedirected(const RunOptions& options);

// kestrane started with standard input from a pipe the test writes, so the
// program can be caught waiting for its next byte.
class RunningProgram {
 public:
  explicit RunningProgram(const RunOptions& options);  // options.input is sent at once
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;
  void send(const std::string& bytes);
  void signal(int number);
  pid_t pid() const { return pid_; }
  // Reads the program's output until it holds `text`; false if the output
  // ended first. What was read counts towards wait()'s output.
  bool waitForOutput(const std::string& text);
  RunResult wait();  // closes the input first only if closeInput is set
  void closeInput();

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  bool waited_ = false;
  std::string output_text_;
};

// The program running in a detached tmux pane of 80x25 with a UTF-8 locale.
// A small shell around it records the terminal's settings before and after
// the run and the exit status, then keeps the pane open, so the screen stays
// as the program left it.
class TerminalSession {
 public:
  // `setUp` is a shell command run just before the program starts, in its
  // process (a ulimit, say).
  explicit TerminalSession(const std::string& workingDirectory, const std::vector<std::string>& environment = {},
                           const std::string& setUp = {});
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Keys in tmux send-keys form ("Escape", "F1", "Enter", "C-c").
  void sendKeys(const std::string& keys);
  // Literal text, each character a key.
  void sendText(const std::string& text);
  // The 25 rows of the pane, each as its UTF-8 text without trailing blanks.
  std::vector<std::string> screen();
  // Row and column (from 1) of the terminal's cursor.
  std::pair<int, int> cursor();
  // Waits until the screen holds the text, or gives up after a while; the
  // screen it saw last is returned either way.
  std::vector<std::string> waitForText(const std::string& text);
  // Waits until the screen no longer changes for a moment.
  std::vector<std::string> waitForQuiet();
  // Waits until the program has ended; its exit status, or nullopt if it did not end.
  std::optional<int> waitForExit();
  bool running();
  // The program's process id, once it runs.
  pid_t programPid();
  // The terminal's settings after the run are those it had before.
  bool terminalRestored();

 private:
  std::string tmux(const std::string& arguments);
  TempDir state_;
  std::string socket_;
  std::string configFile_;
};

std::string screenText(const std::vector<std::string>& rows);

}  // namespace kestrane::e2e
