/*
 * Runs PosixFileSystem against real files, directories, links, FIFOs and devices, and checks the
 * fault, the output arguments and what is left on disk. The fixture gives each test a temporary
 * directory of its own and a file system with the waits it needs. Entries are mostly prepared with
 * the standard library, so that the class under test does not vouch for itself. Since the working
 * directory is taken at construction, a test about it changes directory first and then makes its
 * own PosixFileSystem. Output arguments often start with a wrong value, which shows that the call
 * has set them.
 */
#include "posix/posix_file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "testkit/temp_dir.h"

namespace kestrane::posix {

using namespace host;
namespace {

namespace fs = std::filesystem;

// The table knows only the error number, so ENOENT is always noFile here; that a directory is
// missing instead is found out from the path, by the calls that have one. The last rows are errors
// without a fault of their own.
TEST(FaultFromErrno, MapsTheOperatingSystemsAnswers) {
  const struct {
    int error;
    FileFault fault;
  } cases[] = {
      {0, FileFault::none},
      {ENOENT, FileFault::noFile},        {ENOTDIR, FileFault::noPath},
      {EACCES, FileFault::denied},        {EPERM, FileFault::denied},
      {EBUSY, FileFault::locked},         {ETXTBSY, FileFault::locked},
      {EAGAIN, FileFault::locked},        {EWOULDBLOCK, FileFault::locked},
      {EROFS, FileFault::readOnly},
      {ENOSPC, FileFault::full},          {EDQUOT, FileFault::full},
      {EFBIG, FileFault::full},
      {EMFILE, FileFault::tooManyFiles},  {ENFILE, FileFault::tooManyFiles},
      {EISDIR, FileFault::isDirectory},
      {ENXIO, FileFault::notReady},       {ENODEV, FileFault::notReady},
      {ENOMEDIUM, FileFault::notReady},
      {EIO, FileFault::media},
      {EINVAL, FileFault::other},         {ENAMETOOLONG, FileFault::other},
      {ELOOP, FileFault::other},          {EEXIST, FileFault::other},
  };
  // EXPECT goes on after a wrong row, and the message names its number, so one run shows every row
  // that is off.
  for (const auto& c : cases) EXPECT_EQ(faultFromErrno(c.error), c.fault) << "errno " << c.error;
}

// The order of the members matters: `dir` is taken from `temp`, `waits` is made from the two
// before it, and `files` holds a reference to `waits`. Destruction runs the other way, so `files`
// goes before what it refers to.
class PosixFileSystemTest : public ::testing::Test {
 protected:

