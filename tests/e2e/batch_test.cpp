// kestrane-batch, the companion for cron and scripts, run with cron's PATH
// against the program built beside it: a complete listing, each kind of the
// program's failure messages, a board that grows between runs, a run ended
// from outside, and a program that is not there; the last complete listing
// kept through failed runs, from both installs under cron's environment; and
// the UTF-8 copy of a listing whose texts hold every byte.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <regex>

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

// Today's date as kestrane-batch writes it, YYYY-MM-DD.
std::string today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

// A line kestrane-batch wrote, its date and time taken off: "kestrane-batch:
// ...". A line that does not start with today's date and a time fails the
// test (`before` is the date when the run began, for a run over midnight).
std::string undated(const std::string& line, const std::string& before) {
  static const std::regex dated("^([0-9]{4}-[0-9]{2}-[0-9]{2}) [0-9]{2}:[0-9]{2}:[0-9]{2} (kestrane-batch: .*)$");
  std::smatch match;
  if (!std::regex_match(line, match, dated)) {
    ADD_FAILURE() << "not a dated line: " << line;
    return line;
  }
  if (match[1] != before && match[1] != today()) ADD_FAILURE() << "not dated today: " << line;
  return match[2];
}

// The lines of kestrane-batch's standard error, each undated.
std::vector<std::string> undatedLines(const std::string& errors, const std::string& before) {
  std::vector<std::string> lines;
  for (const auto& line : linesOf(errors)) lines.push_back(undated(line, before));
  return lines;
}

TEST(Batch, ACompleteListingExitsWithZeroAndSaysNothing) {
  TempDir dir, elsewhere;
  writeBoard(dir.path(), Board{{alice(), alice(), alice()}});
  writeFile(dir / "KESTRANE.TXT", aliceListing(2));  // the last run's, kept during the run
  const auto before = snapshot(dir / "BOARD");
  const std::string date = today();
  RunResult result = runBatch(elsewhere.path(), {"-u", dir.path()});
  EXPECT_EQ(result.exitStatus, 0) << result.errors;
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(readFile(dir / "KESTRANE.TXT"), aliceListing(3));
  EXPECT_EQ(readFile(dir / "KESTRANE-UTF8.TXT"), aliceListingInUtf8(3));
  EXPECT_FALSE(fileExists(dir / "KESTRANE.OLD")) << "the kept listing outlived a complete one";
  // The program's screen is kept, the banner and the F taken at the prompt,
  // followed by a dated line that tells the outcome.
  const auto log = linesOf(readFile(dir / "KESTRANE.LOG"));
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(undated(log.back(), date),
            "kestrane-batch: the listing in " + dir.path() + " is complete: KESTRANE.TXT holds 3 sheets");
  const std::string screen = readFile(dir / "KESTRANE.LOG");
  EXPECT_NE(screen.find("KESTRANE v1.2"), std::string::npos) << screen;
  EXPECT_NE(screen.find(" Output to [S]creen, [P]rinter, [F]ile or [Esc]? f\n"), std::string::npos) << screen;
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
       "it ended before it opened KESTRANE.TXT, which still holds what an earlier run left there;",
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

  const std::string date = today();
  RunResult result = runBatch(dir.path(), {}, run.fileSizeLimit);
  EXPECT_EQ(result.exitStatus, 1) << result.errors;
  EXPECT_EQ(result.output, "");
  const auto lines = undatedLines(result.errors, date);
  ASSERT_EQ(lines.size(), run.messages.size() + 1) << result.errors;
  for (std::size_t i = 0; i < run.messages.size(); ++i) EXPECT_EQ(lines[i], "kestrane-batch: " + run.messages[i]);
  EXPECT_TRUE(lines.back().starts_with("kestrane-batch: the listing in " + dir.path() + " failed: ")) << lines.back();
  EXPECT_NE(lines.back().find(run.holds), std::string::npos) << lines.back();
  EXPECT_NE(lines.back().find("; no earlier complete listing is kept;"), std::string::npos) << lines.back();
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
  EXPECT_NE(result.output.find(" kestrane-batch: the listing in " + dir.path() +
                               " failed: it ended before it opened KESTRANE.TXT (ended by a signal?), which still "
                               "holds what an earlier run left there;"),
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
  const std::string date = today();
  RunResult result = runRedirected(options);
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_EQ(undatedLines(result.errors, date),
            std::vector<std::string>{"kestrane-batch: cannot find the program kestrane (neither beside " + bin.path() +
                                     "/kestrane-batch nor on PATH " + emptyPath.path() + ")"});
  EXPECT_FALSE(fileExists(dir / "KESTRANE.TXT"));
  EXPECT_FALSE(fileExists(dir / "KESTRANE.LOG"));
}

TEST(Batch, ADirectoryThatCannotBeEnteredRunsNothing) {
  TempDir dir;
  const std::string date = today();
  RunResult result = runBatch(dir.path(), {dir / "missing"});
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_EQ(undatedLines(result.errors, date),
            std::vector<std::string>{"kestrane-batch: cannot enter the directory " + dir.path() + "/missing"});
}

// A command line the script refuses, or a log it cannot create: nothing is
// listed, status 2, and every line it writes is its own, dated.
struct RefusedRun {
  const char* name;
  std::vector<std::string> arguments;  // "@" stands for the board's directory
  std::vector<std::string> lines;      // undated; "@" stands for the directory
};

const std::string usageLine = "kestrane-batch: usage: kestrane-batch [-u] [-l LOG] [DIR]";

const RefusedRun refusedRuns[] = {
    {"AnOptionThatIsNotOne", {"-z", "@"}, {"kestrane-batch: there is no option -z", usageLine}},
    {"ALogOptionWithoutItsLog", {"-l"}, {"kestrane-batch: the option -l needs a LOG", usageLine}},
    {"TwoDirectories", {"@", "@"}, {usageLine}},
    {"ALogInADirectoryThatIsNotThere",
     {"-l", "@/missing/KESTRANE.LOG", "@"},
     {"kestrane-batch: cannot write the transcript @/missing/KESTRANE.LOG"}},
};

std::string withDirectory(std::string text, const std::string& directory) {
  for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + directory.size())) {
    text.replace(at, 1, directory);
  }
  return text;
}

