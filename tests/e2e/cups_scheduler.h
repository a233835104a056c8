#pragma once
// A real CUPS scheduler for the printer tests, started privately and stopped
// by its process id, and the printer behind its queues: a socket listener
// that keeps every byte it receives.
//
// The scheduler (cupsd -f) keeps its configuration, spool, logs, cache and
// state in a directory of its own and listens on a unix-domain socket there
// only; its clients find it through CUPS_SERVER and CUPS_SERVERROOT. Each
// test starts its own, so tests run side by side.

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "e2e/harness.h"

namespace kestrane::e2e {

// A printer reached as socket://127.0.0.1:PORT (the AppSocket protocol a
// raw queue's socket backend speaks): each connection is one job, and its
// bytes are kept once the sender has finished.
class SocketPrinter {
 public:
  SocketPrinter();  // listens on a free port of 127.0.0.1
  ~SocketPrinter();
  SocketPrinter(const SocketPrinter&) = delete;
  SocketPrinter& operator=(const SocketPrinter&) = delete;

  std::string uri() const;
  // The jobs received whole so far.
  std::vector<std::string> jobs() const;
  // Connections accepted so far, whether finished or not.
  std::size_t connections() const;
  // Waits until `count` jobs have been received whole; false if they have
  // not after `timeout`.
  bool waitForJobs(std::size_t count, std::chrono::seconds timeout = std::chrono::seconds(30));

 private:
  void serve();

  int listener_ = -1;
  int stop_[2] = {-1, -1};
  int port_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> jobs_;
  std::size_t connections_ = 0;
  std::thread server_;
};

struct CommandResult {
  int exitStatus = -1;
  std::string output;  // standard output and standard error
};

class CupsScheduler {
 public:
  // Starts the scheduler and waits until it answers on its socket; throws,
  // with the scheduler's error log, if it does not come up. `settings` are
  // added to its cupsd.conf.
  explicit CupsScheduler(const std::vector<std::string>& settings = {});
  ~CupsScheduler();  // stops it
  CupsScheduler(const CupsScheduler&) = delete;
  CupsScheduler& operator=(const CupsScheduler&) = delete;

  // CUPS_SERVER and CUPS_SERVERROOT naming this scheduler.
  std::vector<std::string> clientEnvironment() const;
  // A CUPS command (lpadmin, lpstat, cupsreject...) run against this
  // scheduler; throws if it cannot be run.
  CommandResult command(const std::vector<std::string>& arguments) const;
  // lpadmin -p NAME -E -v URI -m raw; throws if lpadmin fails.
  void addRawQueue(const std::string& name, const std::string& uri) const;
  // The ids of the queue's jobs (lpstat -W WHICH -o NAME), one a line.
  std::vector<std::string> jobIds(const std::string& which, const std::string& queue) const;
  // Waits until the queue shows `count` completed jobs; false after `timeout`.
  bool waitForCompletedJobs(const std::string& queue, std::size_t count,
                            std::chrono::seconds timeout = std::chrono::seconds(30)) const;

  // Ends the scheduler (SIGTERM, then SIGKILL if it does not go) and reaps it.
  void stop();
  // Kills it at once (SIGKILL), as a scheduler that crashes, and reaps it.
  void crash();
  std::string errorLog() const;
  // The scheduler's process, for a test that stops it for a while.
  pid_t pid() const { return pid_; }

 private:
  TempDir root_;
  std::string socket_;
  pid_t pid_ = -1;
};

}  // namespace kestrane::e2e
