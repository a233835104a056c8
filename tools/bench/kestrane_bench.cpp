// kestrane-bench: how fast KESTRANE lists a large board to KESTRANE.TXT, what
// each record costs it in system calls and instructions, how much memory the
// listing takes, and how much processor time the program uses while it waits
// for a key.
//
//   kestrane-bench [--users N] [--small N] [--count N] [--repeat N]
//                  [--wait SECONDS] [--program PATH] WORKDIR
//
// In WORKDIR it writes two sets of three boards with the board tool: N users
// (200,000 by default), a small one (1,000) and a counting one (21,000), once
// with the generated users of an everyday board ("generate") and once with
// users whose values vary over their whole ranges ("varied": texts of every
// length with blanks and control bytes inside, numbers that take the "%"
// form, dates valid and not, flags and codes at their edges). Every board is
// measured alike and against the same targets. Each is listed to
// KESTRANE.TXT in two ways:
//
//   - keys from a file: standard input redirected from a file holding "f",
//     then one non-Esc byte for every key poll (one before each record, one
//     after its form-feed line);
//   - at a terminal: the program on a pseudo-terminal of 25x80 that the
//     benchmark drives, answering the prompt with "F" and then typing nothing,
//     so that every key poll of the listing finds the terminal quiet.
//
// The timed runs take turns: a listing with keys from a file, dd writing the
// same number of bytes in 512-byte blocks from /dev/zero into the same
// directory, a listing at the terminal, and dd again in 64 KB blocks (the
// floor for the bytes). Each run starts with its output file gone and nothing
// dirty in the page cache. The medians of the wall, user and system times are
// shown with the best wall time; the target is a median listing at most a
// quarter of the median dd bs=512, in both ways.
//
// System calls and instructions a record are the difference between the
// counting board and the small one, divided by the difference in users, so
// that start-up and the end do not count: system calls from perf stat's
// raw_syscalls:sys_enter (strace -f -c where perf cannot count them),
// instructions from callgrind. Targets: at most 0.05 system calls and 2,000
// instructions a record. The peak resident memory comes from wait4 for each
// listing: under 8 MB, and the large board within 10% of the small one.
// Last, the program is left waiting on a pseudo-terminal (at the prompt and at
// the page wait of a screen listing) and on an empty pipe, and its
// utime+stime are read from /proc/PID/stat: no processor time while waiting.
//
// Exit status 0 when every target is met, 1 when one is missed, 2 when the
// benchmark itself could not run.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#ifndef KESTRANE_BINARY
#error "KESTRANE_BINARY must name the program to measure"
#endif
#ifndef KESTRANE_BOARD_BINARY
#error "KESTRANE_BOARD_BINARY must name the board tool"
#endif

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
  long users = 200'000;
  long smallUsers = 1'000;
  long countUsers = 21'000;
  int repeat = 5;
  double waitSeconds = 3.0;
  std::string program = KESTRANE_BINARY;  // the build's own, unless another is named
  std::string workDir;
};

// The program measured (set from the options before anything runs).
std::string program = KESTRANE_BINARY;

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what); }

std::string errnoText(const std::string& what) { return what + ": " + std::strerror(errno); }

// A finished child: its wall time, its resource use and how it ended.
struct Run {
  double seconds = 0;
  rusage usage{};
  int status = 0;
};

double cpuSeconds(const rusage& usage) {
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Starts argv[0] with `prepare` run in the child first (redirections, working
// directory). Returns the child's process id.
pid_t start(const std::vector<std::string>& argv, const std::function<void()>& prepare) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) fail(errnoText("fork"));
  if (pid == 0) {
    prepare();
    execvp(args[0], args.data());
    std::fprintf(stderr, "kestrane-bench: cannot start %s: %s\n", args[0], std::strerror(errno));
    _exit(127);
  }
  return pid;
}

