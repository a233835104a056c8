#pragma once
// Running the real program: with redirected standard input and output, or in
// a real terminal (a tmux pane of 80x25).
//
// Every wait gives up after `waitLimit`. A wait that gives up fails the test
// where it was called, with what it was waiting for and what it saw (the
// screen and the cursor), and ends the test there by throwing WaitTimedOut.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "testkit/temp_dir.h"

namespace kestrane::e2e {

using testkit::TempDir;

// Where a wait was called, for its failure. (std::source_location would do,
// but clang 14 cannot compile it with this libstdc++.)
struct CallSite {
  const char* file;
  int line;
  static CallSite here(const char* file = __builtin_FILE(), int line = __builtin_LINE()) { return {file, line}; }
};

// How long a wait waits for its state before it fails the test.
inline constexpr std::chrono::seconds waitLimit{30};

// Thrown by a wait that gave up, after it has recorded the test's failure.
struct WaitTimedOut : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The program under test: this build's kestrane, or the one that
// KESTRANE_E2E_PROGRAM names (a cross-built one, run under emulation by a
// script).
std::string programUnderTest();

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
  std::string program;                 // the program to run; programUnderTest() when empty
  std::vector<std::string> arguments;  // its arguments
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

// Runs kestrane with standard input from a file and its output through pipes,
// until it ends.
RunResult runRedirected(const RunOptions& options, CallSite where = CallSite::here());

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
  // Waits until the program has read every byte sent and sleeps, waiting
  // for more.
  void waitForInputTaken(CallSite where = CallSite::here());
  // Reads the program's output until it holds `text`; false if the output
  // ended first or the wait gave up. What was read counts towards wait()'s
  // output.
  bool waitForOutput(const std::string& text);
  // Reads the program's output until it ends, then reaps it and closes the
  // input. The input stays open meanwhile: a program that waits for a byte
  // ends only by closeInput() or a signal first.
  RunResult wait(CallSite where = CallSite::here());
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
class ProgramInTmux {
 public:
  // `setUp` is a shell command run just before the program starts, in its
  // process (a ulimit, say).
  explicit ProgramInTmux(const std::string& workingDirectory, const std::vector<std::string>& environment = {},
                         const std::string& setUp = {});
  ~ProgramInTmux();
  ProgramInTmux(const ProgramInTmux&) = delete;
  ProgramInTmux& operator=(const ProgramInTmux&) = delete;

  // Keys in tmux send-keys form ("Escape", "F1", "Enter", "C-c").
  void sendKeys(const std::string& keys);
  // Literal text, each character a key.
  void sendText(const std::string& text);
  // The 25 rows of the pane, each as its UTF-8 text without trailing blanks.
  std::vector<std::string> screen();
  // Row and column (from 1) of the terminal's cursor.
  std::pair<int, int> cursor();

  // The waits. Each returns the screen it saw when its state was reached.
  //
  // Until the screen holds the text.
  std::vector<std::string> waitForText(const std::string& text, CallSite where = CallSite::here());
  // Until a whole record sheet holding the text is shown: its bottom border
  // on row 23 and the cursor at the start of row 24, where the page waits.
  std::vector<std::string> waitForSheet(const std::string& text, CallSite where = CallSite::here());
  // Until the cursor stands at row and column (from 1) and the terminal is quiet.
  std::vector<std::string> waitForCursor(int row, int column, CallSite where = CallSite::here());
  // Until the terminal is quiet: the program has read every key sent, and
  // neither the screen nor the cursor has changed for a moment.
  std::vector<std::string> waitForQuiet(CallSite where = CallSite::here());
  // Until the program has ended; its exit status.
  std::optional<int> waitForExit(CallSite where = CallSite::here());
  // Until `done` holds for the screen and the cursor; `what` names the state
  // in the failure.
  std::vector<std::string> waitFor(
      const std::function<bool(const std::vector<std::string>&, std::pair<int, int>)>& done, const std::string& what,
      CallSite where = CallSite::here());

  // From now on every byte the program sends to the terminal is appended
  // to the file at `path` (tmux pipe-pane).
  void recordOutput(const std::string& path);

  bool running();
  // The program's process id, once it runs.
  pid_t programPid(CallSite where = CallSite::here());
  // The terminal's settings after the run are those it had before (waits
  // for the end of the run first).
  bool terminalRestored(CallSite where = CallSite::here());

 private:
  struct Snapshot {
    std::vector<std::string> rows;
    std::pair<int, int> cursor;
    bool operator==(const Snapshot&) const = default;
  };
  // The screen and the cursor at one moment.
  Snapshot snapshot();
  // The program has read every byte the terminal holds for it and sleeps
  // (or it has ended).
  bool inputTaken();
  // Until the screen and the cursor have not changed for a moment, the
  // program has read every key, and `done` holds.
  std::vector<std::string> waitForQuietWith(const std::function<bool(const Snapshot&)>& done, const std::string& what,
                                            CallSite where);
  [[noreturn]] void timedOut(const std::string& what, const Snapshot& seen, CallSite where);
  std::string tmux(const std::string& arguments);

  TempDir state_;
  std::string socket_;
  std::string configFile_;
  int tty_ = -1;  // the pane's terminal, to see how much input waits in it
};

std::string screenText(const std::vector<std::string>& rows);

}  // namespace kestrane::e2e
