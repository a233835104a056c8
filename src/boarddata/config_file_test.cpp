#include "boarddata/config_file.h"

#include <gtest/gtest.h>

#include "base/failure.h"
#include "testkit/failure_capture.h"
#include "testkit/fake_file_system.h"

namespace kestrane::boarddata {
namespace {

using host::FileFault;
using testkit::raisedBy;
using Op = testkit::FakeFileSystem::Op;

// Gives the item, or "error" and the code. The raised text has the form "62 at 50"; it is cut at
// the first blank because no step is set here.
std::string itemOf(std::string_view bytes) {
  std::string item;
  std::string raised = raisedBy([&] {
    item = configItem(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  });
  return raised == "none" ? item : "error " + raised.substr(0, raised.find(' '));
}

TEST(ConfigItem, TheFirstItemOfTheFile) {
  using namespace std::string_literals;
  // A lone line feed is dropped and the item goes on. In \n\r\r the first carriage return belongs
  // to the line feed and is skipped, and the second ends the item. Tabs are trimmed in front but
  // kept behind, where only blanks go. Any byte other than a blank ends the leading blanks, so
  // \r\n at the start gives an empty item while blanks alone give 62. Strings holding a zero byte
  // need the s suffix, or they would be cut there.
  const std::pair<std::string, std::string> cases[] = {
      {"C:\\QUORVO\r\n", "C:\\QUORVO"},
      {"C:\\QUORVO", "C:\\QUORVO"},
      {"C:\\QUORVO\r\nC:\\OTHER\r\n", "C:\\QUORVO"},
      {"C:\\QUORVO\x1A\r\ngarbage\"", "C:\\QUORVO"},
      {"C:\\QUO\x1ARVO\r\n", "C:\\QUO"},
      {"   C:\\QUORVO   \r\n", "C:\\QUORVO"},
      {"\tC:\\QUORVO\r\n", "C:\\QUORVO"},
      {"C:\\QUORVO\t\r\n", "C:\\QUORVO\t"},
      {"C:\\QUORVO\t  \r\n", "C:\\QUORVO\t"},
      {"C:\\QUORVO,C:\\OTHER\r\n", "C:\\QUORVO"},
      {",C:\\QUORVO\r\n", ""},
      {"\"C:\\MY BOARD\"\r\n", "C:\\MY BOARD"},
      {"\"C:\\MY,BOARD\"\r\n", "C:\\MY,BOARD"},
      {"  \" C:\\X \" trailing\r\n", " C:\\X "},
      {"\"C:\\A\r\nB\"", "C:\\A\r\nB"},
      {"\"C:\\QU\0ORVO\"\r\n"s, "C:\\QUORVO"},
      {"\"C:\\QUORVO", "C:\\QUORVO"},
      {"\"C:\\QUO\x1ARVO\"", "C:\\QUO"},
      {"C:\\QUORVO\nC:\\OTHER\n", "C:\\QUORVOC:\\OTHER"},
      {"C:\\QUORVO\n\rC:\\OTHER\r\n", "C:\\QUORVOC:\\OTHER"},
      {"C:\\QUORVO\n\r\rC:\\OTHER", "C:\\QUORVO"},
      {"\n\n C:\\QUORVO\r", "C:\\QUORVO"},
      {"\t\"C:\\MY BOARD\" x\r\n", "C:\\MY BOARD"},
      {"C:\\QU\0ORVO\r\n"s, "C:\\QUORVO"},
      {"C:\\MY \"BOARD\"\r\n", "C:\\MY \"BOARD\""},
      {"\r\nC:\\QUORVO\r\n", ""},
      {"\0\r\n"s, ""},
      {"", "error 62"},
      {"     ", "error 62"},
      {"  \x1A C:\\QUORVO\r\n", "error 62"},
      {"\x1A", "error 62"},
  };
  for (const auto& [bytes, item] : cases) EXPECT_EQ(itemOf(bytes), item) << bytes;
}

class DataDirectoryTest : public ::testing::Test {
 protected:
  DataDirectoryTest() { files.setWorkingDirectory("/bbs"); }

  std::string readUnderStep50() {
    base::enterStep(50);
    std::string directory;
    std::string raised = raisedBy([&] { directory = readDataDirectory(files); });
    EXPECT_EQ(files.openHandles(), 0);
    return raised == "none" ? directory : raised;
  }

  testkit::FakeFileSystem files;
};

TEST_F(DataDirectoryTest, TheItemWithTheWorkDirectoryAppended) {
  files.addFile("/bbs/KESTRANE.CFG", "C:\\QUORVO\r\n");
  EXPECT_EQ(readUnderStep50(), "C:\\QUORVO\\MWORK\\");
  EXPECT_EQ(base::currentStep(), 60);
  EXPECT_EQ(files.log.front(), "open readOnly /bbs/KESTRANE.CFG");

  files.addFile("/bbs/KESTRANE.CFG", "\r\n");
  EXPECT_EQ(readUnderStep50(), "\\MWORK\\");
  files.addFile("/bbs/KESTRANE.CFG", "C:\\QUORVO\\\r\n");
  EXPECT_EQ(readUnderStep50(), "C:\\QUORVO\\\\MWORK\\");
}

TEST_F(DataDirectoryTest, TheNameIsLookedUpInTheWorkingDirectory) {
  // The name matches regardless of case, and the item has no line end: the read that returns no
  // bytes completes it.
  files.addFile("/bbs/kestrane.cfg", "QUORVO");
  EXPECT_EQ(readUnderStep50(), "QUORVO\\MWORK\\");
  files.addFile("/KESTRANE.CFG", "ROOT");
  files.setWorkingDirectory("/");
  EXPECT_EQ(readUnderStep50(), "ROOT\\MWORK\\");
}

TEST_F(DataDirectoryTest, MissingEmptyOrRefused) {
  EXPECT_EQ(readUnderStep50(), "53 at 50");
  // A directory of that name is turned down before any open, with the same code as a missing file.
  files.addDirectory("/bbs/KESTRANE.CFG");
  EXPECT_EQ(readUnderStep50(), "53 at 50");
  files.remove("/bbs/KESTRANE.CFG");

  files.addFile("/bbs/KESTRANE.CFG", "  ");
  EXPECT_EQ(readUnderStep50(), "62 at 50");

  files.addFile("/bbs/KESTRANE.CFG", "C:\\QUORVO\r\n");
  // Only denied and locked keep codes of their own on an open; the other faults listed become 53.
  // A media fault is 53 here but 75 when it strikes a read.
  const std::pair<FileFault, std::string> openFaults[] = {
      {FileFault::denied, "75 at 50"}, {FileFault::locked, "70 at 50"}, {FileFault::noFile, "53 at 50"},
      {FileFault::tooManyFiles, "53 at 50"}, {FileFault::media, "53 at 50"},
  };
  for (const auto& [fault, raised] : openFaults) {
    files.failOn("/bbs/KESTRANE.CFG", Op::openReadOnly, fault);
    EXPECT_EQ(readUnderStep50(), raised) << host::nameOf(fault);
  }
  files.clearFaults();
  // The working directory may not be searched: a denial, not a missing file.
  files.failOn("/bbs/KESTRANE.CFG", Op::lookUp, FileFault::denied);
  EXPECT_EQ(readUnderStep50(), "75 at 50");
  files.clearFaults();
  files.failOn("/bbs/KESTRANE.CFG", Op::read, FileFault::locked);
  EXPECT_EQ(readUnderStep50(), "70 at 50");
  files.failOn("/bbs/KESTRANE.CFG", Op::read, FileFault::media);
  EXPECT_EQ(readUnderStep50(), "75 at 50");
}

TEST_F(DataDirectoryTest, NeitherABackupNorAnUnknownDirectoryStandsForTheFile) {
  files.addFile("/bbs/KESTRANE.CFG~", "C:\\OLD\r\n");
  files.addFile("/bbs/kestrane.cfg2", "C:\\OLDER\r\n");
  EXPECT_EQ(readUnderStep50(), "53 at 50");
  files.addFile("/KESTRANE.CFG", "C:\\ROOT\r\n");
  files.addFile("/bbs/KESTRANE.CFG", "C:\\QUORVO\r\n");
  // Both files exist, but without a working directory neither the root nor /bbs may be searched in
  // its place.
  files.loseWorkingDirectory();
  EXPECT_EQ(readUnderStep50(), "53 at 50");
  EXPECT_EQ(files.opens(), 0);
}

TEST_F(DataDirectoryTest, ReadsNoFurtherThanTheItemNeeds) {
  files.addFile("/bbs/KESTRANE.CFG", "C:\\QUORVO\x1A" + std::string(100000, 'x'));
  EXPECT_EQ(readUnderStep50(), "C:\\QUORVO\\MWORK\\");
  // The Ctrl-Z lies in the first block of 4096 bytes, so the rest of the file is never asked for.
  EXPECT_EQ(files.calls(Op::read), 1);

  // An item that runs over several blocks.
  std::string longItem(10000, 'Q');
  files.addFile("/bbs/KESTRANE.CFG", longItem + "\r\n");
  EXPECT_EQ(readUnderStep50(), longItem + "\\MWORK\\");
  // The blanks and the line feed fill the first block exactly, and the carriage return opens the
  // second. The collector must remember the line feed across reads, or that carriage return would
  // end an empty item before the X.
  files.addFile("/bbs/KESTRANE.CFG", std::string(4095, ' ') + "\n\rX\r");
  EXPECT_EQ(readUnderStep50(), "X\\MWORK\\");
}

}  // namespace
}  // namespace kestrane::boarddata
