// Odd files and surroundings through the real program: backups beside its
// files, real refusals for an unprivileged user, KESTRANE.TXT that is no
// ordinary file, a working directory removed at the prompt, a closed
// standard input, a KESTRANE.CFG that never ends.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "e2e/board.h"
#include "e2e/harness.h"
#include "e2e/listing_support.h"

namespace kestrane::e2e {
namespace {

namespace fs = std::filesystem;

const std::string formFeedLine = "\x0c\r\n";

std::string threeSheets() {
  std::string listing;
  for (int r = 1; r <= 3; ++r) listing += aliceSheetInFile(3, r) + formFeedLine;
  return listing;
}

RunResult listToFile(const std::string& directory, bool unprivileged = false) {
  RunOptions options;
  options.workingDirectory = directory;
  options.input = "f" + std::string(20, 'x');
  options.unprivileged = unprivileged;
  return runRedirected(options);
}

// A backup or a near name beside one of the program's files never stands in
// for it.
TEST(BackupNames, NeverStandInForTheProgramsFiles) {
  struct Case {
    const char* name;
    const char* original;  // renamed to `name`, or "" to add `name` beside the file
    const char* expected;  // the end of the screen
    bool listed;           // KESTRANE.TXT holds the three sheets
  };
  const Case cases[] = {
      {"KESTRANE.TXT~", "", "[Esc]? f", true},
      {"kestrane.txt2", "", "[Esc]? f", true},
      {"KESTRANE.TXT_old", "", "[Esc]? f", true},
      {"KESTRANE.CFG~", "KESTRANE.CFG", "\nKESTRANE.CFG not found.\n", false},
      {"USERS.DAT~", "BOARD/MWORK/USERS.DAT", "[Esc]? f", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writeBoard(dir.path(), Board{{alice(), alice(), alice()}});
    const std::string original = *c.original ? dir / c.original : "";
    const std::string backup = *c.original ? fs::path(original).replace_filename(c.name).string() : dir / c.name;
    if (*c.original) {
      fs::rename(original, backup);
    } else {
      writeFile(backup, "an editor's backup");
    }
    const std::string kept = readFile(backup);
    RunResult result = listToFile(dir.path());
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_TRUE(result.output.ends_with(c.expected)) << result.output;
    EXPECT_EQ(readFile(backup), kept) << "the backup was written";
    if (c.listed) {
      EXPECT_EQ(readFile(dir / "KESTRANE.TXT"), threeSheets());
    }
    if (std::string(c.name) == "USERS.DAT~") {
      // The missing file is created empty; the listing has no sheet.
      EXPECT_EQ(readFile(original), "");
      EXPECT_EQ(readFile(dir / "KESTRANE.TXT"), "");
    }
  }
}

// Real refusals, for a user who is not root.
TEST(Permissions, ARefusedDirectoryOnThePathIsAnAccessError) {
  struct Case {
    const char* what;
    const char* path;  // made unsearchable for others (mode 0700), or a file
    const char* expected;
  };
  const Case cases[] = {
      {"MWORK without search permission", "BOARD/MWORK", "\nError 75 in line 70 .\n"},
      {"the main directory without search permission", "BOARD", "\nError 75 in line 70 .\n"},
      {"the working directory without search permission", ".", "\nError 75 in line 50 .\n"},
      {"a KESTRANE.TXT of another user", "KESTRANE.TXT", "\nError 75 in line 1050 .\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    writeBoard(dir.path(), Board{{alice()}});
    for (const char* open : {"", "BOARD", "BOARD/MWORK"}) chmod((dir / open).c_str(), 0777);
    if (std::string(c.path) == "KESTRANE.TXT") {
      writeFile(dir / c.path, "root's");
      chmod((dir / c.path).c_str(), 0644);
    } else {
      chmod((dir / c.path).c_str(), 0700);
    }
    auto before = snapshot(dir.path());
    RunResult result = listToFile(dir.path(), true);
    EXPECT_EQ(result.exitStatus, 0) << result.errors;
    EXPECT_TRUE(result.output.ends_with(c.expected)) << result.output;
    EXPECT_EQ(snapshot(dir.path()), before);
  }
}

// KESTRANE.TXT that is not an ordinary file: whatever can be written takes
// the listing as it is; only an ordinary file is cut.
TEST(SpecialTextFile, ADeviceOrAFifoTakesTheListing) {
  TempDir dir;
  writeBoard(dir.path(), Board{{alice(), alice(), alice()}});
  auto board = snapshot(dir / "BOARD");

  fs::create_symlink("/dev/null", dir / "KESTRANE.TXT");
  RunResult toNull = listToFile(dir.path());
  EXPECT_EQ(toNull.exitStatus, 0);
  EXPECT_TRUE(toNull.output.ends_with("[Esc]? f")) << toNull.output;
  EXPECT_TRUE(fs::is_symlink(dir / "KESTRANE.TXT"));

  // A full device is a full disk: the first write-out meets it, when the
  // sheet's line of step 2240 brings its byte 513.
  fs::remove(dir / "KESTRANE.TXT");
  fs::create_symlink("/dev/full", dir / "KESTRANE.TXT");
  RunResult toFull = listToFile(dir.path());
  EXPECT_EQ(toFull.exitStatus, 0);
  EXPECT_TRUE(toFull.output.ends_with("\nError 61 in line 2240 .\n")) << toFull.output;

  // A FIFO with a reader gets every byte.
  fs::remove(dir / "KESTRANE.TXT");
  ASSERT_EQ(mkfifo((dir / "KESTRANE.TXT").c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] {
    const int fd = open((dir / "KESTRANE.TXT").c_str(), O_RDONLY);
    char buffer[4096];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0) received.append(buffer, static_cast<std::size_t>(got));
    close(fd);
  });
  // The reader is there before the program opens the FIFO: it waits in open
  // until the program comes, and reads to the end.
  RunResult toFifo;
  for (int tries = 0; tries < 200; ++tries) {
    toFifo = listToFile(dir.path());
    if (!toFifo.output.ends_with("\nError 71 in line 1050 .\n")) break;  // the reader was not in open yet
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  reader.join();
  EXPECT_EQ(toFifo.exitStatus, 0);
  EXPECT_TRUE(toFifo.output.ends_with("[Esc]? f")) << toFifo.output;
  EXPECT_EQ(received, threeSheets());
  EXPECT_EQ(snapshot(dir / "BOARD"), board);
}

TEST(SpecialTextFile, AFifoWithoutAReaderIsNotReady) {
  TempDir dir;
  writeBoard(dir.path(), Board{{alice()}});
  ASSERT_EQ(mkfifo((dir / "KESTRANE.TXT").c_str(), 0600), 0);
  RunResult result = listToFile(dir.path());
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_TRUE(result.output.ends_with("\nError 71 in line 1050 .\n")) << result.output;
}

// The board's files are never written, also not through another name.
TEST(SpecialTextFile, ABoardFileUnderAnotherNameIsRefused) {
  struct Case {
    const char* what;
    const char* target;
    bool hardLink;
  };
  const Case cases[] = {
      {"hard link to USERS.DAT", "BOARD/MWORK/USERS.DAT", true},
      {"symbolic link to USERS.DAT", "BOARD/MWORK/USERS.DAT", false},
      {"symbolic link to USERS.SUP", "BOARD/MWORK/USERS.SUP", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    writeBoard(dir.path(), Board{{alice(), alice()}});
    auto board = snapshot(dir / "BOARD");
    if (c.hardLink) {
      fs::create_hard_link(dir / c.target, dir / "KESTRANE.TXT");
    } else {
      fs::create_symlink(dir / c.target, dir / "KESTRANE.TXT");
    }
    RunResult result = listToFile(dir.path());
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_TRUE(result.output.ends_with("\nError 75 in line 1050 .\n")) << result.output;
    EXPECT_EQ(snapshot(dir / "BOARD"), board);
  }
}

// The working directory removed while the prompt waits: nothing is written
// anywhere else, and a relative item lists no other board.
TEST(WorkingDirectory, RemovedAtThePromptNamesNoOtherDirectory) {
  if (access("/", W_OK) != 0) GTEST_SKIP() << "needs to write a decoy board in /";
  struct Case {
    const char* what;
    bool relativeItem;
    const char* expected;
  };
  const Case cases[] = {
      {"KESTRANE.TXT", false, "\nError 76 in line 1050 .\n"},
      {"a relative item", true, "\nError 76 in line 1000 .\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string name = "KE" + std::to_string(getpid() % 1000000);
    const std::string run = dir / "run";
    writeBoard(run, Board{{alice()}});
    // The board: below the working directory for the relative item, beside
    // it otherwise, so that only KESTRANE.TXT is to be made in it. And one
    // by that name in the root, where a lost working directory would look.
    const std::string board = (c.relativeItem ? run : dir.path()) + "/" + name;
    fs::rename(run + "/BOARD", board);
    const std::string decoy = "/" + name;
    writeBoard(decoy, Board{{alice()}});
    fs::remove(decoy + "/KESTRANE.CFG");
    writeFile(run + "/KESTRANE.CFG", (c.relativeItem ? name : board) + "\r\n");
    auto decoyBefore = snapshot(decoy);
    ASSERT_FALSE(fileExists("/KESTRANE.TXT"));

    RunOptions options;
    options.workingDirectory = run;
    RunningProgram program(options);
    ASSERT_TRUE(program.waitForOutput("[Esc]? "));
    fs::remove_all(run);
    program.send("f");
    program.closeInput();
    RunResult result = program.wait();
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_TRUE(result.output.ends_with(c.expected)) << result.output;
    EXPECT_FALSE(fileExists("/KESTRANE.TXT"));
    EXPECT_EQ(snapshot(decoy), decoyBefore) << "the board in / was touched";
    fs::remove_all(decoy);
    fs::remove("/KESTRANE.TXT");
  }
}

TEST(StandardInput, ClosedIsAnInputThatHasEnded) {
  TempDir dir;
  writeBoard(dir.path(), Board{{alice()}});
  RunOptions options;
  options.workingDirectory = dir.path();
  options.closeStandardInput = true;
  RunResult result = runRedirected(options);
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_TRUE(result.output.ends_with("[Esc]? ")) << result.output;
  EXPECT_FALSE(fileExists(dir / "KESTRANE.TXT"));
}

// KESTRANE.CFG whose first item never ends: read no further than a directory
// name could reach, in bounded memory, and refused as a bad name.
TEST(Configuration, AnItemThatNeverEndsIsABadFileName) {
  TempDir dir;
  writeBoard(dir.path(), Board{{alice()}});
  {
    std::ofstream huge(dir / "KESTRANE.CFG", std::ios::binary | std::ios::trunc);
    const std::string block(1 << 20, 'Q');
    for (int i = 0; i < 200; ++i) huge.write(block.data(), static_cast<std::streamsize>(block.size()));
  }
  RunOptions options;
  options.workingDirectory = dir.path();
  options.memoryLimit = std::uint64_t{100} << 20;
  RunResult huge = runRedirected(options);
  EXPECT_EQ(huge.signal, 0);
  EXPECT_EQ(huge.exitStatus, 0) << huge.errors.substr(0, 2000);
  EXPECT_TRUE(huge.output.ends_with("\nError 64 in line 50 .\n")) << huge.output;

  fs::remove(dir / "KESTRANE.CFG");
  fs::create_symlink("/dev/zero", dir / "KESTRANE.CFG");
  RunResult zeros = runRedirected(options);
  EXPECT_EQ(zeros.exitStatus, 0);
  EXPECT_TRUE(zeros.output.ends_with("\nError 64 in line 50 .\n")) << zeros.output;
}

}  // namespace
}  // namespace kestrane::e2e