Run finish(pid_t pid, Clock::time_point started) {
  Run run;
  while (wait4(pid, &run.status, 0, &run.usage) < 0) {
    if (errno != EINTR) fail(errnoText("wait4"));
  }
  run.seconds = std::chrono::duration<double>(Clock::now() - started).count();
  return run;
}

// Runs a child to its end, timed from before the fork to after the wait.
Run runTimed(const std::vector<std::string>& argv, const std::function<void()>& prepare) {
  const Clock::time_point started = Clock::now();
  return finish(start(argv, prepare), started);
}

bool exitedCleanly(const Run& run) { return WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0; }

// For the child: `path` opened as descriptor `fd`.
void redirect(int fd, const char* path, int flags) {
  const int opened = open(path, flags, 0666);
  if (opened < 0 || dup2(opened, fd) < 0) _exit(126);
  close(opened);
}

std::uint64_t fileSize(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) fail(errnoText("stat " + path));
  return static_cast<std::uint64_t>(info.st_size);
}

void removeFile(const std::string& path) {
  if (unlink(path.c_str()) != 0 && errno != ENOENT) fail(errnoText("unlink " + path));
}

std::string readWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A board of `users` users in its own directory, with the keys that list it
// to the file: "f", then a byte for each of the 2 polls of every record and
// a few to spare.
struct Board {
  std::string dir;
  std::string keys;
  long users = 0;
};

// The two kinds of board: the board tool's command that writes it, and its name.
struct BoardKind {
  const char* command;
  const char* name;
};

constexpr BoardKind boardKinds[] = {
    {"generate", "an everyday board"},
    {"varied", "a board whose values vary over their whole ranges"},
};

Board makeBoard(const std::string& workDir, const BoardKind& kind, long users) {
  const std::string suffix = std::string(kind.command) + "-" + std::to_string(users);
  Board board{workDir + "/board-" + suffix, workDir + "/keys-" + suffix, users};
  Run made = runTimed({KESTRANE_BOARD_BINARY, kind.command, board.dir, std::to_string(users)}, [] {});
  if (!exitedCleanly(made)) fail("the board tool could not write " + board.dir);
  std::ofstream keys(board.keys, std::ios::binary | std::ios::trunc);
  keys << 'f' << std::string(static_cast<std::size_t>(2 * users + 16), 'y');
  if (!keys.flush()) fail("cannot write " + board.keys);
  return board;
}

// The two ways the listing is run.
enum class Keys { fromFile, atTerminal };

const char* keysName(Keys keys) { return keys == Keys::fromFile ? "keys from a file" : "at a terminal (pty)"; }

void send(int fd, std::string_view bytes) {
  if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) fail(errnoText("write"));
}

struct Terminal {
  int master = -1;
  std::string slave;
};

// A fresh pseudo-terminal; the child opens its slave side.
Terminal openTerminal() {
  Terminal terminal;
  terminal.master = posix_openpt(O_RDWR | O_NOCTTY);
  if (terminal.master < 0 || grantpt(terminal.master) != 0 || unlockpt(terminal.master) != 0) {
    fail(errnoText("posix_openpt"));
  }
  terminal.slave = ptsname(terminal.master);
  return terminal;
}

