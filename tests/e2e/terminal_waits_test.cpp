// Every kind of wait other than a key wait, at a real terminal: the screen
// the program has drawn is on the terminal while it waits; Esc ends the wait
// and the run as its normal end does (exit status 0, the terminal's settings
// as before): at once outside a sheet, after a second of the destination
// taking nothing inside one; a second Esc ends it at once; a key other than
// Esc (an F key too, which starts with the byte Esc) leaves the wait
// waiting; SIGTERM ends it.
//
// One table of waits, one of behaviours: every wait meets every behaviour.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "e2e/board.h"
#include "e2e/harness.h"
#include "e2e/listing_support.h"
#include "e2e/prompt_screen.h"

namespace kestrane::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The whole screen after the prompt and the echo of `key`.
std::vector<std::string> promptAnswered(char key) {
  std::vector<std::string> rows = promptScreen();
  rows[12] += std::string(" ") + key;
  return rows;
}

bool sameTop(const std::vector<std::string>& seen, const std::vector<std::string>& wanted) {
  for (std::size_t r = 0; r < wanted.size(); ++r) {
    if (r >= seen.size() || seen[r] != wanted[r]) return false;
  }
  return true;
}

// Stands in for `lp` on the PATH; it notes its process id so the test can end it.
void writeSpooler(const TempDir& dir, const std::string& body) {
  makeDirectories(dir / "bin");
  writeFile(dir / "bin/lp", "#!/bin/sh\necho $$ > " + (dir / "lp.pid") + "\n" + body + "\n");
  chmod((dir / "bin/lp").c_str(), 0755);
}

// What a wait needs around it: the board, the FIFO's other end, the spooler.
class WaitScene {
 public:
  ~WaitScene() {
    for (int fd : held_) close(fd);
    if (fileExists(dir / "lp.pid")) {
      const pid_t pid = static_cast<pid_t>(std::atoi(readFile(dir / "lp.pid").c_str()));
      if (pid > 0) kill(pid, SIGKILL);
    }
  }
  // A FIFO in place of `path`, held open at its other end by the test, which
  // neither writes nor reads.
  void fifo(const std::string& path) {
    fs::remove(path);
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    held_.push_back(fd);
  }
  std::vector<std::string> environment() const {
    if (!fileExists(dir / "bin/lp")) return {};
    return {"PATH=" + (dir / "bin") + ":/usr/bin:/bin"};
  }
  TempDir dir;

 private:
  std::vector<int> held_;
};

struct WaitKind {
  const char* name;
  std::function<void(WaitScene&)> setUp;
  std::string keys;                                  // typed before the wait: the destination
  std::function<std::vector<std::string>()> screen;  // the top of the screen during the wait
  bool insideSheet = false;                          // the wait falls inside a sheet being written
};

const WaitKind waitKinds[] = {
    {"KestraneCfgFifoThatSendsNothing",
     [](WaitScene& s) {
       writeBoard(s.dir.path(), Board{{alice()}});
       s.fifo(s.dir / "KESTRANE.CFG");
     },
     "", [] { return bannerRows; }},
    {"BoardFileFifoThatSendsNothing",
     [](WaitScene& s) {
       writeBoard(s.dir.path(), Board{{alice()}});
       s.fifo(s.dir / "BOARD/MWORK/USERS.SUP");
     },
     "f", [] { return promptAnswered('f'); }},
    {"SpoolerThatTakesNoMore",
     [](WaitScene& s) {
       writeBoard(s.dir.path(), manyAlices());
       writeSpooler(s.dir, "exec sleep 600");
     },
     "p", [] { return promptAnswered('p'); }, true},
    {"SpoolerThatDoesNotEnd",
     [](WaitScene& s) {
       writeBoard(s.dir.path(), Board{{alice()}});
       writeSpooler(s.dir, "cat > /dev/null\nexec sleep 600");
     },
     "p", [] { return promptAnswered('p'); }},
    {"SpoolerThatDoesNotEndAfterAPrinterFailure",
     [](WaitScene& s) {
       UserFields bad = alice();
       bad.protocol = 300;  // the sheet rejects it
       writeBoard(s.dir.path(), Board{{alice(), bad}});
       writeSpooler(s.dir, "cat > /dev/null\nexec sleep 600");
     },
     "p",
     [] {
       auto rows = promptAnswered('p');
       rows[13] = "Printer error.";
       return rows;
     }},
    {"KestraneTxtFifoWhoseReaderStopped",
     [](WaitScene& s) {
       writeBoard(s.dir.path(), manyAlices());
       s.fifo(s.dir / "KESTRANE.TXT");
     },
     "f", [] { return promptAnswered('f'); }, true},
};

enum class Behaviour { screenIsCurrent, escEndsIt, secondEscEndsItAtOnce, otherKeysLeaveItWaiting, sigtermEndsIt };

const char* behaviourName(Behaviour b) {
  switch (b) {
    case Behaviour::screenIsCurrent: return "ShowsTheScreenAsDrawn";
    case Behaviour::escEndsIt: return "EndsOnEsc";
    case Behaviour::secondEscEndsItAtOnce: return "EndsAtOnceOnASecondEsc";
    case Behaviour::otherKeysLeaveItWaiting: return "GoesOnWaitingAfterOtherKeys";
    case Behaviour::sigtermEndsIt: return "EndsOnSigterm";
  }
  return "";
}

class TerminalWaitTest : public ::testing::TestWithParam<std::tuple<int, Behaviour>> {};

