// The Windows program in Wine's console while what it waits for does not
// answer: a pipe on standard output whose reader stops reading. The
// operator's Esc ends the run there as its normal end does: exit status 0,
// the console put back.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "e2e/board.h"
#include "e2e/harness.h"
#include "e2e/listing_support.h"

namespace kestrane::e2e {
namespace {

namespace fs = std::filesystem;

// The read end of a FIFO, opened without waiting for a writer, that reads
// only when told to.
class Reader {
 public:
  explicit Reader(const std::string& path) : fd_(open(path.c_str(), O_RDONLY | O_NONBLOCK)) {}
  ~Reader() {
    if (fd_ >= 0) close(fd_);
  }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;
  bool opened() const { return fd_ >= 0; }
  // Bytes written and not yet read.
  int queued() const {
    int bytes = 0;
    return ioctl(fd_, FIONREAD, &bytes) == 0 ? bytes : 0;
  }
  void take(std::size_t count) {
    char buffer[256];
    while (count > 0) {
      const ssize_t got = read(fd_, buffer, count < sizeof buffer ? count : sizeof buffer);
      if (got <= 0) return;
      count -= static_cast<std::size_t>(got);
    }
  }

 private:
  int fd_;
};

// A thread of the process is inside the system call `number` (read 0,
// write 1) on the FIFO `path`: Wine makes it through a descriptor of its own.
bool inCallOn(pid_t pid, int number, const std::string& path) {
  const std::string proc = "/proc/" + std::to_string(pid);
  const std::string prefix = std::to_string(number) + " 0x";
  std::error_code error;
  for (const auto& task : fs::directory_iterator(proc + "/task", error)) {
    try {
      const std::string call = readFile(task.path() / "syscall");
      if (!call.starts_with(prefix)) continue;
      const int fd = static_cast<int>(std::stol(call.substr(prefix.size() - 2), nullptr, 16));
      if (fs::read_symlink(proc + "/fd/" + std::to_string(fd), error) == path) return true;
    } catch (const std::exception&) {
      // the thread is gone
    }
  }
  return false;
}
bool blockedWriting(pid_t pid, const std::string& path) { return inCallOn(pid, 1, path); }
bool readingFrom(pid_t pid, const std::string& path) { return inCallOn(pid, 0, path); }

TEST(WindowsWaits, EscEndsAWriteToAPipeNobodyReads) {
  TempDir dir;
  writeBoard(dir.path(), manyAlices());
  const std::string fifo = dir / "screen.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  Reader reader(fifo);
  ASSERT_TRUE(reader.opened());
  ProgramInTmux term(dir.path(), {}, "exec >" + fifo);
  term.waitFor([&](const auto&, auto) { return reader.queued() > 0; }, "the banner in the pipe");
  reader.take(100);  // and then nothing more
  // A key for each sheet, until the pipe takes no more.
  const pid_t pid = term.programPid();
  for (std::string key = "s"; !blockedWriting(pid, fifo); key = "x") {
    const int before = reader.queued();
    term.sendText(key);
    term.waitFor([&](const auto&, auto) { return reader.queued() != before || blockedWriting(pid, fifo); },
                 "the next sheet in the pipe");
  }
  EXPECT_TRUE(term.running());
  term.sendKeys("Escape");
  EXPECT_EQ(term.waitForExit(), 0);
  EXPECT_TRUE(term.terminalRestored());
}

// Standard input from a FIFO that sends nothing, in a console: Ctrl-C there
// is a termination request, and it ends the wait for the next byte.
TEST(WindowsWaits, CtrlCEndsAWaitForAPipeOnStandardInputThatSendsNothing) {
  TempDir dir;
  writeBoard(dir.path(), Board{{alice()}});
  const std::string fifo = dir / "keys.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Held open for writing and never written to.
  const int writer = open(fifo.c_str(), O_RDWR);
  ASSERT_GE(writer, 0);
  ProgramInTmux term(dir.path(), {}, "exec <" + fifo);
  term.waitForText("[Esc]?");
  const pid_t pid = term.programPid();
  term.waitFor([&](const auto&, auto) { return readingFrom(pid, fifo); }, "the read of the next byte");
  term.sendKeys("C-c");
  EXPECT_EQ(term.waitForExit(), 0);
  EXPECT_TRUE(term.terminalRestored());
  close(writer);
}

}  // namespace
}  // namespace kestrane::e2e
