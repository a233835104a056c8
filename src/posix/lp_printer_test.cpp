#include "posix/lp_printer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/temp_dir.h"

namespace kestrane::posix {

using namespace host;
namespace {

namespace fs = std::filesystem;

class LpPrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(dir / "bin");
    fs::create_directory(dir / "empty");
    // Outside the program, a dead spooler would kill the test with SIGPIPE.
    previousPipe = std::signal(SIGPIPE, SIG_IGN);
  }
  void TearDown() override {
    std::signal(SIGPIPE, previousPipe);
  }

  void script(const fs::path& where, const std::string& body, bool executable = true) {
    std::ofstream(where / "lp") << "#!/bin/sh\n" << body << "\n";
    fs::permissions(where / "lp", executable ? fs::perms(0755) : fs::perms(0644));
  }
  // A spooler that keeps its arguments and its standard input.
  void recordingSpooler() {
    script(dir / "bin", "echo \"$@\" > '" + (dir / "args").string() + "'\ncat > '" + (dir / "record").string() +
                            "'\necho 'request id is lp-1' ; echo noise >&2");
  }
  std::string readFile(const std::string& name) {
    std::ifstream in(dir / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string binPath() const { return (dir / "bin").string(); }

  testkit::TempDir temp{"kestrane-lp"};
  const fs::path dir{temp.path()};
  void (*previousPipe)(int) = SIG_DFL;
  SignalEvents events;
  WaitPreparation preparation;
  Waits waits{events, preparation};
};

TEST_F(LpPrinterTest, BytesReachTheSpoolerUnchanged) {
  recordingSpooler();
  LpPrinter printer(waits, binPath());
  ASSERT_EQ(printer.open(), PrinterFault::none);
  std::vector<std::uint8_t> bytes(20000);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 % 256);
  // In pieces of different sizes, with a flush between.
  ASSERT_EQ(printer.write(std::span(bytes).first(3)), PrinterFault::none);
  ASSERT_EQ(printer.flush(), PrinterFault::none);
  ASSERT_EQ(printer.write(std::span(bytes).subspan(3)), PrinterFault::none);
  ASSERT_EQ(printer.close(), PrinterFault::none);
  EXPECT_EQ(readFile("record"), std::string(bytes.begin(), bytes.end()));
  EXPECT_EQ(readFile("args"), "-s -o raw\n");
}

TEST_F(LpPrinterTest, TheSpoolerRunsInASessionOfItsOwn) {
  // Its process id, process group and session (fields 5 and 6 of its stat).
  script(dir / "bin", "echo $$ $(cut -d' ' -f5,6 /proc/$$/stat) > '" + (dir / "ids").string() + "'\ncat > /dev/null");
  LpPrinter printer(waits, binPath());
  ASSERT_EQ(printer.open(), PrinterFault::none);
  const std::uint8_t bytes[] = {'x'};
  ASSERT_EQ(printer.write(bytes), PrinterFault::none);
  ASSERT_EQ(printer.close(), PrinterFault::none);
  std::istringstream ids(readFile("ids"));
  pid_t pid = 0, group = 0, session = 0;
  ASSERT_TRUE(ids >> pid >> group >> session) << readFile("ids");
  EXPECT_EQ(group, pid);
  EXPECT_EQ(session, pid);
  EXPECT_NE(session, ::getsid(0));
}

TEST_F(LpPrinterTest, NothingWrittenStartsNoJob) {
  recordingSpooler();
  LpPrinter printer(waits, binPath());
  ASSERT_EQ(printer.open(), PrinterFault::none);
  EXPECT_EQ(printer.write({}), PrinterFault::none);
  EXPECT_EQ(printer.flush(), PrinterFault::none);
  EXPECT_EQ(printer.close(), PrinterFault::none);
  EXPECT_FALSE(fs::exists(dir / "record"));
}

TEST_F(LpPrinterTest, NoSpoolerOnThePathIsNotReady) {
  LpPrinter printer(waits, (dir / "empty").string() + ":" + (dir / "missing").string());
  EXPECT_EQ(printer.open(), PrinterFault::notReady);
}

TEST_F(LpPrinterTest, FindsTheFirstExecutableOnThePath) {
  fs::create_directory(dir / "first");
  fs::create_directory(dir / "lp-dir");
  fs::create_directory(dir / "lp-dir" / "lp");  // a directory called lp is no program
  script(dir / "first", "exit 1", false);      // not executable
  recordingSpooler();
  const std::string path = (dir / "empty").string() + ":" + (dir / "lp-dir").string() + ":" +
                           (dir / "first").string() + ":" + binPath();
  EXPECT_EQ(findOnPath("lp", path), (dir / "bin" / "lp").string());
  EXPECT_EQ(findOnPath("lp", (dir / "first").string()), std::nullopt);
}

// A spooler that fails at some point of the job: the fault comes with the
// call that meets it, at the open, a write or the close.
TEST_F(LpPrinterTest, ASpoolerThatFailsGivesTheFaultOfItsStage) {
  struct Case {
    const char* name;
    std::string spooler;              // the script's body; empty: the spooler is no program at all
    std::vector<std::uint8_t> bytes;  // written in one write
    PrinterFault write;
    std::optional<PrinterFault> close;  // not checked where none
  };
  const Case cases[] = {
      {"fails: a fault at close", "cat > /dev/null\nexit 3", {'x', 13, 10}, PrinterFault::none, PrinterFault::other},
      {"killed by a signal", "kill -9 $$", {'x'}, PrinterFault::none, PrinterFault::other},
      // Far more than a pipe holds.
      {"stops reading: the write fails", "exit 0", std::vector<std::uint8_t>(1 << 20, 'x'), PrinterFault::other,
       PrinterFault::other},
      {"cannot start: not ready", "", {'x'}, PrinterFault::notReady, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.spooler.empty()) {
      std::ofstream(dir / "bin" / "lp") << "\x7f"
                                           "ELF garbage";
      fs::permissions(dir / "bin" / "lp", fs::perms(0755));
    } else {
      script(dir / "bin", c.spooler);
    }
    LpPrinter printer(waits, binPath());
    ASSERT_EQ(printer.open(), PrinterFault::none);
    EXPECT_EQ(printer.write(c.bytes), c.write);
    if (c.close) {
      EXPECT_EQ(printer.close(), *c.close);
    }
  }
}

}  // namespace
}  // namespace kestrane::posix