class BatchRefusalTest : public ::testing::TestWithParam<RefusedRun> {};

TEST_P(BatchRefusalTest, ListsNothingAndSaysWhyOnDatedLines) {
  TempDir dir;
  writeBoard(dir.path(), Board{{alice()}});
  std::vector<std::string> arguments, expected;
  for (const auto& argument : GetParam().arguments) arguments.push_back(withDirectory(argument, dir.path()));
  for (const auto& line : GetParam().lines) expected.push_back(withDirectory(line, dir.path()));
  const std::string date = today();
  RunResult result = runBatch(dir.path(), arguments);
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_EQ(undatedLines(result.errors, date), expected);
  EXPECT_FALSE(fileExists(dir / "KESTRANE.TXT"));
  EXPECT_FALSE(fileExists(dir / "KESTRANE.LOG"));
}

INSTANTIATE_TEST_SUITE_P(EachRefusal, BatchRefusalTest, ::testing::ValuesIn(refusedRuns),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrane::e2e

namespace kestrane::e2e {
namespace {

// A shell word for sh -c.
std::string quoted(const std::string& word) {
  std::string out = "'";
  for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// This build installed under a staging root, as make install (/usr/local)
// or the Debian package (/usr) puts it.
struct Install {
  const char* name;
  const char* prefix;
};

class BatchInstallTest : public ::testing::TestWithParam<Install> {
 protected:
  void SetUp() override {
    chmod(stage.path().c_str(), 0755);
    chmod(dir.path().c_str(), 0777);
    const std::string install = "DESTDIR=" + quoted(stage.path()) + " " + quoted(KESTRANE_CMAKE) + " --install " +
                                quoted(KESTRANE_BUILD_DIR) + " --prefix " + GetParam().prefix + " >/dev/null";
    ASSERT_EQ(std::system(install.c_str()), 0) << install;
    writeBoard(dir.path(), Board{{alice(), alice(), alice()}});
  }

  // kestrane-batch -u from the staged install, as nobody, with exactly the
  // environment cron gives a job: env -i, its PATH, HOME, LOGNAME and SHELL.
  RunResult runAsCron() {
    const std::string batch = stage.path() + GetParam().prefix + "/bin/kestrane-batch";
    RunOptions options;
    options.program = "/usr/bin/env";
    options.arguments = {"-i",
                         "HOME=" + dir.path(),
                         "LOGNAME=nobody",
                         "SHELL=/bin/sh",
                         "PATH=/usr/bin:/bin",
                         "/bin/sh",
                         "-c",
                         quoted(batch) + " -u " + quoted(dir.path())};
    options.workingDirectory = dir.path();
    options.unprivileged = true;
    return runRedirected(options);
  }

  // A run that must fail: exit status 1, the program's message and the
  // closing line on standard error, both dated; the last complete listing
  // in KESTRANE.OLD and the UTF-8 copy of it unchanged.
  void expectFailure(const std::string& message, const std::string& holds) {
    const std::string date = today();
    const auto copyTime = fs::last_write_time(dir / "KESTRANE-UTF8.TXT");
    RunResult result = runAsCron();
    EXPECT_EQ(result.exitStatus, 1) << result.errors;
    EXPECT_EQ(result.output, "");
    const auto lines = undatedLines(result.errors, date);
    ASSERT_EQ(lines.size(), 2u) << result.errors;
    EXPECT_EQ(lines[0], "kestrane-batch: " + message);
    EXPECT_EQ(lines[1], "kestrane-batch: the listing in " + dir.path() + " failed: " + holds +
                            "; the last complete listing is " + dir.path() +
                            "/KESTRANE.OLD (3 sheets); the UTF-8 copy KESTRANE-UTF8.TXT was not made anew; the "
                            "program's screen is in " +
                            dir.path() + "/KESTRANE.LOG");
    EXPECT_EQ(undated(linesOf(readFile(dir / "KESTRANE.LOG")).back(), date), lines[1]);
    EXPECT_EQ(readFile(dir / "KESTRANE.OLD"), aliceListing(3));
    EXPECT_EQ(readFile(dir / "KESTRANE-UTF8.TXT"), aliceListingInUtf8(3));
    EXPECT_EQ(fs::last_write_time(dir / "KESTRANE-UTF8.TXT"), copyTime) << "the copy was made again";
  }

  void expectComplete() {
    RunResult result = runAsCron();
    EXPECT_EQ(result.exitStatus, 0) << result.errors;
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(readFile(dir / "KESTRANE.TXT"), aliceListing(3));
    EXPECT_EQ(readFile(dir / "KESTRANE-UTF8.TXT"), aliceListingInUtf8(3));
    EXPECT_FALSE(fileExists(dir / "KESTRANE.OLD"));
  }

  TempDir stage, dir;
};

TEST_P(BatchInstallTest, UnderCronTheLastCompleteListingOutlivesFailedRuns) {
  const std::string users = dir / "BOARD/MWORK/USERS.DAT";
  expectComplete();

  // After the channel opens: a USERS.DAT that nobody may read, only write,
  // opens at step 1000 and fails at its first read. KESTRANE.TXT is empty.
  chmod(users.c_str(), 0222);
  expectFailure("Error 75 in line 1070 .", "KESTRANE.TXT keeps the 0 sheets written before the failure");
  EXPECT_EQ(readFile(dir / "KESTRANE.TXT"), "");
  chmod(users.c_str(), 0644);
  expectComplete();

  // Before the channel opens: the board's folder is gone. KESTRANE.TXT,
  // kept as KESTRANE.OLD before the run, is not there.
  fs::rename(dir / "BOARD", dir / "GONE");
  expectFailure("Error 76 in line 70 .", "it ended before it opened KESTRANE.TXT");
  EXPECT_FALSE(fileExists(dir / "KESTRANE.TXT"));
  // And after again: what the failed run before left is no complete listing.
  fs::rename(dir / "GONE", dir / "BOARD");
  chmod(users.c_str(), 0222);
  expectFailure("Error 75 in line 1070 .", "KESTRANE.TXT keeps the 0 sheets written before the failure");
  fs::rename(dir / "BOARD", dir / "GONE");
  expectFailure("Error 76 in line 70 .",
                "it ended before it opened KESTRANE.TXT, which still holds what an earlier run left there");
  EXPECT_EQ(readFile(dir / "KESTRANE.TXT"), "");

  fs::rename(dir / "GONE", dir / "BOARD");
  chmod(users.c_str(), 0644);
  expectComplete();
}

std::string installName(const ::testing::TestParamInfo<Install>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(BothInstalls, BatchInstallTest,
                         ::testing::Values(Install{"MakeInstall", "/usr/local"}, Install{"DebianPackage", "/usr"}),
                         installName);

// The glyphs of the PC's screen for the bytes 0 to 255, in UTF-8: 0 and 255
// as a blank, the control bytes as their pictures.
const char* const screenGlyphs[256] = {
    " ", "☺", "☻",  "♥", "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀",  "♪", "♫", "☼",  //
    "►", "◄", "↕",  "‼", "¶", "§", "▬", "↨", "↑", "↓", "→", "←", "∟",  "↔", "▲", "▼",  //
    " ", "!", "\"", "#", "$", "%", "&", "'", "(", ")", "*", "+", ",",  "-", ".", "/",  //
    "0", "1", "2",  "3", "4", "5", "6", "7", "8", "9", ":", ";", "<",  "=", ">", "?",  //
    "@", "A", "B",  "C", "D", "E", "F", "G", "H", "I", "J", "K", "L",  "M", "N", "O",  //
    "P", "Q", "R",  "S", "T", "U", "V", "W", "X", "Y", "Z", "[", "\\", "]", "^", "_",  //
    "`", "a", "b",  "c", "d", "e", "f", "g", "h", "i", "j", "k", "l",  "m", "n", "o",  //
    "p", "q", "r",  "s", "t", "u", "v", "w", "x", "y", "z", "{", "|",  "}", "~", "⌂",  //
    "Ç", "ü", "é",  "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î",  "ì", "Ä", "Å",  //
    "É", "æ", "Æ",  "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£",  "¥", "₧", "ƒ",  //
    "á", "í", "ó",  "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬", "½", "¼",  "¡", "«", "»",  //
    "░", "▒", "▓",  "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝",  "╜", "╛", "┐",  //
    "└", "┴", "┬",  "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠",  "═", "╬", "╧",  //
    "╨", "╤", "╥",  "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄",  "▌", "▐", "▀",  //
    "α", "ß", "Γ",  "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞",  "φ", "ε", "∩",  //
    "≡", "±", "≥",  "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ",  "²", "■", " ",  //
};

// A board whose users' names, aliases and cities hold every byte from 0 to
// 255, sixteen to a text, each text ended by a '|' so none is trimmed.
std::vector<UserFields> everyByteUsers() {
  std::vector<UserFields> users;
  std::string texts[3];
  int filled = 0;
  for (int b = 0; b < 256; b += 16) {
    std::string text;
    for (int k = b; k < b + 16; ++k) text.push_back(static_cast<char>(k));
    texts[filled++] = text + "|";
    if (filled == 3 || b + 16 == 256) {
      UserFields user = plainUser("X");
      user.name = texts[0];
      user.alias = filled > 1 ? texts[1] : "A";
      user.city = filled > 2 ? texts[2] : "C";
      users.push_back(user);
      filled = 0;
    }
  }
  return users;
}

// Checks a UTF-8 copy: valid UTF-8 with no control byte but LF (and CR
// before it with `crlf`), and FF only as the form-feed line; as many lines
// as the listing; and each of the sixteen texts shown glyph by glyph.
void expectSafeCopy(const std::string& copy, const std::string& listing, bool crlf) {
  std::size_t lineEnds = 0;
  for (std::size_t i = 0; i < copy.size(); ++i) {
    const auto c = static_cast<unsigned char>(copy[i]);
    if (c == '\n') {
      ++lineEnds;
      continue;
    }
    if (c == '\r' && crlf && i + 1 < copy.size() && copy[i + 1] == '\n') continue;
    if (c == '\f' && (i == 0 || copy[i - 1] == '\n') && copy.compare(i + 1, crlf ? 2 : 1, crlf ? "\r\n" : "\n") == 0)
      continue;
    ASSERT_TRUE(c >= 0x20 && c != 0x7F) << "control byte " << int(c) << " at byte " << i;
  }
  std::size_t listingLineEnds = 0;
  for (std::size_t at = listing.find("\r\n"); at != std::string::npos; at = listing.find("\r\n", at + 2))
    ++listingLineEnds;
  EXPECT_EQ(lineEnds, listingLineEnds);
  // Valid UTF-8: iconv takes it whole.
  TempDir scratch;
  writeFile(scratch / "copy", copy);
  EXPECT_EQ(std::system(("iconv -f UTF-8 -t UTF-32 " + quoted(scratch / "copy") + " >/dev/null").c_str()), 0);
  for (int b = 0; b < 256; b += 16) {
    std::string shown;
    for (int k = b; k < b + 16; ++k) shown += screenGlyphs[k];
    EXPECT_NE(copy.find(shown + "|"), std::string::npos) << "the text of bytes " << b << " to " << b + 15;
  }
}

TEST(Utf8Copy, EveryByteOfTheTextsShowsAsItsScreenGlyph) {
  TempDir dir;
  const std::vector<UserFields> users = everyByteUsers();
  writeBoard(dir.path(), Board{users});
  RunResult batch = runBatch(dir.path(), {"-u"});
  ASSERT_EQ(batch.exitStatus, 0) << batch.errors;
  const std::string listing = readFile(dir / "KESTRANE.TXT");
  // The listing keeps the texts' bytes as they are, ESC and all.
  ASSERT_NE(listing.find(std::string("\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f|")),
            std::string::npos);
  const std::string copy = readFile(dir / "KESTRANE-UTF8.TXT");
  expectSafeCopy(copy, listing, false);

  // The converter on its own, from a file and from standard input, with
  // and without CR.
  for (const bool crlf : {false, true}) {
    SCOPED_TRACE(crlf ? "-c" : "LF");
    RunOptions fromFile;
    fromFile.program = KESTRANE_UTF8;
    fromFile.workingDirectory = dir.path();
    fromFile.arguments =
        crlf ? std::vector<std::string>{"-c", dir / "KESTRANE.TXT"} : std::vector<std::string>{dir / "KESTRANE.TXT"};
    RunResult converted = runRedirected(fromFile);
    EXPECT_EQ(converted.exitStatus, 0) << converted.errors;
    EXPECT_EQ(converted.errors, "");
    expectSafeCopy(converted.output, listing, crlf);
    RunOptions fromInput;
    fromInput.program = KESTRANE_UTF8;
    fromInput.workingDirectory = dir.path();
    if (crlf) fromInput.arguments = {"-c"};
    fromInput.input = listing;
    EXPECT_EQ(runRedirected(fromInput).output, converted.output);
  }
  EXPECT_EQ(readFile(dir / "KESTRANE-UTF8.TXT"), copy);
}

TEST(Utf8Copy, AFileThatCannotBeReadIsAFailure) {
  TempDir dir;
  RunOptions options;
  options.program = KESTRANE_UTF8;
  options.arguments = {dir / "KESTRANE.TXT"};
  options.workingDirectory = dir.path();
  RunResult result = runRedirected(options);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.errors, "kestrane-utf8: " + dir / "KESTRANE.TXT" + ": No such file or directory\n");
}

}  // namespace
}  // namespace kestrane::e2e