  std::string path(const std::string& name) const { return (dir / name).string(); }
  void writeFile(const std::string& name, const std::string& content) const {
    // The stream is a temporary and closes at the end of the statement, so the content is in the
    // file on return. An existing file is replaced.
    std::ofstream(dir / name, std::ios::binary) << content;
  }
  // A file that cannot be opened reads as an empty string, so an expected "" does not prove that
  // the file is there.
  std::string readFile(const std::string& name) const {
    std::ifstream in(dir / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  testkit::TempDir temp{"kestrane-fs"};
  const fs::path dir{temp.path()};
  SignalEvents events;
  WaitPreparation preparation;
  Waits waits{events, preparation};
  // Its working directory is that of the test process, not `dir`; the tests reach their files
  // through path().
  PosixFileSystem files{waits};
};

// Runs `body` with the process in `where`, then goes back.
template <typename Body>
void inDirectory(const fs::path& where, Body body) {
  const fs::path before = fs::current_path();
  fs::current_path(where);
  // An ASSERT that fails inside the body leaves only the body, so the way back is still taken and
  // later tests start where they should.
  body();
  fs::current_path(before);
}

TEST_F(PosixFileSystemTest, WorkingDirectoryIsTakenOnceInComponents) {
  fs::create_directory(dir / "sub dir");
  std::optional<std::vector<std::string>> components, later, root;
  inDirectory(dir / "sub dir", [&] {
    PosixFileSystem held(waits);
    // Made in "sub dir", then asked only after the process has moved to "/": both answers must
    // still be the first directory.
    fs::current_path("/");
    components = held.workingDirectory();
    later = held.workingDirectory();
    // The root is known but has no components: an empty list, unlike the nullopt for a directory
    // that is not known.
    root = PosixFileSystem(waits).workingDirectory();
  });
  std::vector<std::string> expected;
  // The system gives the working directory with links resolved, and the temporary directory may
  // lie behind one, hence canonical. The first part of an absolute path is "/", which is not a
  // component.
  for (const auto& part : fs::canonical(dir / "sub dir")) {
    if (part != "/") expected.push_back(part.string());
  }
  EXPECT_EQ(components, expected);
  EXPECT_EQ(later, expected) << "a change of directory after the start does not count";
  EXPECT_EQ(root, std::vector<std::string>{});
}

// The working directory removed (or renamed) during the run: nothing is
// found or created in its place, nor in the directory that now has its name.
TEST_F(PosixFileSystemTest, AWorkingDirectoryRemovedDuringTheRunIsNeverAnother) {
  fs::create_directory(dir / "run");
  const std::string run = path("run");
  inDirectory(run, [&] {
    PosixFileSystem held(waits);
    fs::remove(run);
    fs::create_directory(run);  // another directory by the same name
    // Bait: a look-up by name alone would find this file, and the calls below must not.
    std::ofstream(run + "/KESTRANE.CFG") << "x";
    FileHandle h = -1;
    EXPECT_EQ(held.entryKind(run + "/KESTRANE.CFG"), EntryKind::missing);
    // Not noFile: the directory held has itself been removed, so it is the path that is missing.
    EXPECT_EQ(held.open(run + "/KESTRANE.CFG", Access::readOnly, h), FileFault::noPath);
    EXPECT_EQ(held.open("KESTRANE.CFG", Access::readOnly, h), FileFault::noPath);
    EXPECT_EQ(held.create(run + "/KESTRANE.TXT"), FileFault::noPath);
    EXPECT_EQ(held.create("BRD/MWORK/USERS.SUP"), FileFault::noPath);
    std::vector<std::string> names{"stale"};
    // The held directory can still be listed and is empty. The name put in beforehand must be gone
    // as well.
    EXPECT_EQ(held.listDirectory(run, names), FileFault::none);
    EXPECT_TRUE(names.empty());
    EXPECT_FALSE(fs::exists(run + "/KESTRANE.TXT"));
    EXPECT_FALSE(fs::exists("/KESTRANE.TXT"));
  });
  // Started in a removed directory: it is not known at all.
  fs::create_directory(dir / "gone");
  inDirectory(dir / "gone", [&] {
    fs::remove(dir / "gone");
    // Nothing can be held here, as the system has no path to give for a removed directory.
    EXPECT_EQ(PosixFileSystem(waits).workingDirectory(), std::nullopt);
  });
}

TEST_F(PosixFileSystemTest, ARenamedWorkingDirectoryIsStillTheOneHeld) {
  fs::create_directory(dir / "run");
  writeFile("run/KESTRANE.CFG", "held");
  inDirectory(dir / "run", [&] {
    PosixFileSystem held(waits);
    fs::rename(dir / "run", dir / "moved");
    FileHandle h = -1;
    // No entry has this path any more. It opens because a path in the working directory is taken
    // relative to the descriptor, which follows the directory to its new name.
    ASSERT_EQ(held.open(path("run/KESTRANE.CFG"), Access::readOnly, h), FileFault::none);
    std::uint8_t buffer[8];
    std::size_t got = 0;
    EXPECT_EQ(held.readAt(h, 0, buffer, got), FileFault::none);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), got), "held");
    held.close(h);
  });
}

TEST_F(PosixFileSystemTest, OpenOutputCreatesInOneStepAndFollowsOnlyALinkThatWasThere) {
  FileHandle h = -1;
  bool regular = false;
  ASSERT_EQ(files.openOutput(path("NEW.TXT"), true, h, regular), FileFault::none);
  EXPECT_TRUE(regular);
  files.close(h);
  EXPECT_TRUE(fs::is_regular_file(dir / "NEW.TXT"));

  // A link that appeared where a new file was to be made is not followed.
  writeFile("target", "keep");
  fs::create_symlink(dir / "target", dir / "RACE.TXT");
  // Asked to create, the call finds the name taken and does not follow the link. Which fault it
  // gives is left open; that the target keeps its content is what counts.
  EXPECT_NE(files.openOutput(path("RACE.TXT"), true, h, regular), FileFault::none);
  EXPECT_EQ(readFile("target"), "keep");

  // A link that was there is followed: to /dev/null, a device.
  fs::create_symlink("/dev/null", dir / "NULL.TXT");
  ASSERT_EQ(files.openOutput(path("NULL.TXT"), false, h, regular), FileFault::none);
  EXPECT_FALSE(regular);
  files.close(h);

  // A FIFO without a reader is a device that is not ready.
  ASSERT_EQ(::mkfifo(path("FIFO.TXT").c_str(), 0600), 0);
  // Opening a FIFO for writing without waiting fails with ENXIO when nobody reads it, which the
  // table gives as notReady.
  EXPECT_EQ(files.openOutput(path("FIFO.TXT"), false, h, regular), FileFault::notReady);

  // The same file under two names.
  writeFile("A", "a");
  // A hard link is a second name for one inode, so sameFile has to compare the files and not the
  // paths. NEW.TXT is the counterexample.
  fs::create_hard_link(dir / "A", dir / "B");
  FileHandle a = -1, b = -1, c = -1;
  ASSERT_EQ(files.open(path("A"), Access::readOnly, a), FileFault::none);
  ASSERT_EQ(files.openOutput(path("B"), false, b, regular), FileFault::none);
  ASSERT_EQ(files.open(path("NEW.TXT"), Access::readOnly, c), FileFault::none);
  EXPECT_TRUE(files.sameFile(a, b));
  EXPECT_FALSE(files.sameFile(a, c));
  for (FileHandle x : {a, b, c}) files.close(x);
}

TEST_F(PosixFileSystemTest, TellsWhatStandsAtAPath) {
  writeFile("F", "x");
  fs::create_directory(dir / "D");
  fs::create_symlink(dir / "F", dir / "L");
  EXPECT_EQ(files.entryKind(path("F")), EntryKind::file);
  EXPECT_EQ(files.entryKind(path("D")), EntryKind::directory);
  // A symbolic link is told as what it leads to.
  EXPECT_EQ(files.entryKind(path("L")), EntryKind::file);
  EXPECT_EQ(files.entryKind(path("none")), EntryKind::missing);
  EXPECT_EQ(files.entryKind("/dev/null"), EntryKind::other);
}

// Only ENOENT and ENOTDIR say that a name is not there; a look that fails
// otherwise (here a name longer than the system takes, as a share that went
// away answers ENOTCONN) is refused, with the fault that says why.
TEST_F(PosixFileSystemTest, ALookThatFailsSaysWhy) {
  writeFile("F", "x");
  EntryKind kind = EntryKind::file;
  EXPECT_EQ(files.lookUp(path("none"), kind), FileFault::noFile);
  EXPECT_EQ(kind, EntryKind::missing);
  // F is a file, so going through it gives ENOTDIR: the fault differs from the one above, the kind
  // does not.
  EXPECT_EQ(files.lookUp(path("F/below"), kind), FileFault::noPath);
  EXPECT_EQ(kind, EntryKind::missing);
  // A name of 5000 characters gives ENAMETOOLONG. That says nothing about whether the file is
  // there, so the kind is refused and not missing.
  EXPECT_EQ(files.lookUp(path(std::string(5000, 'n')), kind), FileFault::other);
  EXPECT_EQ(kind, EntryKind::refused);
  EXPECT_EQ(files.lookUp(path("F"), kind), FileFault::none);
  EXPECT_EQ(kind, EntryKind::file);
}

TEST_F(PosixFileSystemTest, CloseAnswersWhatTheSystemSaid) {
  writeFile("F", "x");
  FileHandle h = -1;
  ASSERT_EQ(files.open(path("F"), Access::readWrite, h), FileFault::none);
  EXPECT_EQ(files.close(h), FileFault::none);
  // No descriptor has the number -1; the system answers EBADF, which has no fault of its own.
  EXPECT_EQ(files.close(-1), FileFault::other);
}

TEST_F(PosixFileSystemTest, ListsNamesInByteOrder) {
  // The two bytes of the last but one name are above 127. Compared as signed values they would
  // come first; as bytes they come after "b", and capitals before small letters.
  for (const char* name : {"b", "B", "a", "\xc3\xa9", "Z.DAT"}) writeFile(name, "");
  fs::create_directory(dir / "MWORK");
  std::vector<std::string> names{"stale"};
  ASSERT_EQ(files.listDirectory(dir.string(), names), FileFault::none);
  EXPECT_EQ(names, (std::vector<std::string>{"B", "MWORK", "Z.DAT", "a", "b", "\xc3\xa9"}));
  EXPECT_EQ(files.listDirectory(path("missing"), names), FileFault::noPath);
  // A file in place of the directory is a missing path too.
  EXPECT_EQ(files.listDirectory(path("b"), names), FileFault::noPath);
}

TEST_F(PosixFileSystemTest, OpenTellsMissingFileFromMissingPath) {
  writeFile("FILE", "x");
  // 0 is a valid descriptor, so a failed open that left it alone would hand the caller a handle on
  // something else.
  FileHandle h = 0;
  EXPECT_EQ(files.open(path("NONE"), Access::readOnly, h), FileFault::noFile);
  EXPECT_EQ(h, -1);
  EXPECT_EQ(files.open(path("NODIR/NONE"), Access::readWrite, h), FileFault::noPath);
  EXPECT_EQ(files.open(path("FILE/NONE"), Access::readOnly, h), FileFault::noPath);
  EXPECT_EQ(files.create(path("NODIR/NEW")), FileFault::noPath);
  EXPECT_EQ(files.create(path("FILE/NEW")), FileFault::noPath);
}

TEST_F(PosixFileSystemTest, ADirectoryIsNeverOpenedAsAFile) {
  fs::create_directory(dir / "D");
  // Read-only is the case that needs care: the system itself lets a directory be opened for
  // reading and refuses only the writing modes.
  for (Access a : {Access::readOnly, Access::readWrite, Access::writeOnly}) {
    FileHandle h = 0;
    EXPECT_EQ(files.open(path("D"), a, h), FileFault::isDirectory);
  }
}

TEST_F(PosixFileSystemTest, OpenNeverCreatesNorCutsAFile) {
  writeFile("OLD", "0123456789");
  FileHandle h = -1;
  // Write-only is the mode in which a cut at the open would be easiest to miss; the size of 10
  // shows that nothing was lost.
  ASSERT_EQ(files.open(path("OLD"), Access::writeOnly, h), FileFault::none);
  std::uint64_t bytes = 0;
  EXPECT_EQ(files.size(h, bytes), FileFault::none);
  EXPECT_EQ(bytes, 10u);
  files.close(h);
  EXPECT_EQ(readFile("OLD"), "0123456789");
  EXPECT_FALSE(fs::exists(dir / "NEW"));
  ASSERT_EQ(files.open(path("NEW"), Access::readWrite, h), FileFault::noFile);
  EXPECT_FALSE(fs::exists(dir / "NEW"));
}

TEST_F(PosixFileSystemTest, CreateMakesAnEmptyFileOnce) {
  ASSERT_EQ(files.create(path("NEW")), FileFault::none);
  EXPECT_TRUE(fs::is_regular_file(dir / "NEW"));
  EXPECT_EQ(fs::file_size(dir / "NEW"), 0u);
  // The file gets content first, because a second create that cut an empty file would leave no
  // trace.
  writeFile("NEW", "kept");
  EXPECT_NE(files.create(path("NEW")), FileFault::none);
  EXPECT_EQ(readFile("NEW"), "kept");
}

TEST_F(PosixFileSystemTest, CreatedFileFollowsTheUmask) {
  // A new file asks for mode 0666, and the mask 027 takes away writing for the group and
  // everything for others: 0640. The mask belongs to the whole process, so it is put back.
  const mode_t old = ::umask(027);
  ASSERT_EQ(files.create(path("NEW")), FileFault::none);
  ::umask(old);
  struct stat info {};
  ASSERT_EQ(::stat(path("NEW").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(PosixFileSystemTest, ReadAtReadsUpToTheEnd) {
  writeFile("DATA", "abcdefghij");
  FileHandle h = -1;
  ASSERT_EQ(files.open(path("DATA"), Access::readOnly, h), FileFault::none);
  std::uint8_t buffer[4];
  std::size_t got = 99;
  // Of the 10 bytes, position 2 fills the buffer with 4, position 8 has 2 left, and position 100
  // has none. Reading at or past the end is no fault.
  EXPECT_EQ(files.readAt(h, 2, buffer, got), FileFault::none);
  EXPECT_EQ(got, 4u);
  EXPECT_EQ(std::string(buffer, buffer + got), "cdef");
  EXPECT_EQ(files.readAt(h, 8, buffer, got), FileFault::none);
  EXPECT_EQ(got, 2u);
  EXPECT_EQ(std::string(buffer, buffer + got), "ij");
  EXPECT_EQ(files.readAt(h, 100, buffer, got), FileFault::none);
  EXPECT_EQ(got, 0u);
  // This position does not fit the signed offset of the system and must be refused, not wrapped
  // round to a negative one.
  EXPECT_EQ(files.readAt(h, UINT64_MAX - 1, buffer, got), FileFault::other);
  files.close(h);
}

// A board file past 2 GiB (a sparse one here) opens, has its whole size and
// reads at any offset, on 32-bit targets too.
TEST_F(PosixFileSystemTest, AFileBeyondTwoGibibytesOpensSizesAndReads) {
  // 3 GiB + 512 = 3221225984, above the 2147483647 that a signed 32-bit offset can hold.
  constexpr std::uint64_t lastRecord = (std::uint64_t{3} << 30) + 512;
  {
    std::ofstream out(dir / "HUGE", std::ios::binary);
    out << "first";
  }
  // Growing the file leaves a hole that reads as zeros, so the test need not write 3 GiB.
  fs::resize_file(dir / "HUGE", lastRecord);
  {
    // Opening for both input and output keeps the content, and `ate` starts at the end, so "last"
    // lands at lastRecord and the size becomes lastRecord + 4.
    std::fstream out(dir / "HUGE", std::ios::binary | std::ios::in | std::ios::out | std::ios::ate);
    out << "last";
  }
  FileHandle h = -1;
  ASSERT_EQ(files.open(path("HUGE"), Access::readOnly, h), FileFault::none);
  std::uint64_t bytes = 0;
  EXPECT_EQ(files.size(h, bytes), FileFault::none);
  EXPECT_EQ(bytes, lastRecord + 4);
  std::uint8_t buffer[8];
  std::size_t got = 99;
  // Two zeros of the hole, then the four bytes of "last": 6 of the 8 asked for, as the file ends
  // there.
  EXPECT_EQ(files.readAt(h, lastRecord - 2, buffer, got), FileFault::none);
  EXPECT_EQ(std::string(buffer, buffer + got), std::string(2, '\0') + "last");
  // Four bytes on each side of 2 GiB, so one read crosses the limit.
  EXPECT_EQ(files.readAt(h, (std::uint64_t{1} << 31) - 4, buffer, got), FileFault::none);
  EXPECT_EQ(std::string(buffer, buffer + got), std::string(8, '\0'));
  EXPECT_EQ(files.readAt(h, 0, buffer, got), FileFault::none);
  EXPECT_EQ(std::string(buffer, buffer + 5), "first");
  files.close(h);
}

TEST_F(PosixFileSystemTest, WriteAppendsAndTruncateStartsAgain) {
  writeFile("OUT", "old contents that are long");
  FileHandle h = -1;
  ASSERT_EQ(files.open(path("OUT"), Access::writeOnly, h), FileFault::none);
  // Opening does not cut the file. Without this, the 10 bytes written below would leave the other
  // 16 of the old 26 behind them.
  ASSERT_EQ(files.truncate(h), FileFault::none);
  const std::string first = "first\r\n", second = "\x0c\r\n";
  std::size_t written = 0;
  EXPECT_EQ(files.write(h, std::span(reinterpret_cast<const std::uint8_t*>(first.data()), first.size()), written),
            FileFault::none);
  EXPECT_EQ(written, first.size());
  EXPECT_EQ(files.write(h, std::span(reinterpret_cast<const std::uint8_t*>(second.data()), second.size()), written),
            FileFault::none);
  files.close(h);
  EXPECT_EQ(readFile("OUT"), "first\r\n\x0c\r\n");

  // Truncating after writes puts the next write at the start again.
  ASSERT_EQ(files.open(path("OUT"), Access::readWrite, h), FileFault::none);
  // Three bytes move the position to 3. If truncate only cut the file, the next byte would land
  // there behind three zeros; the file must hold that one byte alone.
  EXPECT_EQ(files.write(h, std::span(reinterpret_cast<const std::uint8_t*>(first.data()), 3), written),
            FileFault::none);
  ASSERT_EQ(files.truncate(h), FileFault::none);
  EXPECT_EQ(files.write(h, std::span(reinterpret_cast<const std::uint8_t*>(second.data()), 1), written),
            FileFault::none);
  files.close(h);
  EXPECT_EQ(readFile("OUT"), "\x0c");
}

TEST_F(PosixFileSystemTest, TruncatingAnEmptyFileLeavesItEmptyAndWritesAtTheStart) {
  writeFile("EMPTY", "");
  FileHandle h = -1;
  ASSERT_EQ(files.open(path("EMPTY"), Access::writeOnly, h), FileFault::none);
  ASSERT_EQ(files.truncate(h), FileFault::none);
  const std::string bytes = "abc";
  std::size_t written = 0;
  EXPECT_EQ(files.write(h, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), written),
            FileFault::none);
  files.close(h);
  EXPECT_EQ(readFile("EMPTY"), "abc");

  // Through a handle that may only read, the cut is refused, empty or not.
  writeFile("EMPTY", "");
  ASSERT_EQ(files.open(path("EMPTY"), Access::readOnly, h), FileFault::none);
  // There is nothing to cut in an empty file, yet the call must not pass that off as success on a
  // handle without the right to write.
  EXPECT_NE(files.truncate(h), FileFault::none);
  files.close(h);
}

TEST_F(PosixFileSystemTest, WriteToAReadOnlyHandleIsAFault) {
  writeFile("RO", "x");
  FileHandle h = -1;
  ASSERT_EQ(files.open(path("RO"), Access::readOnly, h), FileFault::none);
  const std::uint8_t byte = 'y';
  std::size_t written = 7;
  EXPECT_EQ(files.write(h, std::span(&byte, 1), written), FileFault::other);  // EBADF
  EXPECT_EQ(written, 0u);
  files.close(h);
}

TEST_F(PosixFileSystemTest, FullDeviceReportsFull) {
  FileHandle h = -1;
  // /dev/full takes no byte and answers each write with ENOSPC. Where it cannot be opened, the
  // test is skipped.
  if (files.open("/dev/full", Access::writeOnly, h) != FileFault::none) GTEST_SKIP() << "no /dev/full";
  const std::uint8_t bytes[3] = {1, 2, 3};
  std::size_t written = 7;
  EXPECT_EQ(files.write(h, bytes, written), FileFault::full);
  EXPECT_EQ(written, 0u);
  files.close(h);
}

TEST_F(PosixFileSystemTest, AFifoDoesNotStallOpen) {
  ASSERT_EQ(::mkfifo(path("FIFO").c_str(), 0666), 0);
  FileHandle h = -1;
  // Nobody reads the FIFO: writing cannot be opened, and reading does not wait.
  EXPECT_EQ(files.open(path("FIFO"), Access::writeOnly, h), FileFault::notReady);
  // Reading opens at once although no writer is there; the waiting is left to the read.
  ASSERT_EQ(files.open(path("FIFO"), Access::readOnly, h), FileFault::none);
  files.close(h);
}

// A FIFO whose reader stops reading: the write waits for room through the
// waits, and a termination request ends it; `written` tells what the FIFO
// took, which is what its reader finds.
TEST_F(PosixFileSystemTest, AWriteToAFifoThatStopsReadingEndsOnTermination) {
  ASSERT_EQ(::mkfifo(path("FIFO.TXT").c_str(), 0600), 0);
  // The reader must be open before openOutput, which would otherwise answer notReady. It takes
  // nothing until the end, so the FIFO fills up.
  const int reader = ::open(path("FIFO.TXT").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  PosixFileSystem waiting(waits);
  FileHandle h = -1;
  bool regular = true;
  ASSERT_EQ(waiting.openOutput(path("FIFO.TXT"), false, h, regular), FileFault::none);
  EXPECT_FALSE(regular);
  EXPECT_FALSE(waiting.isOrdinaryFile(h));
  const int room = ::fcntl(reader, F_GETPIPE_SZ);
  ASSERT_GT(room, 0);
  // Once the FIFO is full, the termination request comes.
  std::thread signaller([&] {
    int held = 0;
    // At most 3000 looks, each waiting up to 10 ms for the first bytes, so a writer that never
    // fills the FIFO cannot hang the thread.
    for (int tries = 0; held < room && tries < 3000; ++tries) {
      pollfd look{reader, POLLIN, 0};
      ::poll(&look, 1, 10);
      // FIONREAD counts the waiting bytes without taking them; reading them would make room and
      // let the write go on.
      if (::ioctl(reader, FIONREAD, &held) != 0) break;
    }
    EXPECT_EQ(held, room) << "the FIFO never filled";
    // Comes from this thread because the test's own is held in writeStream. Even if the FIFO never
    // filled, the request is made, so that the write ends and the thread can be joined.
    events.noteTermination();
  });
  // Four times what the FIFO holds, so the write cannot finish: with room for 65536 bytes, 262144
  // are offered and `written` must stop at 65536.
  const std::string lots(4 * static_cast<std::size_t>(room), 'f');
  std::size_t written = 0;
  EXPECT_EQ(waiting.writeStream(h, {reinterpret_cast<const std::uint8_t*>(lots.data()), lots.size()}, written),
            FileFault::stopped);
  signaller.join();
  EXPECT_EQ(written, static_cast<std::size_t>(room));
  std::string got(lots.size(), '\0');
  EXPECT_EQ(::read(reader, got.data(), got.size()), static_cast<ssize_t>(room));
  waiting.close(h);
  ::close(reader);
}

// A FIFO cannot be read at a position: it gives the bytes that have come,
// in order, and none at its end.
TEST_F(PosixFileSystemTest, AFifoIsReadInOrderAsItsBytesCome) {
  ASSERT_EQ(::mkfifo(path("FIFO").c_str(), 0666), 0);
  FileHandle h = -1;
  ASSERT_EQ(files.open(path("FIFO"), Access::readOnly, h), FileFault::none);
  EXPECT_FALSE(files.isOrdinaryFile(h));
  // This open would wait for a reader, but `h` is one already.
  const int writer = ::open(path("FIFO").c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(::write(writer, "abc", 3), 3);
  std::uint8_t buffer[8] = {};
  std::size_t got = 0;
  // The position of 100 has no meaning for a FIFO and is passed over; the three bytes that have
  // come are given, without waiting for the buffer to fill.
  EXPECT_EQ(files.readAt(h, 100, buffer, got), FileFault::none);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer), got), "abc");
  ::close(writer);
  // With the last writer closed the FIFO is at its end, which is 0 bytes and no fault. While a
  // writer is open, an empty FIFO is waited for instead.
  EXPECT_EQ(files.readAt(h, 3, buffer, got), FileFault::none);
  EXPECT_EQ(got, 0u);
  files.close(h);
}

}  // namespace
}  // namespace kestrane::posix
