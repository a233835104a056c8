#include "boarddata/host_path.h"

#include <gtest/gtest.h>

#include "testkit/fake_file_system.h"

namespace kestrane {
namespace {

using host::FileFault;

class HostPathTest : public ::testing::Test {
 protected:
  HostPathTest() {
    files.addFile("/home/sysop/Quorvo/MWORK/users.dat", "x");
    files.addFile("/home/sysop/plain", "not a directory");
    files.addFile("/srv/QuorvoBoard/MWORK/FAREA.DAT");
    files.setWorkingDirectory("/home/sysop");
  }

  // The host path found for a board path, with " (noFile)" or " (noPath)"
  // when the entry is missing.
  std::string found(std::string_view path) {
    HostPath hostPath = findHostPath(files, fullForm(path, files.workingDirectory()));
    switch (hostPath.fault) {
      case FileFault::none: return hostPath.path;
      case FileFault::noFile: return hostPath.path + " (noFile)";
      case FileFault::noPath: return hostPath.path + " (noPath)";
      default: return "?";
    }
  }

  testkit::FakeFileSystem files;
};

TEST_F(HostPathTest, FindsTheBoardByHostPathDosPathOrRelativePath) {
  const std::string users = "/home/sysop/Quorvo/MWORK/users.dat";
  EXPECT_EQ(found("/home/sysop/Quorvo\\MWORK\\USERS.DAT"), users);
  EXPECT_EQ(found("C:\\HOME\\SYSOP\\QUORVO\\MWORK\\USERS.DAT"), users);
  EXPECT_EQ(found("Quorvo\\MWORK\\USERS.DAT"), users);
  EXPECT_EQ(found("quorvo\\mwork\\users.dat"), users);
  EXPECT_EQ(found("/srv/QuorvoBoard\\MWORK\\FAREA.DAT"), "/srv/QuorvoBoard/MWORK/FAREA.DAT");
  EXPECT_EQ(found("C:\\SRV\\QUORVOBOARD\\MWORK\\FAREA.DAT"), "/srv/QuorvoBoard/MWORK/FAREA.DAT");
  EXPECT_EQ(found("C:\\SRV\\QUORVOBO.ARD\\MWORK\\FAREA.DAT"), "/srv/QuorvoBoard/MWORK/FAREA.DAT");
}

TEST_F(HostPathTest, DotComponentsAndRepeatedSeparators) {
  const std::string users = "/home/sysop/Quorvo/MWORK/users.dat";
  EXPECT_EQ(found("C:\\HOME\\SYSOP\\.\\QUORVO\\..\\Quorvo\\MWORK\\USERS.DAT"), users);
  EXPECT_EQ(found("..\\sysop\\Quorvo\\MWORK\\USERS.DAT"), users);
  EXPECT_EQ(found("C:\\HOME\\\\SYSOP//Quorvo\\MWORK\\USERS.DAT"), users);
  EXPECT_EQ(found(".\\Quorvo\\MWORK\\USERS.DAT"), users);
}

TEST_F(HostPathTest, MissingEntries) {
  EXPECT_EQ(found("Quorvo\\MWORK\\FAREA.DAT"), "/home/sysop/Quorvo/MWORK/FAREA.DAT (noFile)");
  EXPECT_EQ(found("Quorvo\\MWORK\\farea.dat"), "/home/sysop/Quorvo/MWORK/FAREA.DAT (noFile)");
  EXPECT_EQ(found("Quorvo\\MWORKS\\FAREA.DAT"), "/home/sysop/Quorvo/MWORKS (noPath)");
  EXPECT_EQ(found("C:\\NOPE\\MWORK\\FAREA.DAT"), "/NOPE (noPath)");
  EXPECT_EQ(found("plain\\FAREA.DAT"), "/home/sysop/plain (noPath)");
  EXPECT_EQ(found("D:\\QUORVO\\MWORK\\FAREA.DAT"), " (noPath)");
}

TEST_F(HostPathTest, ExactNameThenNameIgnoringCaseThenShortForm) {
  files.addDirectory("/b/DATA");
  files.addDirectory("/b/Data");
  files.addDirectory("/b/data");
  EXPECT_EQ(found("/b/data"), "/b/data");
  EXPECT_EQ(found("/b/dATA"), "/b/DATA");  // first in byte order

  files.addDirectory("/c/ABCDEFGHIJ");
  files.addDirectory("/c/abcdefgh.ij");
  EXPECT_EQ(found("/c/ABCDEFGH.IJ"), "/c/abcdefgh.ij");
  EXPECT_EQ(found("/c/ABCDEFGHIJ"), "/c/ABCDEFGHIJ");

  files.addDirectory("/d/QuorvoBoardB");
  files.addDirectory("/d/QuorvoBoardA");
  files.addDirectory("/d/Quorvo Board");
  EXPECT_EQ(found("/d/QUORVOBO.ARD"), "/d/QuorvoBoardA");
}

TEST_F(HostPathTest, WorkingDirectoryComponentsAreItsRealNames) {
  files.addFile("/home/sysop/My Board.v2/KESTRANE.CFG");
  files.addFile("/home/sysop/my board.v2/KESTRANE.CFG");
  files.setWorkingDirectory("/home/sysop/my board.v2");
  EXPECT_EQ(found("KESTRANE.CFG"), "/home/sysop/my board.v2/KESTRANE.CFG");
  files.setWorkingDirectory("/");
  EXPECT_EQ(found("KESTRANE.CFG"), "/KESTRANE.CFG (noFile)");
}

}  // namespace
}  // namespace kestrane