// For the child: the terminal's slave side, 25x80, as its controlling
// terminal and its standard input, output and error, in `dir`.
void attachTo(const Terminal& terminal, const std::string& dir) {
  close(terminal.master);
  setsid();
  // The first terminal a session leader opens becomes its controlling one.
  const int fd = open(terminal.slave.c_str(), O_RDWR);
  if (fd < 0) _exit(126);
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  ioctl(fd, TIOCSWINSZ, &size);
  for (int target : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(fd, target);
  if (fd > STDERR_FILENO) close(fd);
  if (chdir(dir.c_str()) != 0) _exit(126);
}

// The end of the prompt as the terminal gets it (the blanks around it are
// cursor movements).
constexpr std::string_view prompt = "[F]ile or [Esc]?";
// A listing at the terminal that shows nothing for this long is stuck.
constexpr int stuckMilliseconds = 120'000;

// One listing of the board to KESTRANE.TXT, starting with no KESTRANE.TXT
// and nothing waiting to be written back to the disk. `wrapper` goes before
// the program's name (a counting tool).
Run listToFile(const Board& board, Keys keys, const std::vector<std::string>& wrapper = {}) {
  removeFile(board.dir + "/KESTRANE.TXT");
  sync();
  std::vector<std::string> argv = wrapper;
  argv.push_back(program);
  Run run;
  if (keys == Keys::fromFile) {
    run = runTimed(argv, [&] {
      if (chdir(board.dir.c_str()) != 0) _exit(126);
      redirect(STDIN_FILENO, board.keys.c_str(), O_RDONLY);
      redirect(STDOUT_FILENO, "/dev/null", O_WRONLY);
    });
  } else {
    // Whatever the program shows is read as it comes; once the prompt is
    // there, "F" is typed and nothing else. The slave side closes when the
    // program ends, and the master's read then fails.
    const Terminal terminal = openTerminal();
    const Clock::time_point started = Clock::now();
    const pid_t pid = start(argv, [&] { attachTo(terminal, board.dir); });
    std::string shown;
    bool answered = false;
    for (;;) {
      pollfd ready{terminal.master, POLLIN, 0};
      if (poll(&ready, 1, stuckMilliseconds) == 0) {
        kill(pid, SIGKILL);
        finish(pid, started);
        fail("the listing at the terminal showed nothing for " + std::to_string(stuckMilliseconds / 1000) + " s");
      }
      char buffer[4096];
      const ssize_t got = read(terminal.master, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      if (answered) continue;
      shown.append(buffer, static_cast<std::size_t>(got));
      if (shown.find(prompt) != std::string::npos) {
        send(terminal.master, "F");
        answered = true;
      }
    }
    run = finish(pid, started);
    close(terminal.master);
    if (!answered) fail("the program at the terminal never showed its prompt");
  }
  if (!exitedCleanly(run)) fail("the listing of " + board.dir + " (" + keysName(keys) + ") did not end with status 0");
  return run;
}

// dd writing `bytes` in `blockSize`-byte blocks into the board's directory,
// under the same conditions as the listing.
Run ddToFile(const Board& board, std::uint64_t bytes, std::size_t blockSize) {
  const std::string out = board.dir + "/dd.out";
  removeFile(out);
  sync();
  Run run = runTimed({"dd", "if=/dev/zero", "of=" + out, "bs=" + std::to_string(blockSize),
                      "count=" + std::to_string(bytes), "iflag=count_bytes", "status=none"},
                     [] {});
  if (!exitedCleanly(run)) fail("dd did not end with status 0");
  if (fileSize(out) != bytes) fail("dd wrote " + std::to_string(fileSize(out)) + " bytes");
  return run;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

// The medians of wall, user and system time over a set of runs, and the best wall time.
struct Times {
  double medianWall, bestWall, medianUser, medianSystem;
};

Times timesOf(const std::vector<Run>& runs) {
  std::vector<double> wall, user, system;
  for (const Run& run : runs) {
    wall.push_back(run.seconds);
    user.push_back(seconds(run.usage.ru_utime));
    system.push_back(seconds(run.usage.ru_stime));
  }
  return {median(wall), *std::min_element(wall.begin(), wall.end()), median(user), median(system)};
}

// A tool that counts something for a whole run of the program: the words put
// before the program's name, given the file the count goes to, and how the
// count is read back from that file (nullopt when it is not there).
struct Counter {
  std::string name;
  std::function<std::vector<std::string>(const std::string&)> wrapper;
  std::function<std::optional<double>(const std::string&)> read;
};

std::optional<double> leadingNumber(std::string_view text) {
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end == text.data()) return std::nullopt;
  return value;
}

// perf stat -x, writes "COUNT,UNIT,EVENT,...": the line of the event.
std::optional<double> perfCount(const std::string& path) {
  std::istringstream lines(readWhole(path));
  for (std::string line; std::getline(lines, line);) {
    if (line.find("raw_syscalls:sys_enter") != std::string::npos) return leadingNumber(line);
  }
  return std::nullopt;
}

// strace -c ends its table with "100.00 SECONDS USECS/CALL CALLS [ERRORS] total".
std::optional<double> straceCount(const std::string& path) {
  std::istringstream lines(readWhole(path));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::vector<std::string> fields;
    for (std::string word; words >> word;) fields.push_back(word);
    if (fields.size() >= 5 && fields.back() == "total") return leadingNumber(fields[3]);
  }
  return std::nullopt;
}

// callgrind's output holds "summary: INSTRUCTIONS".
std::optional<double> callgrindCount(const std::string& path) {
  std::istringstream lines(readWhole(path));
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("summary:")) continue;
    const std::size_t digits = line.find_first_not_of(' ', 8);
    return digits == std::string::npos ? std::nullopt : leadingNumber(std::string_view(line).substr(digits));
  }
  return std::nullopt;
}

