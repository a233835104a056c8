// The Windows program with redirected input under Wine: its start-up
// messages, the listing in KESTRANE.TXT (the same, byte for byte, as the
// Linux program's for the same board), and the failures of a file held by
// another program and of a full disk.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "e2e/board.h"
#include "e2e/harness.h"
#include "e2e/listing_support.h"
#include "e2e/prompt_screen.h"
#include "e2e_windows/wine.h"

namespace kestrane::e2e {
namespace {

// The transcript of the screen up to the prompt: cleared at the set-up and
// by the banner, the banner's ten lines, two empty lines and the prompt.
std::string bannerTranscript() {
  std::string text = "\f\f";
  for (const std::string& row : bannerRows) text += row + "\n";
  return text;
}

std::string promptTranscript() { return bannerTranscript() + "\n\n" + promptRow + " "; }

RunResult runWindows(const std::string& directory, const std::string& input) {
  RunOptions options;
  options.workingDirectory = directory;
  options.input = input;
  RunResult result = runRedirected(options);
  EXPECT_EQ(result.exitStatus, 0) << result.errors;
  return result;
}

TEST(WindowsStartup, TheBannerThenKestraneCfgNotFound) {
  TempDir dir;
  const RunResult result = runWindows(dir.path(), "f");
  EXPECT_EQ(result.output, bannerTranscript() + "\nKESTRANE.CFG not found.\n");
}

TEST(WindowsStartup, AMissingDataDirectoryIsError76AtStep70) {
  TempDir dir;
  writeFile(dir / "KESTRANE.CFG", "NOWHERE\r\n");
  const RunResult result = runWindows(dir.path(), "f");
  EXPECT_EQ(result.output, bannerTranscript() + "\nError 76 in line 70 .\n");
}

TEST(WindowsStartup, EscAtThePromptEndsWithNothingEchoed) {
  TempDir dir;
  writeBoard(dir.path(), Board{{alice()}});
  const RunResult result = runWindows(dir.path(), "\x1b");
  EXPECT_EQ(result.output, promptTranscript());
  EXPECT_FALSE(fileExists(dir / "KESTRANE.TXT"));
}

// A board named by the Windows form of its Linux path (drive Z: is "/").
TEST(WindowsListing, TheFileHoldsEverySheetAndItsFormFeedLine) {
  TempDir dir;
  writeBoard(dir.path(), Board{{alice(), alice(), alice()}});
  writeFile(dir / "KESTRANE.CFG", windowsPath(dir / "BOARD") + "\r\n");
  writeFile(dir / "KESTRANE.TXT", std::string(10000, 'x'));
  const RunResult result = runWindows(dir.path(), "f" + std::string(6, ' '));
  EXPECT_EQ(result.output, promptTranscript() + "f");
  EXPECT_EQ(readFile(dir / "KESTRANE.TXT"), aliceListingInFile(3));
}

// A user with every field drawn at random: texts of any code page 437
// byte, numbers of any size. The fields the sheet takes only a few values of
// are alice's.
UserFields drawnUser(std::mt19937& random) {
  UserFields user = alice();
  auto text = [&](std::size_t most) {
    std::string bytes(std::uniform_int_distribution<std::size_t>(0, most)(random), ' ');
    for (char& c : bytes) c = static_cast<char>(std::uniform_int_distribution<int>(0x20, 0xFE)(random));
    return bytes;
  };
  auto int16 = [&] { return static_cast<std::int16_t>(std::uniform_int_distribution<int>(-32768, 32767)(random)); };
  auto int32 = [&] { return static_cast<std::int32_t>(random()); };
  user.name = text(31);
  user.alias = text(31);
  user.city = text(31);
  user.phone = text(13);
  user.dob = text(9);
  user.lastCall = text(15);
  user.security = int16();
  user.numCallsTotal = int16();
  user.timeLeftToday = int16();
  user.numCallsToday = int16();
  user.filesUlTotal = int32();
  user.kDlTotal = int32();
  user.messagesPosted = int32();
  user.bytesDlToday = int32();
  return user;
}

// The same USERS.DAT gives the same KESTRANE.TXT, and the same screen, on
// both systems.
TEST(WindowsListing, TheSameBoardGivesTheSameFileAsOnLinux) {
  for (std::uint32_t draw = 1; draw <= 4; ++draw) {
    std::mt19937 random(draw);
    Board board;
    for (int n = std::uniform_int_distribution<int>(1, 6)(random); n > 0; --n)
      board.users.push_back(drawnUser(random));
    board.fileAreas = std::uniform_int_distribution<int>(0, 40)(random);
    board.conferences = std::uniform_int_distribution<int>(1, 40)(random);
    TempDir linux, windows;
    writeBoard(linux.path(), board);
    writeBoard(windows.path(), board);
    const std::string input = "F" + std::string(20, 'x');
    const RunResult onLinux = runRedirected(linuxProgram(linux.path(), input));
    const RunResult onWindows = runWindows(windows.path(), input);
    const std::string listing = readFile(linux / "KESTRANE.TXT");
    EXPECT_EQ(readFile(windows / "KESTRANE.TXT"), listing) << "draw " << draw;
    EXPECT_EQ(onWindows.output, onLinux.output) << "draw " << draw;
    EXPECT_GT(listing.size(), 0u) << "draw " << draw;
  }
}

// Keys from a pipe that pauses: the program takes each byte as it comes,
// and while it waits for the next one the listing is written out as far as
// its whole blocks go (here the first sheet and its form-feed line took the
// first three blocks).
TEST(WindowsListing, KeysFromAPipeThatPauses) {
  TempDir dir;
  writeBoard(dir.path(), Board{{alice(), alice(), alice()}});
  RunOptions options;
  options.workingDirectory = dir.path();
  options.input = "fxx";
  RunningProgram program(options);
  ASSERT_TRUE(program.waitForOutput(promptTranscript() + "f"));
  const std::string written = aliceListingInFile(3).substr(0, 3 * 512);
  const auto deadline = std::chrono::steady_clock::now() + waitLimit;
  while (!(fileExists(dir / "KESTRANE.TXT") && readFile(dir / "KESTRANE.TXT").size() >= written.size())) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the blocks were not written out while it waited";
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(readFile(dir / "KESTRANE.TXT"), written);
  program.send(std::string(4, 'x'));
  program.closeInput();
  const RunResult result = program.wait();
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.output, promptTranscript() + "f");
  EXPECT_EQ(readFile(dir / "KESTRANE.TXT"), aliceListingInFile(3));
}

// The nightly listing of the README: cmd runs the program in the board's
// folder with the keys from a file and the screen kept in a log.
TEST(WindowsListing, ANightlyListingThroughCmdWithAFileOfKeys) {
  TempDir dir;
  writeBoard(dir.path(), Board{{alice(), alice(), alice()}});
  writeFile(dir / "KEYS.TXT", "F" + std::string(1000, 'x'));
  const std::string exe = windowsPath(KESTRANE_WINDOWS_EXE);
  RunOptions options =
      windowsHelper("cmd", {"/c", "cd /d " + windowsPath(dir.path()) + " && " + exe + " < KEYS.TXT > KESTRANE.LOG"});
  const RunResult result = runRedirected(options);
  EXPECT_EQ(result.exitStatus, 0) << result.output;
  EXPECT_EQ(readFile(dir / "KESTRANE.TXT"), aliceListingInFile(3));
  EXPECT_EQ(readFile(dir / "KESTRANE.LOG"), promptTranscript() + "F");
}

// Another program holds USERS.DAT without sharing (a Windows program under
// the same Wine): the open at step 1000 is refused with 70.
TEST(WindowsListing, AUsersDatHeldByAnotherProgramIsError70) {
  TempDir dir;
  writeBoard(dir.path(), Board{{alice()}});
  RunningProgram holder(windowsHelper(KESTRANE_HOLD_FILE, {windowsPath(dir / "BOARD/MWORK/USERS.DAT")}));
  ASSERT_TRUE(holder.waitForOutput("held"));
  const RunResult result = runWindows(dir.path(), "f");
  EXPECT_EQ(result.output, promptTranscript() + "f\nError 70 in line 1000 .\n");
  holder.closeInput();
  EXPECT_EQ(holder.wait().exitStatus, 0);
}

// A drive of Wine mapped onto a file system of 8 KiB (tmpfs): KESTRANE.CFG
// takes one of its pages, KESTRANE.TXT the other, eight blocks of 512 bytes.
// The ninth block does not fit: the byte that meets it full (the first of
// the tenth) names the step; the eight blocks before stay in the file.
TEST(WindowsListing, AFullDiskIsError61WithTheBlocksBeforeKept) {
  TempDir dir;
  writeBoard(dir.path(), Board{{alice(), alice(), alice()}});
  const std::string drive = dir / "drive";
  makeDirectories(drive);
  ASSERT_EQ(mount("tmpfs", drive.c_str(), "tmpfs", 0, "size=8k"), 0) << "tmpfs cannot be mounted here";
  struct Unmount {
    std::string path;
    ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
  } unmount{drive};
  const std::filesystem::path letter = std::filesystem::path(KESTRANE_WINE_PREFIX) / "dosdevices" / "k:";
  std::filesystem::remove(letter);
  std::filesystem::create_directory_symlink(drive, letter);
  struct Unlink {
    std::filesystem::path path;
    ~Unlink() { std::filesystem::remove(path); }
  } unlink{letter};

  writeFile(drive + "/KESTRANE.CFG", windowsPath(dir / "BOARD") + "\r\n");
  const RunResult result = runWindows(drive, "f" + std::string(6, ' '));
  ASSERT_TRUE(fileExists(drive + "/KESTRANE.TXT")) << result.output;
  const std::string file = readFile(drive + "/KESTRANE.TXT");
  const std::size_t kept = 8 * 512;
  EXPECT_EQ(file, aliceListingInFile(3).substr(0, kept));
  const int step = stepWritingByte(kept + 512);
  EXPECT_EQ(result.output, promptTranscript() + "f\nError 61 in line " + std::to_string(step) + " .\n");
}

}  // namespace
}  // namespace kestrane::e2e
