// The Windows program on a network drive: Wine's drive N: (or M:) of a
// prefix that calls it a network drive, pointed at the test tree's FUSE
// share, with the program's current directory there. A share that answers
// lists as a local drive does; one that holds a read of USERS.DAT leaves
// the screen as drawn, and Esc ends the run while it still holds the read.
//
// The read is left behind in a thread of its own, which the kernel holds
// until the share answers (a FUSE request the daemon has taken cannot be
// killed): the run ends, its main thread with it, and the process goes once
// the share is released.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "e2e/board.h"
#include "e2e/fault_share.h"
#include "e2e/harness.h"
#include "e2e/listing_support.h"
#include "e2e/prompt_screen.h"

namespace kestrane::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string prefixEnvironment = "KESTRANE_TEST_WINEPREFIX=" KESTRANE_SHARE_WINE_PREFIX;

// Points the network drive at the share for as long as it lives.
// The process's main thread has ended (or the whole process has).
bool mainThreadEnded(pid_t pid) {
  const std::string stat = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/stat";
  if (!fs::exists(stat)) return true;
  std::string text;
  try {
    text = readFile(stat);
  } catch (const std::exception&) {
    return true;
  }
  const auto close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && (text[close + 2] == 'Z' || text[close + 2] == 'X');
}

class NetworkDrive {
 public:
  NetworkDrive(const std::string& letter, const std::string& target)
      : link_(std::string(KESTRANE_SHARE_WINE_PREFIX) + "/dosdevices/" + letter + ":") {
    std::error_code ignored;
    fs::remove(link_, ignored);
    fs::create_directory_symlink(target, link_);
  }
  ~NetworkDrive() {
    std::error_code ignored;
    fs::remove(link_, ignored);
  }
  NetworkDrive(const NetworkDrive&) = delete;
  NetworkDrive& operator=(const NetworkDrive&) = delete;

 private:
  std::string link_;
};

TEST(WindowsShare, AShareThatAnswersListsAsALocalDriveDoes) {
  FaultShare share;
  writeBoard(share.backing(), Board{{alice(), alice()}});
  const NetworkDrive drive("m", share.mountPoint());
  RunOptions options;
  options.workingDirectory = share.mountPoint();
  options.input = "f" + std::string(4, 'x');
  options.environment = {prefixEnvironment};
  const RunResult result = runRedirected(options);
  EXPECT_EQ(result.exitStatus, 0) << result.output;
  EXPECT_EQ(readFile(share.backing() + "/KESTRANE.TXT"), aliceListingInFile(2));
  EXPECT_TRUE(share.unmount());
}

TEST(WindowsShare, EscEndsTheRunWhileTheShareHoldsAReadOfUsersDat) {
  FaultShare share;
  writeBoard(share.backing(), Board{{alice(), alice(), alice()}});
  const NetworkDrive drive("n", share.mountPoint());
  auto running = std::make_unique<ProgramInTmux>(share.mountPoint(), std::vector<std::string>{prefixEnvironment});
  ProgramInTmux& term = *running;
  term.waitForText("[Esc]?");
  share.setFaults({"hold USERS.DAT read"});
  term.sendText("s");
  const auto until = std::chrono::steady_clock::now() + waitLimit;
  while (!share.holding()) {
    ASSERT_LT(std::chrono::steady_clock::now(), until) << "the share never took the call";
    std::this_thread::sleep_for(2ms);
  }
  // The screen as drawn before the call, the key echoed.
  std::vector<std::string> wanted = promptScreen();
  wanted[12] += " s";
  term.waitFor([&](const auto& rows, auto) { return showsRows(rows, wanted); },
               "for the screen as drawn before the call");
  const pid_t pid = term.programPid();
  term.sendKeys("Escape");
  term.waitFor([&](const auto&, auto) { return mainThreadEnded(pid); }, "the run to end");
  EXPECT_TRUE(share.holding()) << "the share answered before the run ended";
  share.setFaults({});
  EXPECT_EQ(term.waitForExit(), 0);
  EXPECT_TRUE(term.terminalRestored());
  running.reset();
  EXPECT_TRUE(share.unmount()) << "the share stayed busy once released";
}

}  // namespace
}  // namespace kestrane::e2e