const Counter perfSyscalls{"perf stat -e raw_syscalls:sys_enter",
                           [](const std::string& out) {
                             return std::vector<std::string>{
                                 "perf", "stat", "-x,", "-o", out, "-e", "raw_syscalls:sys_enter", "--"};
                           },
                           perfCount};

const Counter straceSyscalls{
    "strace -f -c",
    [](const std::string& out) { return std::vector<std::string>{"strace", "-f", "-c", "-o", out, "--"}; },
    straceCount};

const Counter callgrindInstructions{"callgrind",
                                    [](const std::string& out) {
                                      return std::vector<std::string>{"valgrind", "--tool=callgrind",
                                                                      "--callgrind-out-file=" + out,
                                                                      "--log-file=" + out + ".log"};
                                    },
                                    callgrindCount};

// The count for one listing of the board.
std::optional<double> countListing(const Counter& counter, const Board& board, Keys keys) {
  const std::string out = board.dir + "/count.out";
  removeFile(out);
  listToFile(board, keys, counter.wrapper(out));
  std::optional<double> count = counter.read(out);
  removeFile(out);
  removeFile(out + ".log");
  return count;
}

// The count a record: the counting board against the small one.
double countPerRecord(const Counter& counter, const Board& small, const Board& counting, Keys keys) {
  const std::optional<double> few = countListing(counter, small, keys);
  const std::optional<double> many = countListing(counter, counting, keys);
  if (!few || !many) fail(counter.name + " gave no count");
  return (*many - *few) / static_cast<double>(counting.users - small.users);
}

// perf where it can count system calls here, strace otherwise.
const Counter& syscallCounter(const Board& small) {
  try {
    if (countListing(perfSyscalls, small, Keys::fromFile)) return perfSyscalls;
  } catch (const std::exception&) {
  }
  return straceSyscalls;
}

// utime + stime of a running process, in clock ticks (/proc/PID/stat fields
// 14 and 15), and its state letter (field 3).
struct ProcessTimes {
  long ticks = -1;
  char state = '?';
};

ProcessTimes processTimes(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The command name (field 2) is in parentheses and may hold blanks.
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return {};
  std::istringstream fields(text.substr(close + 1));
  ProcessTimes times;
  std::string field;
  fields >> times.state;
  for (int n = 4; n <= 13; ++n) fields >> field;
  long utime = 0, stime = 0;
  if (!(fields >> utime >> stime)) return {};
  times.ticks = utime + stime;
  return times;
}

