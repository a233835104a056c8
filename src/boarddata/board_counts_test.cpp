/*
 * Runs the counting steps on a fake file system and compares the counts, the step labels and the
 * file calls. The fixture offers a work directory without files; its tests add files or faults,
 * run the count and read the outcome as a short text, either "none" or an error number with its
 * step. The last test calls countRecords alone.
 */
#include "boarddata/board_counts.h"

#include <gtest/gtest.h>

#include "base/failure.h"
#include "testkit/failure_capture.h"
#include "testkit/fake_file_system.h"

namespace kestrane::boarddata {
namespace {

using host::FileFault;
using testkit::raisedBy;
using Op = testkit::FakeFileSystem::Op;

class CountsTest : public ::testing::Test {
 protected:
  CountsTest() {
    files.setWorkingDirectory("/bbs");
    files.addDirectory("/bbs/QUORVO/MWORK");
  }

  // A raised error leaves `counts` as it was, since the assignment is not reached. The handle
  // check follows success and failure alike: a step that fails must not leave a file open.
  std::string counted(std::string_view dataDirectory) {
    std::string raised = raisedBy([&] { counts = countAreasAndConferences(files, dataDirectory); });
    EXPECT_EQ(files.openHandles(), 0);
    return raised;
  }

  testkit::FakeFileSystem files;
  BoardCounts counts;
};

TEST_F(CountsTest, AreasAndConferencesFromTheFileSizes) {
  files.addFile("/bbs/QUORVO/MWORK/FAREA.DAT", std::string(12800, '\0'));
  // 1000 / 256 leaves a partial fourth record, which does not count.
  files.addFile("/bbs/QUORVO/MWORK/MCONF.DAT", std::string(1000, '\0'));
  EXPECT_EQ(counted("QUORVO\\MWORK\\"), "none");
  EXPECT_EQ(counts.fileAreaCount, 10.0f);
  EXPECT_EQ(counts.areaPartLength, 20.0f);
  EXPECT_EQ(counts.conferenceCount, 3.0f);
  EXPECT_EQ(counts.conferencePartLength, 30.0f);
  EXPECT_EQ(counts.supplementLength, 50.0f);
  EXPECT_EQ(base::currentStep(), 110);
  EXPECT_EQ(files.log, (std::vector<std::string>{"open readWrite /bbs/QUORVO/MWORK/FAREA.DAT",
                                                 "close /bbs/QUORVO/MWORK/FAREA.DAT",
                                                 "open readWrite /bbs/QUORVO/MWORK/MCONF.DAT",
                                                 "close /bbs/QUORVO/MWORK/MCONF.DAT"}));
}

TEST_F(CountsTest, MissingFilesAreCreatedEmpty) {
  EXPECT_EQ(counted("C:\\BBS\\QUORVO\\MWORK\\"), "none");
  EXPECT_EQ(files.contents("/bbs/QUORVO/MWORK/FAREA.DAT"), "");
  EXPECT_EQ(files.contents("/bbs/QUORVO/MWORK/MCONF.DAT"), "");
  EXPECT_EQ(counts.supplementLength, 0.0f);
}

TEST_F(CountsTest, FailuresReportTheirStep) {
  EXPECT_EQ(counted("C:\\BBS\\NOBOARD\\MWORK\\"), "76 at 70");
  EXPECT_EQ(counted("QUORVO\t\\MWORK\\"), "64 at 70");
  EXPECT_EQ(counted("D:QUORVO\\MWORK\\"), "68 at 70");
  EXPECT_EQ(files.calls(Op::create), 0);

  // FAREA.DAT is missing here too but is created without a fault, so the first error comes from
  // MCONF.DAT at its open step.
  files.failOn("/bbs/QUORVO/MWORK/MCONF.DAT", Op::create, FileFault::full);
  EXPECT_EQ(counted("QUORVO\\MWORK\\"), "67 at 90");
  files.addFile("/bbs/QUORVO/MWORK/MCONF.DAT");
  files.failOpen("/bbs/QUORVO/MWORK/MCONF.DAT", FileFault::locked);
  EXPECT_EQ(counted("QUORVO\\MWORK\\"), "70 at 90");

  // The size is asked for after the open, so the error carries the count step, and MCONF.DAT is
  // not reached.
  files.failOn("/bbs/QUORVO/MWORK/FAREA.DAT", Op::size, FileFault::other);
  EXPECT_EQ(counted("QUORVO\\MWORK\\"), "75 at 80");
}

TEST(CountRecords, OpensCountsAndCloses) {
  testkit::FakeFileSystem files;
  files.addFile("/QUORVO/MWORK/MCONF.DAT", std::string(1000, 'c'));
  EXPECT_EQ(countRecords(files, "C:\\QUORVO\\MWORK\\", "MCONF.DAT", 256, 90, 100), 3);
  EXPECT_EQ(files.openHandles(), 0);
}

}  // namespace
}  // namespace kestrane::boarddata
