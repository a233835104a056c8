#include "boarddata/user_files.h"

#include <gtest/gtest.h>

#include "base/failure.h"
#include "boarddata/config_file.h"
#include "boarddata/user_record.h"
#include "boardkit/record_encoder.h"
#include "testkit/failure_capture.h"
#include "testkit/fake_file_system.h"

namespace kestrane::boarddata {
namespace {

using testkit::raisedBy;
using Op = testkit::FakeFileSystem::Op;

// Ends with a backslash because the file names are appended directly.
constexpr std::string_view dataDirectory = "C:\\QUORVO\\MWORK\\";

class UserFilesTest : public ::testing::Test {
 protected:
  // Only the directory exists, so each test decides whether a file is found or has to be created.
  UserFilesTest() { files.addDirectory("/QUORVO/MWORK"); }

  std::string openSupplement(float supplementLength) {
    base::enterStep(1030);
    return raisedBy([&] { supplement = openSupplementFile(files, dataDirectory, supplementLength); });
  }

  testkit::FakeFileSystem files;
  std::unique_ptr<BoardFile> supplement;
};

TEST_F(UserFilesTest, UsersFileOfWholeRecords) {
  // 1000 bytes hold three records of 256 and 232 bytes over; the incomplete fourth isn't counted.
  files.addFile("/QUORVO/MWORK/USERS.DAT", std::string(1000, 'u'));
  auto users = openUsersFile(files, dataDirectory);
  EXPECT_EQ(users->recordLength(), 256);
  EXPECT_EQ(users->recordCount(), 3);
}

TEST_F(UserFilesTest, AMissingUsersFileIsCreatedEmpty) {
  auto users = openUsersFile(files, dataDirectory);
  EXPECT_EQ(users->recordCount(), 0);
  EXPECT_EQ(files.contents("/QUORVO/MWORK/USERS.DAT"), "");
}

TEST_F(UserFilesTest, SupplementLengthMustBeASixteenBitRecordLength) {
  EXPECT_EQ(openSupplement(32768.0f), "6 at 1030");
  EXPECT_EQ(openSupplement(0.0f), "5 at 1030");
  // Both failures come before the host is touched, so no empty USERS.SUP is left behind.
  EXPECT_EQ(files.opens() + files.calls(Op::create), 0);
  EXPECT_FALSE(files.hasFile("/QUORVO/MWORK/USERS.SUP"));

  EXPECT_EQ(openSupplement(32767.0f), "none");
  EXPECT_EQ(supplement->recordLength(), 32767);
  EXPECT_EQ(files.contents("/QUORVO/MWORK/USERS.SUP"), "");
}

TEST_F(UserFilesTest, AZeroLengthIsRejectedAfterThePathIsChecked) {
  base::enterStep(1030);
  EXPECT_EQ(raisedBy([&] { openSupplementFile(files, "C:\\QUORVO\t\\MWORK\\", 0.0f); }), "64 at 1030");
}

TEST_F(UserFilesTest, SupplementLayout) {
  BoardCounts counts{10, 3, 20, 30, 50};
  base::enterStep(1040);
  EXPECT_EQ(raisedBy([&] { checkSupplementLayout(counts); }), "none");
  // A part longer than a 16-bit length cannot be laid over the buffer.
  counts.conferencePartLength = 32768;
  EXPECT_EQ(raisedBy([&] { checkSupplementLayout(counts); }), "6 at 1040");
}

// The board files from the configuration to the decoded records, all on the
// in-memory file system: nothing of the host is needed.
TEST(BoardData, FromTheConfigurationToTheDecodedRecords) {
  testkit::FakeFileSystem files;
  files.setWorkingDirectory("/home/sysop");
  files.addFile("/home/sysop/KESTRANE.CFG", " Quorvo \r\n");
  // The lower-case directory and file names are found by ignoring letter case, since the program
  // asks for MWORK and upper-case files.
  files.addFile("/home/sysop/Quorvo/mwork/farea.dat", std::string(1280 * 6, '\0'));
  files.addFile("/home/sysop/Quorvo/mwork/mconf.dat", std::string(256 * 4, '\0'));
  std::string users;
  for (int n = 1; n <= 3; ++n) {
    UserFields f;
    f.name = "USER " + std::to_string(n);
    f.security = static_cast<std::int16_t>(10 * n);
    // The largest 32-bit value needs 31 significant bits and a single holds 24, so it decodes as
    // 2147483648.
    f.bytesDlToday = 2147483647;
    auto bytes = encodeUserRecord(f);
    users.append(bytes.begin(), bytes.end());
  }
  files.addFile("/home/sysop/Quorvo/mwork/users.dat", users);
  // Two records for three users: the third read lies past the end and must give zeros.
  files.addFile("/home/sysop/Quorvo/mwork/users.sup", std::string(52 * 2, '\x07'));

  std::string directory = readDataDirectory(files);
  EXPECT_EQ(directory, "Quorvo\\MWORK\\");
  BoardCounts counts = countAreasAndConferences(files, directory);
  EXPECT_EQ(counts.supplementLength, 52.0f);
  auto usersFile = openUsersFile(files, directory);
  auto supplementFile = openSupplementFile(files, directory, counts.supplementLength);
  EXPECT_EQ(usersFile->hostPath(), "/home/sysop/Quorvo/mwork/users.dat");
  EXPECT_EQ(supplementFile->hostPath(), "/home/sysop/Quorvo/mwork/users.sup");
  std::int32_t count = usersFile->recordCount();
  ASSERT_EQ(count, 3);

  // One record serves the whole loop, so each pass must overwrite what the previous user left in
  // it.
  UserRecord record;
  for (std::int32_t n = 1; n <= count; ++n) {
    auto bytes = usersFile->readRecord(n);
    auto extra = supplementFile->readRecord(n);
    EXPECT_EQ(extra[0], n <= 2 ? 7 : 0);
    decodeUserRecord(bytes.first<userRecordLength>(), record);
    EXPECT_EQ(record.name, "USER " + std::to_string(n));
    EXPECT_EQ(record.security, 10.0f * static_cast<float>(n));
    EXPECT_EQ(record.bytesDlToday, 2147483648.0f);
  }
  // Both files are closed before the handles are counted.
  supplementFile->close();
  usersFile->close();
  EXPECT_EQ(files.openHandles(), 0);
  // Reading past the end of the supplement must not extend it, and existing files must not be
  // created anew.
  EXPECT_EQ(files.calls(Op::create) + files.calls(Op::write), 0);
}

}  // namespace
}  // namespace kestrane::boarddata
