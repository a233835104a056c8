/*
 * Runs a private cupsd and plays the printer behind its queues. SocketPrinter accepts connections
 * on a loopback port in its own thread and stores the bytes of finished ones under a mutex, where
 * the test thread reads or awaits them. CupsScheduler writes a configuration below its root
 * directory, spawns cupsd on it and returns once the unix socket accepts a connection. Client
 * commands then reach it through the environment from clientEnvironment(), and addRawQueue ties a
 * queue to the printer's uri(). Both stop() and crash() reap cupsd and set pid_ to -1, so a later
 * call of either does nothing.
 */
#include "e2e/cups_scheduler.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <stdexcept>

namespace kestrane::e2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// CUPS's programs live in sbin as well as bin.
std::string findProgram(const std::string& name) {
  // The first executable match wins, so /usr/sbin comes before /usr/bin; the caller's PATH plays
  // no part.
  for (const char* dir : {"/usr/sbin", "/usr/bin", "/sbin", "/bin"}) {
    std::string candidate = std::string(dir) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  throw std::runtime_error(name + " is not installed (the cups and cups-client packages)");
}

// The caller must reap pid and, where output is not -1, close it.
struct Spawned {
  pid_t pid = -1;
  int output = -1;  // standard output and standard error, or -1
};

// Forks and runs `arguments` with exactly `environment`. The child gets
// SIGKILL should this process die first, so nothing it starts outlives a
// crashed test.
Spawned spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
              const std::string& logFile = {}) {
  // The pointer arrays point into these copies, which must stay unchanged until execve. They are
  // built before the fork because a SocketPrinter thread may be running, and the child of a
  // threaded process has to keep to async-signal-safe calls.
  std::vector<std::string> args = arguments, env = environment;
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  int out[2] = {-1, -1};
  // Close-on-exec keeps the original pipe ends out of the new program; the dup2 copies at 1 and 2
  // do not carry the flag and stay open.
  if (logFile.empty() && pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // Had the parent died between fork and prctl, the death signal would never come; a changed
    // parent id reveals that case.
    if (getppid() != parent) _exit(127);
    const int in = open("/dev/null", O_RDONLY);
    dup2(in, 0);
    const int sink = logFile.empty() ? out[1] : open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    dup2(sink, 1);
    dup2(sink, 2);
    // A signal mask survives execve, so signals blocked in the test would stay blocked in the
    // program.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  // The parent must drop its write end, or the read loop in command() would never see end of file.
  if (out[1] >= 0) close(out[1]);
  return {child, out[0]};
}

// A death by signal gives -1, which no real exit status (0 to 255) can equal.
int exitStatusOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

// Tries a real connect, since a socket file alone does not show that a process is listening on it.
bool answers(const std::string& socketPath) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
  const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return connected;
}

// Blank lines are dropped, so empty command output gives an empty list rather than one empty
// entry.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) result.push_back(line);
  }
  return result;
}

}  // namespace

// ---- SocketPrinter ---------------------------------------------------------

