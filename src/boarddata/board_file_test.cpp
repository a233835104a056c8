/*
 * Exercises a board file from open to close on a fake file system: path lookup, the open rule with
 * its fallbacks, record counts, single reads, reading ahead and closing. Tests set up files and
 * faults first, then compare the bytes, the error numbers and the calls that reached the file
 * system. The call counts matter as much as the results, since they show which accesses were
 * tried, that nothing was written and when a window was read again. The read-ahead tests share the
 * fixture's `preparation`, through which a file learns of a coming wait.
 */
#include "boarddata/board_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "host/wait_preparation.h"
#include "testkit/failure_capture.h"
#include "testkit/fake_file_system.h"

namespace kestrane::boarddata {
namespace {

using host::FileFault;
using testkit::errorCodeOf;
using Op = testkit::FakeFileSystem::Op;

constexpr const char* farea = "/board/MWORK/FAREA.DAT";

class BoardFileTest : public ::testing::Test {
 protected:
  BoardFileTest() { files.addDirectory("/board/MWORK"); }

  // Opens the file and lets it go again at once, so a successful open also goes through the
  // destructor's close. The result is 0 when nothing was raised.
  int openCode(std::string_view path, std::int32_t recordLength = 1280) {
    return errorCodeOf([&] { BoardFile file(files, path, recordLength); });
  }

  // Copies the record out, because the span points into the file's own buffer or window and is
  // overwritten by a later read.
  std::string bytes(std::span<const std::uint8_t> record) { return std::string(record.begin(), record.end()); }