TEST_P(TerminalWaitTest, Behaves) {
  const WaitKind& kind = waitKinds[std::get<0>(GetParam())];
  const Behaviour behaviour = std::get<1>(GetParam());
  WaitScene scene;
  kind.setUp(scene);
  ProgramInTmux term(scene.dir.path(), scene.environment());
  if (!kind.keys.empty()) {
    term.waitForText("[Esc]?");
    term.sendText(kind.keys);
  }
  const auto wanted = kind.screen();
  term.waitFor([&](const auto& rows, auto) { return sameTop(rows, wanted); },
               "for the screen as drawn before the wait");
  const pid_t pid = term.programPid();
  ASSERT_TRUE(waitUntilBlocked(pid)) << "the program never waited";
  // Still the screen as drawn, now that the program sleeps.
  EXPECT_TRUE(sameTop(term.screen(), wanted)) << screenText(term.screen());

  switch (behaviour) {
    case Behaviour::screenIsCurrent:
      EXPECT_TRUE(term.running());
      kill(pid, SIGKILL);
      return;
    case Behaviour::escEndsIt: {
      const auto sent = std::chrono::steady_clock::now();
      term.sendKeys("Escape");
      EXPECT_EQ(term.waitForExit(), 0);
      const auto took = std::chrono::steady_clock::now() - sent;
      if (kind.insideSheet) {
        // The destination takes nothing: the sheet cannot be finished, and
        // the run ends a second after the Esc.
        EXPECT_GE(took, 1s);
        EXPECT_LT(took, 1500ms);
      } else {
        EXPECT_LT(took, 500ms);
      }
      EXPECT_TRUE(term.terminalRestored());
      EXPECT_TRUE(sameTop(term.screen(), wanted)) << screenText(term.screen());
      return;
    }
    case Behaviour::secondEscEndsItAtOnce: {
      term.sendKeys("Escape");
      std::this_thread::sleep_for(200ms);
      const auto sent = std::chrono::steady_clock::now();
      term.sendKeys("Escape");
      EXPECT_EQ(term.waitForExit(), 0);
      EXPECT_LT(std::chrono::steady_clock::now() - sent, 500ms);
      EXPECT_TRUE(term.terminalRestored());
      // Outside a sheet the first Esc has ended the run, and the second
      // reached the shell, which shows it.
      if (kind.insideSheet) {
        EXPECT_TRUE(sameTop(term.screen(), wanted)) << screenText(term.screen());
      }
      return;
    }
    case Behaviour::otherKeysLeaveItWaiting:
      term.sendKeys("F1");
      term.sendText("x");
      term.sendKeys("Up");
      std::this_thread::sleep_for(100ms);
      ASSERT_TRUE(waitUntilBlocked(pid));
      EXPECT_TRUE(term.running()) << "a key other than Esc ended the wait";
      EXPECT_TRUE(sameTop(term.screen(), wanted)) << screenText(term.screen());
      // Esc still ends it afterwards.
      term.sendKeys("Escape");
      EXPECT_EQ(term.waitForExit(), 0);
      EXPECT_TRUE(term.terminalRestored());
      return;
    case Behaviour::sigtermEndsIt:
      kill(pid, SIGTERM);
      EXPECT_EQ(term.waitForExit(), 0);
      EXPECT_TRUE(term.terminalRestored());
      EXPECT_TRUE(sameTop(term.screen(), wanted)) << screenText(term.screen());
      return;
  }
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<int, Behaviour>>& info) {
  return std::string(waitKinds[std::get<0>(info.param)].name) + "_" + behaviourName(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Waits, TerminalWaitTest,
                         ::testing::Combine(::testing::Range(0, static_cast<int>(std::size(waitKinds))),
                                            ::testing::Values(Behaviour::screenIsCurrent, Behaviour::escEndsIt,
                                                              Behaviour::secondEscEndsItAtOnce,
                                                              Behaviour::otherKeysLeaveItWaiting,
                                                              Behaviour::sigtermEndsIt)),
                         caseName);

// Keys typed while KESTRANE.CFG keeps the program waiting reach the prompt
// afterwards, all of them and in the order typed; a cursor key among them is
// no Esc.
TEST(TerminalWaits, KeysTypedDuringAWaitReachTheNextPollsInOrder) {
  WaitScene scene;
  writeBoard(scene.dir.path(), Board{{alice()}});
  const std::string config = readFile(scene.dir / "KESTRANE.CFG");
  fs::remove(scene.dir / "KESTRANE.CFG");
  ASSERT_EQ(mkfifo((scene.dir / "KESTRANE.CFG").c_str(), 0600), 0);
  ProgramInTmux term(scene.dir.path());
  term.waitFor([&](const auto& rows, auto) { return sameTop(rows, bannerRows); }, "for the banner");
  ASSERT_TRUE(waitUntilBlocked(term.programPid()));
  // q is echoed and blanked, the cursor key echoed as its two bytes (a blank
  // cell and "H") with only the last blanked, then f chooses the file.
  term.sendText("q");
  term.sendKeys("Up");
  term.sendText("f");
  ASSERT_TRUE(waitUntilBlocked(term.programPid()));
  {
    const int writer = open((scene.dir / "KESTRANE.CFG").c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(write(writer, config.data(), config.size()), static_cast<ssize_t>(config.size()));
    close(writer);
  }
  EXPECT_EQ(term.waitForExit(), 0);
  EXPECT_EQ(term.screen()[12], promptRow + "  f");
  EXPECT_EQ(readFile(scene.dir / "KESTRANE.TXT"), aliceSheetInFile(1, 1) + "\x0c\r\n");
}

}  // namespace
}  // namespace kestrane::e2e