SocketPrinter::SocketPrinter() {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) throw std::runtime_error("socket failed");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel choose a free port, so printers in parallel tests do not collide;
  // getsockname below reads back the number that uri() needs.
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener_, 8) != 0 ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(listener_);
    throw std::runtime_error("cannot listen on 127.0.0.1");
  }
  port_ = ntohs(address.sin_port);
  if (pipe2(stop_, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  // Started last, because serve() polls listener_ and stop_ at once.
  server_ = std::thread([this] { serve(); });
}

// The stop byte is never read, so stop_[0] stays readable and ends serve() at whichever poll it
// reaches next. The join comes before the closes so that the thread never polls a closed
// descriptor.
SocketPrinter::~SocketPrinter() {
  const char byte = 1;
  [[maybe_unused]] ssize_t n = write(stop_[1], &byte, 1);
  server_.join();
  close(stop_[0]);
  close(stop_[1]);
  close(listener_);
}

std::string SocketPrinter::uri() const { return "socket://127.0.0.1:" + std::to_string(port_); }

std::vector<std::string> SocketPrinter::jobs() const {
  std::lock_guard lock(mutex_);
  return jobs_;
}

std::size_t SocketPrinter::connections() const {
  std::lock_guard lock(mutex_);
  return connections_;
}

bool SocketPrinter::waitForJobs(std::size_t count, std::chrono::seconds timeout) {
  std::unique_lock lock(mutex_);
  // The predicate is tested before the first wait, so jobs that have already arrived satisfy it at
  // once and no notification is missed.
  return changed_.wait_for(lock, timeout, [&] { return jobs_.size() >= count; });
}

// One connection at a time, as a printer takes one job at a time: read until
// the sender shuts its side, then close, which tells the backend that the
// printer has finished.
void SocketPrinter::serve() {
  for (;;) {
    pollfd waiting[2] = {{listener_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
    if (poll(waiting, 2, -1) < 0) continue;
    if (waiting[1].revents != 0) return;
    const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    {
      // Counted before any byte is read, so connections() can run ahead of jobs().size(). The
      // inner scope frees the mutex before the transfer, which may take long.
      std::lock_guard lock(mutex_);
      ++connections_;
    }
    std::string bytes;
    for (;;) {
      pollfd reading[2] = {{connection, POLLIN, 0}, {stop_[0], POLLIN, 0}};
      if (poll(reading, 2, -1) < 0) continue;
      if (reading[1].revents != 0) {
        // A job cut short by the stop is dropped, not stored.
        close(connection);
        return;
      }
      char buffer[65536];
      const ssize_t got = read(connection, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      // A read of 0 is the sender's end of data; a connection that sent nothing still adds an
      // empty job.
      if (got <= 0) break;
      bytes.append(buffer, static_cast<std::size_t>(got));
    }
    close(connection);
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(bytes));
    changed_.notify_all();
  }
}

// ---- CupsScheduler ---------------------------------------------------------

CupsScheduler::CupsScheduler(const std::vector<std::string>& settings) {
  const std::string& base = root_.path();
  // The scheduler runs its backends as the user lp, who must reach the spool.
  chmod(base.c_str(), 0755);
  // These must exist before the spawn: the child opens log/cupsd.out with O_CREAT, which makes the
  // file but not its directory.
  for (const char* dir : {"spool", "spool/tmp", "log", "cache", "state"}) fs::create_directories(base + "/" + dir);
  socket_ = base + "/cups.sock";

  writeFile(base + "/cups-files.conf",
            "ServerRoot " + base + "\n" +
            "StateDir " + base + "/state\n" +
            "CacheDir " + base + "/cache\n" +
            "RequestRoot " + base + "/spool\n" +
            "TempDir " + base + "/spool/tmp\n" +
            "ErrorLog " + base + "/log/error_log\n" +
            "AccessLog " + base + "/log/access_log\n" +
            "PageLog " + base + "/log/page_log\n");
  // No network listener, no browsing, no authentication: the socket in the
  // directory is the only way in.
  std::string conf = "Listen " + socket_ + "\n" +
                     "Browsing Off\n"
                     "BrowseLocalProtocols none\n"
                     "DefaultAuthType None\n"
                     "LogLevel info\n"
                     "MaxLogSize 0\n"
                     "PreserveJobHistory Yes\n"
                     "PreserveJobFiles No\n"
                     "<Location />\nOrder allow,deny\nAllow all\n</Location>\n"
                     "<Policy default>\n<Limit All>\nOrder deny,allow\n</Limit>\n</Policy>\n";
  // Extra settings follow the closed Policy block, so each must stand as a top-level directive or
  // a complete block.
  for (const auto& setting : settings) conf += setting + "\n";
  writeFile(base + "/cupsd.conf", conf);

  // With -f cupsd stays in the foreground, so the returned pid is the scheduler that stop() and
  // crash() signal. Its output goes to a file because nothing here would drain a pipe during its
  // run.
  const Spawned cupsd = spawn(
      {findProgram("cupsd"), "-f", "-c", base + "/cupsd.conf", "-s", base + "/cups-files.conf"},
      {"PATH=/usr/sbin:/usr/bin:/sbin:/bin", "LANG=C"}, base + "/log/cupsd.out");
  pid_ = cupsd.pid;

  const auto deadline = Clock::now() + 30s;
  for (;;) {
    if (answers(socket_)) return;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      // This waitpid has already reaped the process, so its id must not be signalled again.
      pid_ = -1;
      throw std::runtime_error("cupsd ended at its start (status " + std::to_string(status) + "):\n" + errorLog());
    }
    if (Clock::now() > deadline) {
      // A constructor that throws gets no destructor call, so cupsd has to be ended here.
      stop();
      throw std::runtime_error("cupsd did not answer within 30 s:\n" + errorLog());
    }
    std::this_thread::sleep_for(20ms);
  }
}

CupsScheduler::~CupsScheduler() { stop(); }

void CupsScheduler::stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  const auto deadline = Clock::now() + 10s;
  int status = 0;
  // waitpid gives 0 while cupsd still runs. After 10 s SIGKILL follows, and the blocking wait then
  // reaps it.
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(10ms);
  }
  pid_ = -1;
}

