#pragma once
// kestrane started as a job-control shell starts a job: in a process group of
// its own, the group a terminal's hangup is sent to. Standard input is a pipe
// the test writes, so the program can be caught waiting for its next byte.

#include <sys/types.h>

#include <chrono>
#include <string>

#include "e2e/harness.h"

namespace kestrane::e2e {

class ForegroundJob {
 public:
  explicit ForegroundJob(const RunOptions& options);  // options.input is not sent
  ~ForegroundJob();
  ForegroundJob(const ForegroundJob&) = delete;
  ForegroundJob& operator=(const ForegroundJob&) = delete;

  void send(const std::string& bytes);
  // Waits until the program has read every byte sent; false if it has not
  // after `timeout`.
  bool waitUntilInputTaken(std::chrono::seconds timeout = std::chrono::seconds(30));
  // Sends `signal` to the whole process group, as a hangup of the terminal does.
  void signalGroup(int signal);
  // Reads the output to its end and reaps the program.
  RunResult wait();

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  bool waited_ = false;
};

}  // namespace kestrane::e2e
