// A file share that stops answering: its daemon takes the request and holds
// it (the test tree's FUSE file system), at a read of USERS.DAT, at a
// write-out of KESTRANE.TXT and at the open of KESTRANE.TXT. The screen as
// drawn is on the terminal within 0.1 s; Esc ends the run within 1.5 s and
// SIGTERM within 0.5 s while the share still holds the call, the process
// gone and the terminal put back; KESTRANE.TXT holds what was written before;
// released, the share unmounts.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "e2e/board.h"
#include "e2e/fault_share.h"
#include "e2e/harness.h"
#include "e2e/listing_support.h"
#include "e2e/prompt_screen.h"

namespace kestrane::e2e {
namespace {

using namespace std::chrono_literals;

struct Hold {
  const char* name;
  std::string fault;  // the control file's line
  char destination;
  std::string oldListing;                                    // KESTRANE.TXT before the run; none when empty
  std::function<std::optional<std::string>()> listingAfter;  // KESTRANE.TXT at the end; none: no such file
};

const Hold holds[] = {
    {"ReadOfUsersDatToTheScreen", "hold USERS.DAT read", 's', "", [] { return std::optional<std::string>(); }},
    {"ReadOfUsersDatToTheFile", "hold USERS.DAT read", 'f', "", [] { return std::optional<std::string>(""); }},
    // The first block is written out alone, the rest held: the second write-out is held.
    {"WriteOutOfKestraneTxt", "hold KESTRANE.TXT write 2", 'f', "",
     [] { return std::optional<std::string>(aliceListingInFile(3).substr(0, 512)); }},
    {"OpenOfKestraneTxt", "hold KESTRANE.TXT open", 'f', "OLD LISTING",
     [] { return std::optional<std::string>("OLD LISTING"); }},
};

enum class Ending { esc, sigterm };

class ShareHoldTest : public ::testing::TestWithParam<std::tuple<int, Ending>> {};

TEST_P(ShareHoldTest, TheRunEndsWhileTheShareHoldsTheCall) {
  const Hold& hold = holds[std::get<0>(GetParam())];
  const Ending ending = std::get<1>(GetParam());
  FaultShare share;
  writeBoard(share.backing(), Board{{alice(), alice(), alice()}});
  if (!hold.oldListing.empty()) writeFile(share.backing() + "/KESTRANE.TXT", hold.oldListing);

  auto running = std::make_unique<ProgramInTmux>(share.mountPoint());
  ProgramInTmux& term = *running;
  term.waitForText("[Esc]?");
  share.setFaults({hold.fault});
  term.sendText(std::string(1, hold.destination));
  std::vector<std::string> wanted = promptScreen();
  wanted[12] += std::string(" ") + hold.destination;

  // The screen as drawn, within 0.1 s of the share taking the call.
  const auto until = std::chrono::steady_clock::now() + waitLimit;
  while (!share.holding()) {
    ASSERT_LT(std::chrono::steady_clock::now(), until) << "the share never took the call";
    std::this_thread::sleep_for(2ms);
  }
  const auto held = std::chrono::steady_clock::now();
  term.waitFor([&](const auto& rows, auto) { return showsRows(rows, wanted); },
               "for the screen as drawn before the call");
  EXPECT_LT(std::chrono::steady_clock::now() - held, 100ms);

  const auto sent = std::chrono::steady_clock::now();
  if (ending == Ending::esc) {
    term.sendKeys("Escape");
  } else {
    kill(term.programPid(), SIGTERM);
  }
  EXPECT_EQ(term.waitForExit(), 0);
  const auto took = std::chrono::steady_clock::now() - sent;
  EXPECT_LT(took, ending == Ending::esc ? 1500ms : 500ms);
  EXPECT_TRUE(share.holding()) << "the share answered before the run ended";
  EXPECT_TRUE(term.terminalRestored());
  const std::string listing = share.backing() + "/KESTRANE.TXT";
  const std::optional<std::string> after = hold.listingAfter();
  EXPECT_EQ(fileExists(listing), after.has_value());
  if (after && fileExists(listing)) {
    EXPECT_EQ(readFile(listing), *after);
  }

  // The terminal's shell, whose directory is the share, goes first.
  running.reset();
  share.setFaults({});
  EXPECT_TRUE(share.unmount()) << "the share stayed busy once released";
}

std::string holdName(const ::testing::TestParamInfo<std::tuple<int, Ending>>& info) {
  return std::string(holds[std::get<0>(info.param)].name) +
         (std::get<1>(info.param) == Ending::esc ? "_EndsOnEsc" : "_EndsOnSigterm");
}

INSTANTIATE_TEST_SUITE_P(Holds, ShareHoldTest,
                         ::testing::Combine(::testing::Range(0, static_cast<int>(std::size(holds))),
                                            ::testing::Values(Ending::esc, Ending::sigterm)),
                         holdName);

}  // namespace
}  // namespace kestrane::e2e
