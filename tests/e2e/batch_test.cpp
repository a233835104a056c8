// kestrane-batch, the companion for cron and scripts, run with cron's PATH
// against the program built beside it: a complete listing, each kind of the
// program's failure messages, a board that grows between runs, a run ended
// from outside, and a program that is not there.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "e2e/board.h"
#include "e2e/harness.h"
#include "e2e/listing_support.h"

namespace kestrane::e2e {
namespace {

namespace fs = std::filesystem;

// Cron's PATH, which holds neither the build tree nor /usr/local/bin.
const char* const cronPath = "/usr/bin:/bin";

constexpr std::size_t sheetBytes = 35 + 22 * 77;  // heading, then 22 box lines, each with CR LF
constexpr std::size_t formFeedLine = 3;           // FF CR LF

// The listing file of `count` of alice's sheets, each with its form-feed line.
std::string aliceListing(int count) {
  std::string listing;
  for (int r = 1; r <= count; ++r) listing += aliceSheetInFile(count, r) + "\x0c\r\n";
  return listing;
}

// The same in UTF-8 with LF line ends, as the -u copy holds it.
std::string aliceListingInUtf8(int count) {
  std::string listing;
  for (int r = 1; r <= count; ++r) {
    listing += sheetHeading() + "\n";
    for (const auto& line : aliceBoxLines(count, r)) listing += line + "\n";
    listing += "\f\n";
  }
  return listing;
}

// kestrane-batch with these arguments, started in `from`, with cron's PATH.
RunResult runBatch(const std::string& from, std::vector<std::string> arguments,
                   std::optional<std::uint64_t> fileSizeLimit = std::nullopt,
                   const std::string& program = KESTRANE_BATCH) {
  RunOptions options;
  options.program = program;
  options.arguments = std::move(arguments);
  options.workingDirectory = from;
  options.path = cronPath;
  options.fileSizeLimit = fileSizeLimit;
  return runRedirected(options);
}

// The lines of a text, split at LF.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

TEST(Batch, ACompleteListingExitsWithZeroAndSaysNothing) {
  TempDir dir, elsewhere;
  writeBoard(dir.path(), Board{{alice(), alice(), alice()}});
  const auto before = snapshot(dir / "BOARD");
  RunResult result = runBatch(elsewhere.path(), {"-u", dir.path()});
  EXPECT_EQ(result.exitStatus, 0) << result.errors;
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(readFile(dir / "KESTRANE.TXT"), aliceListing(3));
  EXPECT_EQ(readFile(dir / "KESTRANE-UTF8.TXT"), aliceListingInUtf8(3));
  // The program's screen is kept: the banner and the F taken at the prompt.
  const std::string screen = readFile(dir / "KESTRANE.LOG");
  EXPECT_NE(screen.find("KESTRANE v1.2"), std::string::npos) << screen;
  EXPECT_TRUE(screen.ends_with(" Output to [S]creen, [P]rinter, [F]ile or [Esc]? f")) << screen;
  EXPECT_EQ(snapshot(dir / "BOARD"), before);
}

TEST(Batch, AnEmptyUserFileIsAnEmptyCompleteListing) {
  TempDir dir;
  writeBoard(dir.path(), Board{{}});
  RunResult result = runBatch(dir.path(), {});
  EXPECT_EQ(result.exitStatus, 0) << result.errors;
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(readFile(dir / "KESTRANE.TXT"), "");
}

// A run that ends with one of the program's messages.
struct FailedRun {
  std::string name;
  std::function<void(const TempDir&)> prepare;  // after the board of three users is written
  std::optional<std::uint64_t> fileSizeLimit;
  std::vector<std::string> messages;     // the program's, as they stand on standard error
  std::string holds;                     // what the last line says KESTRANE.TXT holds
  std::function<std::string()> listing;  // KESTRANE.TXT afterwards; empty: none
};

const std::string earlierListing = "an earlier listing\r\n";

void writeEarlierListing(const TempDir& dir) { writeFile(dir / "KESTRANE.TXT", earlierListing); }

std::vector<FailedRun> failedRuns() {
  UserFields damaged = alice();
  damaged.protocol = 256;
  UserFields rejected = alice();
  rejected.protocol = -1;
  return {
      {"MissingKestraneCfg",
       [](const TempDir& dir) { fs::remove(dir / "KESTRANE.CFG"); },
       std::nullopt,
       {"KESTRANE.CFG not found."},
       "it ended before it opened KESTRANE.TXT;",
       nullptr},
      {"DataDirectoryNotFound",
       [](const TempDir& dir) {
         writeFile(dir / "KESTRANE.CFG", "NOPE\r\n");
         writeEarlierListing(dir);
       },
       std::nullopt,
       {"Error 76 in line 70 ."},
       "it ended before it opened KESTRANE.TXT, which still holds an earlier listing;",
       [] { return earlierListing; }},
      // The write-out that fails is that of the fifth block, made when the
      // listing's byte 2560 arrives, in line 2280 of the second sheet.
      {"FullDisk",
       nullptr,
       2048,
       {"Error 61 in line 2280 ."},
       "KESTRANE.TXT keeps the 1 sheet written before the failure;",
       [] { return aliceListing(3).substr(0, 2048); }},
      // The second sheet stops in front of its protocol slot: the heading,
      // the top border, the lines of steps 2190 to 2270, and 63 columns.
      {"DamagedRecord",
       [damaged](const TempDir& dir) {
         writeBoard(dir.path(), Board{{alice(), damaged, alice()}});
       },
       std::nullopt,
       {"Error 5 in line 2280 ."},
       "KESTRANE.TXT keeps the 1 sheet written before the failure;",
       [] { return aliceSheetInFile(3, 1) + "\x0c\r\n" + aliceSheetInFile(3, 2).substr(0, 35 + 77 + 9 * 77 + 63); }},
      // The first block fits the limit; the rest, held when the protocol is
      // rejected, cannot be written out when the trap closes the file.
      {"SecondFailure",
       [rejected](const TempDir& dir) { writeBoard(dir.path(), Board{{rejected}}); },
       512,
       {"Error 5 in line 2280 .", "Disk full in line 4030 of module KESTRAN  at address 0005:08E8"},
       "KESTRANE.TXT keeps the 0 sheets written before the failure;",
       [] { return aliceSheetInFile(1, 1).substr(0, 512); }},
  };
}

class BatchFailureTest : public ::testing::TestWithParam<FailedRun> {};

TEST_P(BatchFailureTest, ExitsWithOneAndShowsTheProgramsMessage) {
  const FailedRun& run = GetParam();
  TempDir dir;
  writeBoard(dir.path(), Board{{alice(), alice(), alice()}});
  if (run.prepare) run.prepare(dir);

  RunResult result = runBatch(dir.path(), {}, run.fileSizeLimit);
  EXPECT_EQ(result.exitStatus, 1) << result.errors;
  EXPECT_EQ(result.output, "");
  const auto lines = linesOf(result.errors);
  ASSERT_EQ(lines.size(), run.messages.size() + 1) << result.errors;
  for (std::size_t i = 0; i < run.messages.size(); ++i) EXPECT_EQ(lines[i], run.messages[i]);
  EXPECT_TRUE(lines.back().starts_with("kestrane-batch: the listing in " + dir.path() + " failed: ")) << lines.back();
  EXPECT_NE(lines.back().find(run.holds), std::string::npos) << lines.back();
  EXPECT_TRUE(lines.back().ends_with("the program's screen is in " + dir.path() + "/KESTRANE.LOG")) << lines.back();
  if (run.listing) {
    EXPECT_EQ(readFile(dir / "KESTRANE.TXT"), run.listing());
  } else {
    EXPECT_FALSE(fileExists(dir / "KESTRANE.TXT"));
  }
}

std::string failedRunName(const ::testing::TestParamInfo<FailedRun>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(EachKindOfMessage, BatchFailureTest, ::testing::ValuesIn(failedRuns()), failedRunName);

TEST(Batch, ABoardThatGrowsBetweenRunsIsListedWhole) {
  TempDir dir;
  writeBoard(dir.path(), Board{{alice(), alice(), alice()}});
  RunResult first = runBatch(dir.path(), {});
  ASSERT_EQ(first.exitStatus, 0) << first.errors;
  EXPECT_EQ(readFile(dir / "KESTRANE.TXT"), aliceListing(3));

  // Far more records than an input sized for the first run would cover.
  constexpr int grown = 1500;
  writeBoard(dir.path(), Board{std::vector<UserFields>(grown, alice())});
  RunResult second = runBatch(dir.path(), {});
  EXPECT_EQ(second.exitStatus, 0) << second.errors;
  const std::string listing = readFile(dir / "KESTRANE.TXT");
  EXPECT_EQ(listing.size(), grown * (sheetBytes + formFeedLine));
  EXPECT_TRUE(listing.ends_with(aliceSheetInFile(grown, grown) + "\x0c\r\n"));
}

// The kestrane-batch process's child running kestrane.
pid_t programUnder(pid_t parent) {
  for (int i = 0; i < 500; ++i) {
    for (const auto& entry : fs::directory_iterator("/proc")) {
      const std::string name = entry.path().filename();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      std::string stat;
      try {
        stat = readFile(entry.path().string() + "/stat");
      } catch (const std::exception&) {
        continue;
      }
      const auto close = stat.rfind(')');
      if (close == std::string::npos || stat.find("(kestrane)") == std::string::npos) continue;
      // After the name: the state, then the parent's id.
      const pid_t ppid = std::stoi(stat.substr(stat.find(' ', close + 2) + 1));
      if (ppid == parent) return std::stoi(name);
    }
    usleep(20000);
  }
  return -1;
}

TEST(Batch, ARunEndedFromOutsideBeforeThePromptIsAFailure) {
  TempDir dir;
  writeBoard(dir.path(), Board{{alice()}});
  writeEarlierListing(dir);
  // A KESTRANE.CFG that never sends anything holds the program at step 50.
  fs::remove(dir / "KESTRANE.CFG");
  ASSERT_EQ(mkfifo((dir / "KESTRANE.CFG").c_str(), 0600), 0);
  const int writer = open((dir / "KESTRANE.CFG").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);

  RunOptions options;
  options.program = KESTRANE_BATCH;
  options.arguments = {dir.path()};
  options.workingDirectory = dir.path();
  options.path = cronPath;
  RunningProgram batch(options);
  const pid_t program = programUnder(batch.pid());
  ASSERT_GT(program, 0) << "no kestrane under kestrane-batch";
  ASSERT_TRUE(waitUntilBlocked(program));
  // The program ends quietly, as at its normal end, with status 0.
  kill(program, SIGTERM);
  RunResult result = batch.wait();
  close(writer);

  EXPECT_EQ(result.exitStatus, 1) << result.output;
  EXPECT_NE(result.output.find("kestrane-batch: the listing in " + dir.path() +
                               " failed: it ended before it opened KESTRANE.TXT (ended by a signal?), which still "
                               "holds an earlier listing;"),
            std::string::npos)
      << result.output;
  EXPECT_EQ(readFile(dir / "KESTRANE.TXT"), earlierListing);
}

TEST(Batch, RunByALinkItFindsTheProgramBesideWhatTheLinkLeadsTo) {
  TempDir dir, bin;
  writeBoard(dir.path(), Board{{alice()}});
  fs::create_symlink(KESTRANE_BATCH, bin / "kestrane-batch");
  RunResult result = runBatch(dir.path(), {}, std::nullopt, bin / "kestrane-batch");
  EXPECT_EQ(result.exitStatus, 0) << result.errors;
  EXPECT_EQ(readFile(dir / "KESTRANE.TXT"), aliceListing(1));
}

TEST(Batch, WithoutAProgramBesideItOrOnPathNothingIsRun) {
  TempDir dir, bin, emptyPath;
  writeBoard(dir.path(), Board{{alice()}});
  fs::copy_file(KESTRANE_BATCH, bin / "kestrane-batch");
  fs::permissions(bin / "kestrane-batch", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  RunOptions options;
  options.program = bin / "kestrane-batch";
  options.workingDirectory = dir.path();
  options.path = emptyPath.path();
  RunResult result = runRedirected(options);
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_EQ(result.errors, "kestrane-batch: cannot find the program kestrane (neither beside " + bin.path() +
                               "/kestrane-batch nor on PATH " + emptyPath.path() + ")\n");
  EXPECT_FALSE(fileExists(dir / "KESTRANE.TXT"));
  EXPECT_FALSE(fileExists(dir / "KESTRANE.LOG"));
}

TEST(Batch, ADirectoryThatCannotBeEnteredRunsNothing) {
  TempDir dir;
  RunResult result = runBatch(dir.path(), {dir / "missing"});
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_EQ(result.errors, "kestrane-batch: cannot enter the directory " + dir.path() + "/missing\n");
}

}  // namespace
}  // namespace kestrane::e2e