// Reads and drops whatever the child shows on the terminal for `seconds`.
void drain(int master, double seconds) {
  const Clock::time_point until = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                     std::chrono::duration<double>(seconds));
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0) return;
    pollfd fd{master, POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(left)) > 0) {
      char buffer[4096];
      if (read(master, buffer, sizeof buffer) <= 0) {
        // The child is gone (or the terminal failed): nothing more to read.
        usleep(static_cast<useconds_t>(left) * 1000);
        return;
      }
    }
  }
}

struct Wait {
  std::string what;
  long ticks;         // utime+stime gained while waiting, in clock ticks
  char state;         // the state /proc showed at the end of the wait
  double runCpu = 0;  // the whole run's processor time, from wait4
};

// The program started on a fresh pseudo-terminal of 25x80 in the board's
// directory; `keys` are typed first (after it had time to start), then it is
// left waiting for `seconds`, then Esc ends it.
Wait waitOnTerminal(const Board& board, const std::string& what, std::string_view keys, double seconds) {
  const Terminal terminal = openTerminal();
  const int master = terminal.master;
  const Clock::time_point started = Clock::now();
  const pid_t pid = start({program}, [&] { attachTo(terminal, board.dir); });
  drain(master, 0.5);
  if (!keys.empty()) {
    send(master, keys);
    drain(master, 0.5);
  }
  const ProcessTimes before = processTimes(pid);
  drain(master, seconds);
  const ProcessTimes after = processTimes(pid);
  send(master, "\x1b");
  drain(master, 0.2);
  Run run = finish(pid, started);
  close(master);
  if (!exitedCleanly(run)) fail("the program waiting " + what + " did not end with status 0");
  if (before.ticks < 0 || after.ticks < 0) fail("cannot read /proc/" + std::to_string(pid) + "/stat");
  return {what, after.ticks - before.ticks, after.state, cpuSeconds(run.usage)};
}

// The program at the prompt with standard input a pipe that stays open and
// empty for `seconds`; closing it then ends the run.
Wait waitOnPipe(const Board& board, double seconds) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) fail(errnoText("pipe"));
  const Clock::time_point started = Clock::now();
  const pid_t pid = start({program}, [&] {
    dup2(pipeFds[0], STDIN_FILENO);
    close(pipeFds[0]);
    close(pipeFds[1]);
    redirect(STDOUT_FILENO, "/dev/null", O_WRONLY);
    if (chdir(board.dir.c_str()) != 0) _exit(126);
  });
  close(pipeFds[0]);
  usleep(500'000);
  const ProcessTimes before = processTimes(pid);
  usleep(static_cast<useconds_t>(seconds * 1e6));
  const ProcessTimes after = processTimes(pid);
  close(pipeFds[1]);
  Run run = finish(pid, started);
  if (!exitedCleanly(run)) fail("the program waiting on a pipe did not end with status 0");
  if (before.ticks < 0 || after.ticks < 0) fail("cannot read /proc/" + std::to_string(pid) + "/stat");
  return {"at the prompt, input from an empty pipe", after.ticks - before.ticks, after.state, cpuSeconds(run.usage)};
}

long numberArgument(std::string_view text, std::string_view option) {
  long value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value <= 0) {
    fail("bad value for " + std::string(option) + ": " + std::string(text));
  }
  return value;
}

constexpr const char* usage =
    "usage: kestrane-bench [--users N] [--small N] [--count N] [--repeat N] [--wait SECONDS] [--program PATH] "
    "WORKDIR";

Options parseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--users" && hasValue) {
      options.users = numberArgument(argv[++i], arg);
    } else if (arg == "--small" && hasValue) {
      options.smallUsers = numberArgument(argv[++i], arg);
    } else if (arg == "--count" && hasValue) {
      options.countUsers = numberArgument(argv[++i], arg);
    } else if (arg == "--repeat" && hasValue) {
      options.repeat = static_cast<int>(numberArgument(argv[++i], arg));
    } else if (arg == "--program" && hasValue) {
      options.program = argv[++i];
    } else if (arg == "--wait" && hasValue) {
      options.waitSeconds = static_cast<double>(numberArgument(argv[++i], arg));
    } else if (options.workDir.empty() && !arg.starts_with("--")) {
      options.workDir = arg;
    } else {
      fail(usage);
    }
  }
  if (options.workDir.empty() || options.countUsers <= options.smallUsers) {
    fail(usage);
  }
  return options;
}