// SIGKILL cannot be caught, so cupsd gets no chance to finish its jobs or tidy up. On return the
// process is gone, not merely signalled.
void CupsScheduler::crash() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}

std::vector<std::string> CupsScheduler::clientEnvironment() const {
  // CUPS clients take a CUPS_SERVER value that begins with a slash as a unix-domain socket, not a
  // host name.
  return {"CUPS_SERVER=" + socket_, "CUPS_SERVERROOT=" + root_.path()};
}

CommandResult CupsScheduler::command(const std::vector<std::string>& arguments) const {
  std::vector<std::string> argv = arguments;
  // The list must hold at least the program's name. The child sees just the variables assembled
  // here, and LANG=C keeps its messages untranslated.
  argv[0] = findProgram(argv[0]);
  std::vector<std::string> environment = clientEnvironment();
  environment.push_back("PATH=/usr/sbin:/usr/bin:/sbin:/bin");
  environment.push_back("LANG=C");
  const Spawned child = spawn(argv, environment);
  CommandResult result;
  char buffer[4096];
  ssize_t got;
  // Drained to end of file before waitpid: a child blocked on a full pipe would never exit if it
  // were waited for first.
  while ((got = read(child.output, buffer, sizeof buffer)) != 0) {
    if (got > 0) result.output.append(buffer, static_cast<std::size_t>(got));
    else if (errno != EINTR) break;
  }
  close(child.output);
  int status = 0;
  while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.exitStatus = exitStatusOf(status);
  return result;
}

void CupsScheduler::addRawQueue(const std::string& name, const std::string& uri) const {
  // The -E must follow -p, where it enables the queue and makes it accept jobs; ahead of -p it
  // asks for encryption instead.
  const CommandResult added = command({"lpadmin", "-p", name, "-E", "-v", uri, "-m", "raw"});
  if (added.exitStatus != 0) throw std::runtime_error("lpadmin failed: " + added.output + "\n" + errorLog());
}

std::vector<std::string> CupsScheduler::jobIds(const std::string& which, const std::string& queue) const {
  const CommandResult listed = command({"lpstat", "-W", which, "-o", queue});
  if (listed.exitStatus != 0) throw std::runtime_error("lpstat failed: " + listed.output);
  std::vector<std::string> ids;
  // The id is the text before the first space: "KESTRANE-TEST-1  lp  1024" gives
  // "KESTRANE-TEST-1".
  for (const auto& line : lines(listed.output)) ids.push_back(line.substr(0, line.find(' ')));
  return ids;
}

bool CupsScheduler::waitForCompletedJobs(const std::string& queue, std::size_t count,
                                         std::chrono::seconds timeout) const {
  const auto deadline = Clock::now() + timeout;
  // Each round runs lpstat anew, and the deadline is checked after it, so even a zero timeout gets
  // one query. A failing lpstat throws out of jobIds rather than giving false.
  while (jobIds("completed", queue).size() < count) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

// Joins cupsd's own log and its captured output. A file not yet written is skipped, so this also
// works for a cupsd that failed at its start.
std::string CupsScheduler::errorLog() const {
  std::string log;
  for (const char* name : {"/log/error_log", "/log/cupsd.out"}) {
    const std::string path = root_.path() + name;
    if (fileExists(path)) log += readFile(path);
  }
  return log;
}

}  // namespace kestrane::e2e