  testkit::FakeFileSystem files;
  host::WaitPreparation preparation;
};

TEST_F(BoardFileTest, AMissingFileIsCreatedEmptyAndOpened) {
  {
    // The inner scope ends the file's life before the log is compared, so that the destructor's
    // close is in it.
    BoardFile file(files, "C:\\BOARD\\MWORK\\FAREA.DAT", 1280);
    EXPECT_TRUE(file.isOpen());
    EXPECT_EQ(file.hostPath(), farea);
    EXPECT_EQ(file.recordCount(), 0);
  }
  EXPECT_EQ(files.contents(farea), "");
  EXPECT_EQ(files.log, (std::vector<std::string>{"open readWrite /board/MWORK/FAREA.DAT",
                                                 "create /board/MWORK/FAREA.DAT",
                                                 "open readWrite /board/MWORK/FAREA.DAT",
                                                 "close /board/MWORK/FAREA.DAT"}));
}

TEST_F(BoardFileTest, AnExistingFileIsOpenedForReadingAndWritingAndNeverWritten) {
  // The name is stored in lower case and asked for in upper case: the lookup has to find this
  // file, or the open rule would create a second one beside it.
  files.addFile("/board/MWORK/farea.dat", std::string(2560, 'a'));
  {
    BoardFile file(files, "\\BOARD\\MWORK\\FAREA.DAT", 1280);
    EXPECT_EQ(file.recordCount(), 2);
    file.readRecord(1);
    file.close();
    EXPECT_FALSE(file.isOpen());
    // The first close sets the handle to -1, so this one and the destructor's do nothing, and one
    // close is counted below.
    file.close();
  }
  EXPECT_EQ(files.calls(Op::create), 0);
  EXPECT_EQ(files.calls(Op::openReadWrite), 1);
  EXPECT_EQ(files.calls(Op::write) + files.calls(Op::truncate), 0);
  EXPECT_EQ(files.calls(Op::close), 1);
  EXPECT_EQ(files.openHandles(), 0);
  EXPECT_EQ(files.contents("/board/MWORK/farea.dat"), std::string(2560, 'a'));
}

TEST_F(BoardFileTest, AMissingDirectoryFailsWithoutCreatingAnything) {
  EXPECT_EQ(openCode("C:\\BOARD\\NOWORK\\FAREA.DAT"), 76);
  EXPECT_EQ(openCode("C:\\NOBOARD\\MWORK\\FAREA.DAT"), 76);
  files.addFile("/board/FILE");
  // A plain file in the place of a directory counts as a missing path.
  EXPECT_EQ(openCode("C:\\BOARD\\FILE\\FAREA.DAT"), 76);
  EXPECT_EQ(openCode("D:\\BOARD\\MWORK\\FAREA.DAT"), 76);
  EXPECT_EQ(files.calls(Op::create), 0);
  EXPECT_EQ(files.openHandles(), 0);
}

// The constructor's checks have a fixed order, and the codes show it: the full form comes first
// (64, 68), then the record length (5), then the lookup on the host (76). A wrong length therefore
// cannot leave a newly created file behind.
TEST_F(BoardFileTest, ARecordLengthBelowOneFailsBeforeAnythingIsOpened) {
  EXPECT_EQ(openCode("C:\\BOARD\\MWORK\\USERS.SUP", 0), 5);
  EXPECT_EQ(openCode("C:\\BOARD\\MWORK\\USERS.SUP", -1), 5);
  EXPECT_EQ(openCode("C:\\NOBOARD\\MWORK\\USERS.SUP", 0), 5);  // before the directory is looked at
  EXPECT_EQ(openCode("C:\\BOARD\\MWORK\\USERS;SUP", 0), 64);   // after the full form
  EXPECT_EQ(openCode("D:USERS.SUP", 0), 68);
  EXPECT_EQ(files.opens() + files.calls(Op::create), 0);
  EXPECT_FALSE(files.hasFile("/board/MWORK/USERS.SUP"));
}

TEST_F(BoardFileTest, DeniedAccessFallsBackToWritingOnlyThenReadingOnly) {
  files.addFile(farea, std::string(1280, 'f'));
  files.failOn(farea, Op::openReadWrite, FileFault::denied);
  {
    BoardFile file(files, "C:\\BOARD\\MWORK\\FAREA.DAT", 1280);
    EXPECT_EQ(file.recordCount(), 1);
  }
  EXPECT_EQ(files.log[1], "open writeOnly /board/MWORK/FAREA.DAT");

  // The fault on reading and writing is still set. With the log emptied, index 2 is the third
  // open, the one for reading only.
  files.log.clear();
  files.failOn(farea, Op::openWriteOnly, FileFault::readOnly);
  {
    BoardFile file(files, "C:\\BOARD\\MWORK\\FAREA.DAT", 1280);
    EXPECT_EQ(bytes(file.readRecord(1)), std::string(1280, 'f'));
  }
  EXPECT_EQ(files.log[2], "open readOnly /board/MWORK/FAREA.DAT");

  // A write-protected disk refuses reading and writing the same way.
  files.clearFaults();
  files.failOn(farea, Op::openReadWrite, FileFault::readOnly);
  files.failOn(farea, Op::openWriteOnly, FileFault::readOnly);
  // 0 means that the open for reading only went through.
  EXPECT_EQ(openCode("C:\\BOARD\\MWORK\\FAREA.DAT"), 0);
  EXPECT_EQ(files.openHandles(), 0);
}

TEST_F(BoardFileTest, DenialForEveryAccessIsALockConflictOrAnAccessError) {
  files.addFile(farea);
  struct Case {
    FileFault readWrite, writeOnly, readOnly;
    int code;
  };
  // The fault of the last attempt decides the code. Once the first open is a denial, any failure
  // of the second leads on to the third, so denied, other, locked ends as 70, and denied, denied,
  // media as 75.
  const Case cases[] = {
      {FileFault::denied, FileFault::denied, FileFault::denied, 75},
      {FileFault::locked, FileFault::locked, FileFault::locked, 70},
      {FileFault::denied, FileFault::denied, FileFault::locked, 70},
      {FileFault::locked, FileFault::locked, FileFault::denied, 75},
      {FileFault::readOnly, FileFault::readOnly, FileFault::denied, 75},
      {FileFault::denied, FileFault::other, FileFault::locked, 70},
      {FileFault::denied, FileFault::denied, FileFault::media, 75},
  };
  for (const Case& c : cases) {
    files.clearFaults();
    files.failOn(farea, Op::openReadWrite, c.readWrite);
    files.failOn(farea, Op::openWriteOnly, c.writeOnly);
    files.failOn(farea, Op::openReadOnly, c.readOnly);
    EXPECT_EQ(openCode("C:\\BOARD\\MWORK\\FAREA.DAT"), c.code) << host::nameOf(c.readOnly);
  }
}

TEST_F(BoardFileTest, OtherOpenFailuresAreAccessErrors) {
  files.addFile(farea);
  for (FileFault fault : {FileFault::other, FileFault::tooManyFiles, FileFault::notReady, FileFault::full}) {
    files.failOn(farea, Op::openReadWrite, fault);
    EXPECT_EQ(openCode("C:\\BOARD\\MWORK\\FAREA.DAT"), 75) << host::nameOf(fault);
  }
  // Only denied, locked and readOnly start the fallback; these faults are raised straight from the
  // first open.
  EXPECT_EQ(files.calls(Op::openWriteOnly), 0);
  // A directory that bears the file's name is found by the lookup but does not open as a file.
  files.addDirectory("/board/MWORK/MCONF.DAT");
  EXPECT_EQ(openCode("C:\\BOARD\\MWORK\\MCONF.DAT"), 75);
}

TEST_F(BoardFileTest, ACreationThatIsRefused) {
  const std::pair<FileFault, int> cases[] = {
      {FileFault::full, 67}, {FileFault::tooManyFiles, 67}, {FileFault::denied, 75},
      {FileFault::readOnly, 75}, {FileFault::other, 75},
  };
  for (const auto& [fault, code] : cases) {
    files.failOn(farea, Op::create, fault);
    EXPECT_EQ(openCode("C:\\BOARD\\MWORK\\FAREA.DAT"), code) << host::nameOf(fault);
  }
  EXPECT_FALSE(files.hasFile(farea));
  // One open for each of the five cases: it reports the missing file, and the refused creation
  // then raises at once.
  EXPECT_EQ(files.calls(Op::openReadWrite), 5);  // no second open after a refused creation
}

TEST_F(BoardFileTest, AFileCreatedButThenDeniedFallsBackAsWell) {
  // The first open has to report the missing file so that the creation runs; the denial is meant
  // for the open that follows it.
  files.failOn(farea, Op::openReadWrite, FileFault::denied, 1);
  BoardFile file(files, "C:\\BOARD\\MWORK\\FAREA.DAT", 1280);
  EXPECT_EQ(files.log.back(), "open writeOnly /board/MWORK/FAREA.DAT");
}

TEST_F(BoardFileTest, RecordCountIsWholeRecordsOfTheCurrentSize) {
  const std::pair<std::size_t, std::int32_t> areaSizes[] = {{0, 0}, {1279, 0}, {1280, 1}, {2559, 1}, {12800, 10}};
  for (const auto& [size, count] : areaSizes) {
    files.addFile(farea, std::string(size, '\0'));
    EXPECT_EQ(BoardFile(files, "C:\\BOARD\\MWORK\\FAREA.DAT", 1280).recordCount(), count) << size;
  }
  const std::pair<std::size_t, std::int32_t> userSizes[] = {{0, 0}, {255, 0}, {256, 1}, {1000, 3}};
  for (const auto& [size, count] : userSizes) {
    files.addFile("/board/MWORK/USERS.DAT", std::string(size, 'u'));
    EXPECT_EQ(BoardFile(files, "C:\\BOARD\\MWORK\\USERS.DAT", 256).recordCount(), count) << size;
  }
  // This file is opened before its contents are replaced. The count asks for the size at each call
  // and keeps none, so it sees 2048 / 256 = 8.
  BoardFile users(files, "C:\\BOARD\\MWORK\\USERS.DAT", 256);
  files.addFile("/board/MWORK/USERS.DAT", std::string(2048, 'u'));
  EXPECT_EQ(users.recordCount(), 8);
}

TEST_F(BoardFileTest, SizesOf2To31BytesOrMoreCountAsTheLargest32BitSize) {
  files.addFile("/board/MWORK/USERS.DAT");
  BoardFile users(files, "C:\\BOARD\\MWORK\\USERS.DAT", 256);
  // The size is capped at 2147483647 before the division, which gives 8388607 whole records. Cut
  // to its low 32 bits instead, 2^32 + 512 would count as 2. The last two sizes stand on either
  // side of a record boundary: 8388607 x 256 = 2147483392.
  const std::pair<std::uint64_t, std::int32_t> cases[] = {
      {2147483647u, 8388607}, {2147483648u, 8388607}, {(1ull << 32) + 512, 8388607}, {2147483392u, 8388607},
      {2147483391u, 8388606}};
  for (const auto& [size, count] : cases) {
    files.reportSize("/board/MWORK/USERS.DAT", size);
    EXPECT_EQ(users.recordCount(), count) << size;
  }
}

TEST_F(BoardFileTest, RecordsPastTheEndReadAsZeros) {
  std::string supplement;
  for (int i = 0; i < 120; ++i) supplement += static_cast<char>('A' + i % 50);
  files.addFile("/board/MWORK/USERS.SUP", supplement);
  BoardFile file(files, "C:\\BOARD\\MWORK\\USERS.SUP", 50);
  EXPECT_EQ(file.recordCount(), 2);
  EXPECT_EQ(bytes(file.readRecord(2)), supplement.substr(50, 50));
  // Record 3 starts at byte 100 of 120: 20 bytes come from the file and 30 are filled with zeros.
  // Without the fill, the buffer would still show the end of record 2.
  EXPECT_EQ(bytes(file.readRecord(3)), supplement.substr(100) + std::string(30, '\0'));
  EXPECT_EQ(bytes(file.readRecord(1)), supplement.substr(0, 50));
  // Starting past the end is no error either: the read delivers no bytes and the whole buffer is
  // zeroed.
  EXPECT_EQ(bytes(file.readRecord(4)), std::string(50, '\0'));
  EXPECT_EQ(bytes(file.readRecord(1000)), std::string(50, '\0'));
  EXPECT_EQ(files.calls(Op::read), 5);  // one read per record
}

TEST_F(BoardFileTest, APositionBeyond32BitsIsABadRecordNumber) {
  BoardFile file(files, "C:\\BOARD\\MWORK\\USERS.SUP", 32767);
  // (131077 - 1) x 32767 = 4294967292 still fits; one record more does not.
  EXPECT_EQ(errorCodeOf([&] { EXPECT_EQ(file.readRecord(131077).size(), 32767u); }), 0);
  EXPECT_EQ(errorCodeOf([&] { file.readRecord(131078); }), 63);
  // The position is worked out in 64 bits, so the largest record number cannot wrap round to a
  // small position that would pass the check.
  EXPECT_EQ(errorCodeOf([&] { file.readRecord(std::numeric_limits<std::int32_t>::max()); }), 63);
  // The two bad numbers are turned away before the file system is asked.
  EXPECT_EQ(files.calls(Op::read), 1);
}

TEST_F(BoardFileTest, AFailedReadIsALockConflictOrAnAccessError) {
  files.addFile(farea, std::string(1280, 'x'));
  // One open file serves all three cases: a failed read raises but leaves the handle open for the
  // next.
  BoardFile file(files, "C:\\BOARD\\MWORK\\FAREA.DAT", 1280);
  const std::pair<FileFault, int> cases[] = {{FileFault::locked, 70}, {FileFault::denied, 75}, {FileFault::media, 75}};
  for (const auto& [fault, code] : cases) {
    files.failOn(farea, Op::read, fault);
    EXPECT_EQ(errorCodeOf([&] { file.readRecord(1); }), code);
  }
}

// Records read ahead are the records read one at a time: across windows, in
// a partial last record, past the end; and a spot that cannot be read fails
// at the record that holds it, with the records before it intact.
TEST_F(BoardFileTest, ReadingAheadGivesTheRecordsReadOneAtATime) {
  // 600 records of 256 bytes and a partial one: three windows of 64 KB.
  std::string contents;
  // Neighbouring records carry different letters, so a record taken from the wrong offset by one
  // shows up.
  for (int n = 0; n < 600; ++n) contents += std::string(256, static_cast<char>('A' + n % 26));
  contents += "TAIL";
  const std::string path = "/board/MWORK/USERS.DAT";
  files.addFile(path, contents);

  BoardFile alone(files, path, 256);
  BoardFile ahead(files, path, 256);
  ahead.readAheadFromNowOn(preparation);
  const int readsBefore = files.calls(Op::read, path);
  int readsAhead = 0;
  for (std::int32_t n = 1; n <= 603; ++n) {
    const std::string single = bytes(alone.readRecord(n));
    const int before = files.calls(Op::read, path);
    ASSERT_EQ(bytes(ahead.readRecord(n)), single) << "record " << n;
    readsAhead += files.calls(Op::read, path) - before;
  }
  EXPECT_EQ(bytes(alone.readRecord(601)), "TAIL" + std::string(252, '\0'));
  // Three windows, then one read for each record at or past the end.
  EXPECT_EQ(readsAhead, 3 + 3);
  // The file read singly accounts for 603 reads and one more for the repeated record 601.
  EXPECT_EQ(files.calls(Op::read, path) - readsBefore, 603 + 1 + readsAhead);
}

TEST_F(BoardFileTest, ASpotThatCannotBeReadFailsAtItsOwnRecordWhenReadingAhead) {
  struct Case {
    FileFault fault;
    int code;
  };
  for (const Case& c : {Case{FileFault::denied, 75}, Case{FileFault::locked, 70}, Case{FileFault::media, 75}}) {
    SCOPED_TRACE(c.code);
    const std::string path = "/board/MWORK/USERS.DAT";
    files.clearFaults();
    files.addFile(path, std::string(256 * 10, 'u'));
    // Byte 1553 lies in record 7, which covers 1536 to 1791. A window started at any of the first
    // six records would reach it and fail, so each of them falls back to a read of its own.
    files.failReadsReaching(path, 256 * 6 + 17, c.fault);
    BoardFile file(files, path, 256);
    file.readAheadFromNowOn(preparation);
    for (std::int32_t n = 1; n <= 6; ++n) EXPECT_EQ(bytes(file.readRecord(n)), std::string(256, 'u')) << n;
    // The window's failure is swallowed; the code comes from the single read that follows it.
    EXPECT_EQ(errorCodeOf([&] { file.readRecord(7); }), c.code);
  }
}

TEST_F(BoardFileTest, ADeviceIsNotReadAhead) {
  const std::string path = "/board/MWORK/USERS.DAT";
  files.addFile(path, std::string(256 * 4, 'u'));
  // Reading ahead is refused for anything but an ordinary file, so the call below changes nothing
  // and each record costs a read.
  files.markDevice(path);
  BoardFile file(files, path, 256);
  file.readAheadFromNowOn(preparation);
  const int before = files.calls(Op::read, path);
  for (std::int32_t n = 1; n <= 4; ++n) file.readRecord(n);
  EXPECT_EQ(files.calls(Op::read, path) - before, 4);
}

// A watched wait drops the window, so the records after it are read again
// (the next window starts at the record then due); a call on the file that
// is slow to answer does not.
TEST_F(BoardFileTest, AWatchedWaitDropsWhatWasReadAhead) {
  const std::string path = "/board/MWORK/USERS.DAT";
  files.addFile(path, std::string(256 * 8, 'u'));
  BoardFile file(files, path, 256);
  file.readAheadFromNowOn(preparation);
  const int before = files.calls(Op::read, path);
  file.readRecord(1);
  // An unwatched wait keeps the window, which holds all 8 records, so record 2 costs no read.
  preparation.prepare(host::WaitKind::unwatched);
  file.readRecord(2);
  EXPECT_EQ(files.calls(Op::read, path) - before, 1);
  preparation.prepare(host::WaitKind::watched);
  // The dropped window is read anew from record 3 on, and record 4 is then taken from it: two
  // reads in all.
  file.readRecord(3);
  file.readRecord(4);
  EXPECT_EQ(files.calls(Op::read, path) - before, 2);
}

// A board directory on a share that went away is a failed access, not a
// missing directory; a name that is not there is still 76.
TEST_F(BoardFileTest, ALookUpThatFailsIsAnAccessErrorNotAMissingPath) {
  files.addFile(farea);
  const std::pair<FileFault, int> cases[] = {
      {FileFault::other, 75}, {FileFault::media, 75}, {FileFault::notReady, 75},
      {FileFault::locked, 70}, {FileFault::noPath, 76},
  };
  for (const auto& [fault, code] : cases) {
    SCOPED_TRACE(host::nameOf(fault));
    files.clearFaults();
    // The fault sits on the directory, so the constructor raises it from the lookup, before any
    // open or creation is tried.
    files.failOn("/board/MWORK", Op::lookUp, fault);
    EXPECT_EQ(openCode("C:\\BOARD\\MWORK\\FAREA.DAT"), code);
  }
  EXPECT_EQ(files.openHandles(), 0);
}

// Nothing is written through a board file: a close that the file system
// answers with a fault loses nothing and is not reported.
TEST_F(BoardFileTest, AFailingCloseIsNoFailure) {
  files.addFile(farea, std::string(1280, 'a'));
  files.failOn(farea, Op::close, FileFault::media);
  {
    BoardFile file(files, "C:\\BOARD\\MWORK\\FAREA.DAT", 1280);
    EXPECT_EQ(file.recordCount(), 1);
    EXPECT_NO_THROW(file.close());
    // The handle is given up whatever the file system answers, so the destructor does not try a
    // second close.
    EXPECT_FALSE(file.isOpen());
  }
  EXPECT_EQ(files.calls(Op::close), 1);
  EXPECT_EQ(files.openHandles(), 0);
}

}  // namespace
}  // namespace kestrane::boarddata