const char* verdict(bool met) { return met ? "met" : "MISSED"; }

// The absolute form of an existing path: the children start in other directories.
std::string absolutePath(const std::string& path) {
  char* absolute = realpath(path.c_str(), nullptr);
  if (absolute == nullptr) fail(errnoText("realpath " + path));
  std::string result = absolute;
  std::free(absolute);
  return result;
}

constexpr double speedTarget = 0.25;         // of dd bs=512's median wall time
constexpr double syscallTarget = 0.05;       // system calls a record
constexpr double instructionTarget = 2'000;  // instructions a record
constexpr long memoryTargetKb = 8 * 1024;

constexpr Keys bothWays[] = {Keys::fromFile, Keys::atTerminal};

// Times, counts and memory for one kind of board; true when every target is
// met. The small board is kept for the waits.
bool measureBoards(const Options& options, const std::string& workDir, const BoardKind& kind, Board& small) {
  const Board large = makeBoard(workDir, kind, options.users);
  small = makeBoard(workDir, kind, options.smallUsers);
  const Board counting = makeBoard(workDir, kind, options.countUsers);

  // The listings and dd take turns, so that all meet the machine in the same
  // state; the medians decide, the bests are shown beside them.
  std::vector<Run> fromFile, atTerminal, dd512, dd64k;
  long largePeakKb = 0;
  std::uint64_t bytes = 0;
  auto listLarge = [&](Keys keys, std::vector<Run>& runs) {
    const Run listing = listToFile(large, keys);
    const std::uint64_t written = fileSize(large.dir + "/KESTRANE.TXT");
    if (bytes != 0 && written != bytes) fail("the listings wrote different numbers of bytes");
    bytes = written;
    runs.push_back(listing);
    largePeakKb = std::max(largePeakKb, listing.usage.ru_maxrss);
  };
  for (int i = 0; i < options.repeat; ++i) {
    listLarge(Keys::fromFile, fromFile);
    dd512.push_back(ddToFile(large, bytes, 512));
    listLarge(Keys::atTerminal, atTerminal);
    dd64k.push_back(ddToFile(large, bytes, 65536));
  }
  removeFile(large.dir + "/dd.out");
  removeFile(large.dir + "/KESTRANE.TXT");

  long smallPeakKb = 0;
  for (int i = 0; i < options.repeat; ++i) {
    for (Keys keys : bothWays) smallPeakKb = std::max(smallPeakKb, listToFile(small, keys).usage.ru_maxrss);
  }

  const Times dd = timesOf(dd512);
  const double megabytes = static_cast<double>(bytes) / 1e6;
  bool allMet = true;

  std::printf(
      "KESTRANE listing %s (board-%s), %ld users to KESTRANE.TXT (%llu bytes), %d runs each, taking turns with dd:\n",
      kind.name, kind.command, options.users, static_cast<unsigned long long>(bytes), options.repeat);
  std::printf(
      "                         median      best    user  system   MB/s  to dd bs=512  (medians; the ratio "
      "median/median)\n");
  auto row = [&](const char* what, const Times& t) {
    std::printf("  %-20s %7.3f s %7.3f s %6.3f s %6.3f s %6.0f %6.2f", what, t.medianWall, t.bestWall, t.medianUser,
                t.medianSystem, megabytes / t.medianWall, t.medianWall / dd.medianWall);
  };
  for (Keys keys : bothWays) {
    const Times t = timesOf(keys == Keys::fromFile ? fromFile : atTerminal);
    const bool met = t.medianWall <= speedTarget * dd.medianWall;
    allMet = allMet && met;
    row(keysName(keys), t);
    std::printf("   target at most %.2f: %s\n", speedTarget, verdict(met));
  }
  row("dd bs=512", dd);
  std::printf("\n");
  row("dd bs=64k", timesOf(dd64k));
  std::printf("   (the floor for the bytes)\n");
  std::fflush(stdout);  // the counts take a while

  const Counter& syscalls = syscallCounter(small);
  std::printf("System calls a record (%s; %ld users against %ld):\n", syscalls.name.c_str(), counting.users,
              small.users);
  for (Keys keys : bothWays) {
    const double perRecord = countPerRecord(syscalls, small, counting, keys);
    const bool met = perRecord <= syscallTarget;
    allMet = allMet && met;
    std::printf("  %-20s %7.3f   target at most %.2f: %s\n", keysName(keys), perRecord, syscallTarget, verdict(met));
  }
  std::fflush(stdout);
  std::printf("Instructions a record (%s; %ld users against %ld):\n", callgrindInstructions.name.c_str(),
              counting.users, small.users);
  for (Keys keys : bothWays) {
    const double perRecord = countPerRecord(callgrindInstructions, small, counting, keys);
    const bool met = perRecord <= instructionTarget;
    allMet = allMet && met;
    std::printf("  %-20s %7.0f   target at most %.0f: %s\n", keysName(keys), perRecord, instructionTarget,
                verdict(met));
  }

  const double growth = static_cast<double>(largePeakKb - smallPeakKb) / static_cast<double>(smallPeakKb);
  const bool memoryMet = largePeakKb < memoryTargetKb && smallPeakKb < memoryTargetKb && std::abs(growth) <= 0.10;
  allMet = allMet && memoryMet;
  std::printf("Peak resident memory of the listing (ru_maxrss, both ways):\n");
  std::printf("  %7ld users   %6ld KB\n", options.smallUsers, smallPeakKb);
  std::printf("  %7ld users   %6ld KB  (%+.1f%%)  target under 8 MB and within 10%%: %s\n", options.users,
              largePeakKb, growth * 100, verdict(memoryMet));
  std::fflush(stdout);
  return allMet;
}

