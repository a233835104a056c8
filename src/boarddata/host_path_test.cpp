#include "boarddata/host_path.h"

#include <gtest/gtest.h>

#include "testkit/fake_file_system.h"

namespace kestrane::boarddata {
namespace {

using host::FileFault;
using testkit::FakeFileSystem;

// The host path found for a full form on `files`, with " (noFile)" or
// " (noPath)" when the entry is missing, and the fault of a look-up that
// failed.
std::string foundFor(host::FileSystem& files, const FullForm& form) {
  HostPath hostPath = findHostPath(files, form);
  if (hostPath.fault == FileFault::none) return hostPath.path;
  return hostPath.path + " (" + host::nameOf(hostPath.fault) + ")";
}

class HostPathTest : public ::testing::Test {
 protected:
  HostPathTest() {
    files.addFile("/home/sysop/Quorvo/MWORK/users.dat", "x");
    files.addFile("/home/sysop/plain", "not a directory");
    files.addFile("/srv/QuorvoBoard/MWORK/FAREA.DAT");
    files.setWorkingDirectory("/home/sysop");
  }

  // A board path in the fake's working directory, on its one drive.
  std::string found(std::string_view path) { return foundFor(files, fullForm(path, files.workingDirectory())); }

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

// A host with drives: D: is the current drive, rooted at /mnt/d/ with the
// current directory bbs; C: is rooted at /; no other drive exists.
class HostWithDrives : public testkit::FakeFileSystem {
 public:
  char currentDrive() override { return 'D'; }
  std::optional<std::string> driveRoot(char drive) override {
    if (drive == 'C') return "/";
    if (drive == 'D') return "/mnt/d/";
    return std::nullopt;
  }
  std::optional<std::vector<std::string>> workingDirectory() override { return std::vector<std::string>{"bbs"}; }
};

TEST(HostPathOnDrives, EachDriveFromItsRootAndTheCurrentOneFromItsDirectory) {
  HostWithDrives files;
  files.addFile("/mnt/d/bbs/KESTRANE.CFG", "x");
  files.addFile("/mnt/d/Quorvo/MWORK/USERS.DAT");
  files.addFile("/srv/q/MWORK/USERS.DAT");
  const auto found = [&](std::string_view path) { return foundFor(files, fullForm(path, files)); };
  EXPECT_EQ(found("KESTRANE.CFG"), "/mnt/d/bbs/KESTRANE.CFG");
  EXPECT_EQ(found("\\QUORVO\\MWORK\\USERS.DAT"), "/mnt/d/Quorvo/MWORK/USERS.DAT");
  EXPECT_EQ(found("d:\\quorvo\\mwork\\users.dat"), "/mnt/d/Quorvo/MWORK/USERS.DAT");
  EXPECT_EQ(found("C:\\SRV\\Q\\MWORK\\USERS.DAT"), "/srv/q/MWORK/USERS.DAT");
  EXPECT_EQ(found("KESTRANE.TXT"), "/mnt/d/bbs/KESTRANE.TXT (noFile)");
  EXPECT_EQ(found("E:\\Q\\MWORK\\USERS.DAT"), " (noPath)");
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

  files.addFile("/c/ABCDEFGHIJ/F");
  files.addFile("/c/abcdefgh.ij/F");
  EXPECT_EQ(found("/c/ABCDEFGH.IJ/F"), "/c/abcdefgh.ij/F");
  EXPECT_EQ(found("/c/ABCDEFGHIJ/F"), "/c/ABCDEFGHIJ/F");

  files.addFile("/d/QuorvoBoardB/F");
  files.addFile("/d/QuorvoBoardA/F");
  files.addFile("/d/Quorvo Board/F");
  EXPECT_EQ(found("/d/QUORVOBO.ARD/F"), "/d/QuorvoBoardA/F");
}

TEST_F(HostPathTest, WorkingDirectoryComponentsAreItsRealNames) {
  files.addFile("/home/sysop/My Board.v2/KESTRANE.CFG");
  files.addFile("/home/sysop/my board.v2/KESTRANE.CFG");
  files.setWorkingDirectory("/home/sysop/my board.v2");
  EXPECT_EQ(found("KESTRANE.CFG"), "/home/sysop/my board.v2/KESTRANE.CFG");
  files.setWorkingDirectory("/");
  EXPECT_EQ(found("KESTRANE.CFG"), "/KESTRANE.CFG (noFile)");
}

// Backups and near names beside the program's own files: a file is found only
// by its name as written or that name in another letter case, never by its
// short form, so an editor's backup never stands in for the file.
TEST_F(HostPathTest, AFileIsNeverFoundByItsShortForm) {
  struct Case {
    const char* present;  // the only file in /w
    const char* wanted;
    const char* expected;
  };
  const Case cases[] = {
      {"KESTRANE.TXT~", "KESTRANE.TXT", "/w/KESTRANE.TXT (noFile)"},
      {"kestrane.txt2", "KESTRANE.TXT", "/w/KESTRANE.TXT (noFile)"},
      {"KESTRANE.TXT_old", "KESTRANE.TXT", "/w/KESTRANE.TXT (noFile)"},
      {"KESTRANE.CFG~", "KESTRANE.CFG", "/w/KESTRANE.CFG (noFile)"},
      {"USERS.DAT~", "USERS.DAT", "/w/USERS.DAT (noFile)"},
      {"users.dat.bak", "USERS.DAT", "/w/USERS.DAT (noFile)"},
      {"kestrane.txt", "KESTRANE.TXT", "/w/kestrane.txt"},
      {"Users.Dat", "USERS.DAT", "/w/Users.Dat"},
  };
  for (const Case& c : cases) {
    files.remove("/w");
    files.addFile(std::string("/w/") + c.present, "x");
    EXPECT_EQ(found(std::string("/w/") + c.wanted), c.expected) << c.present;
  }
  // A directory is still found by its short form.
  files.addFile("/srv/QuorvoBoard/MWORK/USERS.DAT~", "x");
  EXPECT_EQ(found("C:\\SRV\\QUORVOBO.ARD\\MWORK\\USERS.DAT"), "/srv/QuorvoBoard/MWORK/USERS.DAT (noFile)");
}

TEST_F(HostPathTest, ALookUpThatIsRefusedIsADenialNotAMissingEntry) {
  // No search permission on a directory of the path: looking at what stands
  // below it is refused.
  files.failOn("/home/sysop/Quorvo/MWORK", FakeFileSystem::Op::lookUp, FileFault::denied);
  EXPECT_EQ(found("Quorvo\\MWORK\\USERS.DAT"), "/home/sysop/Quorvo/MWORK (denied)");
  files.clearFaults();
  files.failOn("/home/sysop/Quorvo/MWORK/users.dat", FakeFileSystem::Op::lookUp, FileFault::denied);
  EXPECT_EQ(found("Quorvo\\MWORK\\users.dat"), "/home/sysop/Quorvo/MWORK/USERS.DAT (denied)");
  files.clearFaults();
  // A directory that cannot be listed: a missing directory below it is a
  // denial, a missing file below it is still created by its name.
  files.failOn("/home/sysop/Quorvo", FakeFileSystem::Op::list, FileFault::denied);
  EXPECT_EQ(found("Quorvo\\mwork\\USERS.DAT"), "/home/sysop/Quorvo/MWORK (denied)");
  EXPECT_EQ(found("Quorvo\\NEW.DAT"), "/home/sysop/Quorvo/NEW.DAT (noFile)");
}

// A look-up that fails for another reason than a missing name (a file share
// that went away: ENOTCONN, EIO, ESTALE) says so: only a name that is not
// there is "not found".
TEST_F(HostPathTest, ALookUpThatFailsIsItsFaultNotAMissingEntry) {
  for (FileFault fault : {FileFault::other, FileFault::media, FileFault::notReady}) {
    SCOPED_TRACE(host::nameOf(fault));
    files.clearFaults();
    files.failOn("/home/sysop/Quorvo/MWORK", FakeFileSystem::Op::lookUp, fault);
    EXPECT_EQ(found("Quorvo\\MWORK\\USERS.DAT"), "/home/sysop/Quorvo/MWORK (" + host::nameOf(fault) + ")");
    files.clearFaults();
    files.failOn("/home/sysop/Quorvo/MWORK/users.dat", FakeFileSystem::Op::lookUp, fault);
    EXPECT_EQ(found("Quorvo\\MWORK\\users.dat"), "/home/sysop/Quorvo/MWORK/USERS.DAT (" + host::nameOf(fault) + ")");
  }
  // A name the share says is not there is missing.
  files.clearFaults();
  files.failOn("/home/sysop/Quorvo/MWORK/NEW.DAT", FakeFileSystem::Op::lookUp, FileFault::noFile);
  EXPECT_EQ(found("Quorvo\\MWORK\\NEW.DAT"), "/home/sysop/Quorvo/MWORK/NEW.DAT (noFile)");
}

}  // namespace
}  // namespace kestrane::boarddata