int benchmark(const Options& options) {
  program = absolutePath(options.program);
  if (mkdir(options.workDir.c_str(), 0777) != 0 && errno != EEXIST) fail(errnoText("mkdir " + options.workDir));
  const std::string workDir = absolutePath(options.workDir);
  // Builds differ in their flags, so the figures name the build they are of.
  std::printf("The program measured: %s\n", program.c_str());
  bool allMet = true;
  Board small;
  for (const BoardKind& kind : boardKinds) allMet = measureBoards(options, workDir, kind, small) && allMet;

  std::printf("Processor time while waiting %.0f s (utime+stime from /proc/PID/stat, %ld ticks a second):\n",
              options.waitSeconds, sysconf(_SC_CLK_TCK));
  std::fflush(stdout);  // the waits take a while
  std::vector<Wait> waits;
  waits.push_back(waitOnTerminal(small, "at the prompt, on a terminal", "", options.waitSeconds));
  waits.push_back(waitOnTerminal(small, "at a page of the screen listing, on a terminal", "s", options.waitSeconds));
  waits.push_back(waitOnPipe(small, options.waitSeconds));
  bool waitMet = true;
  for (const Wait& w : waits) {
    std::printf("  %-48s %3ld ticks  (state %c; whole run %.1f ms)\n", w.what.c_str(), w.ticks, w.state,
                w.runCpu * 1000);
    waitMet = waitMet && w.ticks == 0;
  }
  std::printf("  target no processor time while waiting: %s\n", verdict(waitMet));
  allMet = allMet && waitMet;
  std::printf("%s\n", allMet ? "Every target met." : "A target was MISSED.");
  return allMet ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return benchmark(parseOptions(argc, argv));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kestrane-bench: %s\n", e.what());
    return 2;
  }
}
