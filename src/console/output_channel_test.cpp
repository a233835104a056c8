#include "console/output_channel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/failure.h"
#include "testkit/channel_fixture.h"
#include "testkit/failure_capture.h"
#include "testkit/fake_file_system.h"
#include "testkit/fakes.h"

namespace kestrane::console {
namespace {

using host::FileFault;
using host::PrinterFault;
using testkit::FakeFileSystem;

const std::string& filePath = testkit::textFilePath;

// KESTRANE.TXT in the working directory, as the look-up finds it: to be
// created when nothing stands there.
ChannelTarget textFileIn(const FakeFileSystem& disk) {
  return ChannelTarget(filePath, !disk.hasFile(filePath) && !disk.hasDirectory(filePath));
}

// What plain printing and the template formatter do: write a text through
// the sink.
void write(LineSink& sink, const std::string& bytes) { sink.writeText(bytes); }


// A record sheet's worth of bytes: 23 lines of 75 bytes with CR LF, then the
// form-feed line.
std::string sheetBytes() {
  std::string bytes;
  for (int line = 0; line < 23; ++line) {
    for (int i = 0; i < 75; ++i) bytes.push_back(static_cast<char>(0x20 + (line * 7 + i) % 0xDF));
    bytes += "\r\n";
  }
  return bytes + "\x0c\r\n";
}

class ChannelTest : public testkit::ChannelFixture {
 protected:
  std::string file() const { return files.contents(filePath).value_or("<missing>"); }
  void openFile() {
    base::enterStep(1050);
    channel.openChannel(textFileIn(files));
    ASSERT_TRUE(channel.isOpen());
    ASSERT_EQ(channel.destination(), Destination::textFile);
  }
};

// ---- screen ----------------------------------------------------------------

TEST_F(ChannelTest, ScreenWritesToTheConsole) {
  channel.openChannel(Destination::screen);
  EXPECT_EQ(channel.destination(), Destination::screen);
  EXPECT_EQ(display.events, "");  // opening shows nothing
  EXPECT_EQ(channel.lineWidth(), 80);
  write(channel, "ab\x1a");
  EXPECT_EQ(channel.column(), 4);
  channel.writeLineEnd();
  EXPECT_EQ(channel.column(), 1);
  channel.closeChannel();
  EXPECT_FALSE(channel.isOpen());
  EXPECT_EQ(display.events, "ab\x1a\n");
  EXPECT_EQ(testkit::screenRow(console.screen().image(), 1).substr(0, 4), "ab\x1a ");
  EXPECT_TRUE(files.log.empty());
  EXPECT_FALSE(printer.opened);
}

// ---- text file -------------------------------------------------------------

TEST_F(ChannelTest, TextFileIsWrittenOutInWholeBlocksAndCutAtTheFirstWriteOut) {
  const std::string old(10000, 'o');
  files.addFile(filePath, old);
  openFile();
  EXPECT_EQ(channel.lineWidth(), 0);
  EXPECT_EQ(file(), old);  // opening cuts nothing

  std::string written;
  // Total after each piece, and what the file then holds.
  struct Step {
    std::size_t piece;
    std::size_t writtenOut;  // 0: the old contents still stand
  };
  const Step steps[] = {{1, 0}, {510, 0}, {1, 0}, {1, 512}, {1023, 1024}, {1, 1536}, {600, 2048}};
  char next = 'a';
  for (const Step& step : steps) {
    std::string piece(step.piece, next);
    next = static_cast<char>(next + 1);
    write(channel, piece);
    written += piece;
    if (step.writtenOut == 0) {
      EXPECT_EQ(file(), old) << written.size();
    } else {
      EXPECT_EQ(file(), written.substr(0, step.writtenOut)) << written.size();
    }
  }
  EXPECT_EQ(files.calls(FakeFileSystem::Op::write), 4);
  base::enterStep(1510);
  channel.closeChannel();
  EXPECT_EQ(file(), written);
  EXPECT_EQ(files.calls(FakeFileSystem::Op::write), 5);
  EXPECT_EQ(files.calls(FakeFileSystem::Op::truncate), 1);
  EXPECT_EQ(files.log, (std::vector<std::string>{"open writeOnly " + filePath, "truncate " + filePath,
                                                 "close " + filePath}));
  EXPECT_EQ(files.openHandles(), 0);
}

TEST_F(ChannelTest, ExistingFileIsReplacedByOneSheet) {
  files.addFile(filePath, std::string(10000, 'x'));
  openFile();
  const std::string sheet = sheetBytes();
  // Written the way the sheet goes out: piece by piece, line ends separately.
  for (std::size_t at = 0; at < sheet.size();) {
    std::size_t end = sheet.find("\r\n", at);
    write(channel, sheet.substr(at, end - at));
    channel.writeLineEnd();
    at = end + 2;
  }
  channel.closeChannel();
  EXPECT_EQ(file(), sheet);
}

TEST_F(ChannelTest, ClosingWithNothingWrittenLeavesAnEmptyFile) {
  files.addFile(filePath, std::string(10000, 'x'));
  openFile();
  channel.closeChannel();
  EXPECT_EQ(file(), "");

  // A missing file is created, under the upper-case name.
  FakeFileSystem fresh;
  fresh.setWorkingDirectory("/home/sysop");
  OutputChannel created(console, fresh, printer);
  created.openChannel(textFileIn(fresh));
  created.closeChannel();
  EXPECT_EQ(fresh.contents(filePath), std::string());
  EXPECT_EQ(fresh.log.front(), "create " + filePath);
  EXPECT_EQ(fresh.openHandles(), 0);
}

TEST_F(ChannelTest, TextFileGetsEveryByteUnchangedWithCrLfLineEnds) {
  openFile();
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  write(channel, all);
  channel.writeLineEnd();
  write(channel, "\x1a");
  channel.writeBytes(std::span<const std::uint8_t>());
  channel.closeChannel();
  EXPECT_EQ(file(), all + "\r\n\x1a");  // no end-of-file byte of its own at the end
}

// The disk fills up while a sheet is written: the byte that meets the full
// block fails with its step's label; what was written out stays, with as much
// of the failing block as fitted.
TEST_F(ChannelTest, FullDiskWhileWriting) {
  struct Case {
    const char* name;
    std::size_t capacity;
    std::size_t before;  // bytes written before the one that meets the full block
  };
  const Case cases[] = {
      {"atABlockBoundary", 1024, 1536},
      {"insideABlock", 700, 1024},
      {"firstBlock", 100, 512},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeFileSystem disk;
    disk.setWorkingDirectory("/home/sysop");
    disk.addFile(filePath, std::string(5000, 'o'));
    disk.setCapacity(filePath, c.capacity);
    OutputChannel out(console, disk, printer);
    out.openChannel(textFileIn(disk));
    std::string bytes;
    for (std::size_t i = 0; i < c.before; ++i) bytes.push_back(static_cast<char>('A' + i % 26));
    base::enterStep(2170);
    out.writeText(bytes);
    base::enterStep(2190);
    base::Failure failure = testkit::requireFailure([&] { out.writeText("!"); });
    EXPECT_EQ(failure.code, base::error::diskFull);
    EXPECT_EQ(failure.label, 2190);
    EXPECT_EQ(disk.contents(filePath), bytes.substr(0, c.capacity));
    // The trap's close does not try the lost block again.
    base::enterStep(4030);
    out.closeChannel();
    EXPECT_EQ(disk.contents(filePath), bytes.substr(0, c.capacity));
    EXPECT_EQ(disk.openHandles(), 0);
  }
}

TEST_F(ChannelTest, FullDiskAtCloseStillClosesTheFile) {
  files.addFile(filePath, "old");
  files.setCapacity(filePath, 600);
  openFile();
  const std::string bytes(800, 'z');
  write(channel, bytes);
  base::enterStep(1510);
  base::Failure failure = testkit::requireFailure([&] { channel.closeChannel(); });
  EXPECT_EQ(failure.code, base::error::diskFull);
  EXPECT_EQ(failure.label, 1510);
  EXPECT_FALSE(channel.isOpen());
  EXPECT_EQ(files.openHandles(), 0);
  EXPECT_EQ(file(), bytes.substr(0, 600));
  // The trap closes once more: nothing is touched.
  const int writes = files.calls(FakeFileSystem::Op::write);
  base::enterStep(4030);
  channel.closeChannel();
  EXPECT_EQ(files.calls(FakeFileSystem::Op::write), writes);
}

TEST_F(ChannelTest, TrapCloseAfterAnotherFailureCanFailItself) {
  files.setCapacity(filePath, 10);
  openFile();
  write(channel, std::string(100, 'q'));
  // A failure of another kind went to the trap, which closes the channel.
  base::enterStep(4030);
  base::Failure failure = testkit::requireFailure([&] { channel.closeChannel(); });
  EXPECT_EQ(failure.code, base::error::diskFull);
  EXPECT_EQ(failure.label, 4030);
  EXPECT_EQ(files.openHandles(), 0);
  EXPECT_EQ(file(), std::string(10, 'q'));
}

TEST_F(ChannelTest, WriteOutErrors) {
  struct Case {
    FakeFileSystem::Op op;
    FileFault fault;
    base::ErrorCode code;
  };
  using Op = FakeFileSystem::Op;
  const Case cases[] = {
      {Op::write, FileFault::full, 61},     {Op::write, FileFault::locked, 70},
      {Op::write, FileFault::denied, 75},   {Op::write, FileFault::readOnly, 70},
      {Op::write, FileFault::notReady, 71}, {Op::write, FileFault::media, 72},
      {Op::write, FileFault::other, 57},    {Op::write, FileFault::isDirectory, 57},
      {Op::truncate, FileFault::locked, 70}, {Op::truncate, FileFault::media, 72},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(host::nameOf(c.fault));
    FakeFileSystem disk;
    disk.setWorkingDirectory("/home/sysop");
    disk.failOn(filePath, c.op, c.fault);
    OutputChannel out(console, disk, printer);
    out.openChannel(textFileIn(disk));
    out.writeText("some bytes");
    base::enterStep(1510);
    base::Failure failure = testkit::requireFailure([&] { out.closeChannel(); });
    EXPECT_EQ(failure.code, c.code);
    EXPECT_EQ(failure.label, 1510);
    EXPECT_EQ(disk.openHandles(), 0);
    out.closeChannel();
  }
}

// A file share reports at the close what it could not store: the close of
// KESTRANE.TXT fails under the close's label with the code a write-out gives
// for the same fault, once. After a write-out that failed, that failure is
// the one reported.
TEST_F(ChannelTest, AFailingCloseIsReportedWithTheCodeOfAWriteOut) {
  using Op = FakeFileSystem::Op;
  const std::pair<FileFault, base::ErrorCode> cases[] = {
      {FileFault::full, 61},
      {FileFault::media, 72},
      {FileFault::notReady, 71},
      {FileFault::other, 57},
  };
  for (const auto& [fault, code] : cases) {
    SCOPED_TRACE(host::nameOf(fault));
    FakeFileSystem disk;
    disk.setWorkingDirectory("/home/sysop");
    disk.addFile(filePath, "old");
    disk.failOn(filePath, Op::close, fault);
    OutputChannel out(console, disk, printer);
    out.openChannel(textFileIn(disk));
    out.writeText("some bytes");
    base::enterStep(1510);
    base::Failure failure = testkit::requireFailure([&] { out.closeChannel(); });
    EXPECT_EQ(failure.code, code);
    EXPECT_EQ(failure.label, 1510);
    EXPECT_EQ(disk.openHandles(), 0);
    EXPECT_EQ(disk.contents(filePath), "some bytes");
    base::enterStep(4030);
    EXPECT_NO_THROW(out.closeChannel());
    EXPECT_EQ(disk.calls(Op::close), 1);
  }

  FakeFileSystem disk;
  disk.setWorkingDirectory("/home/sysop");
  disk.failOn(filePath, Op::write, FileFault::media);
  disk.failOn(filePath, Op::close, FileFault::full);
  OutputChannel out(console, disk, printer);
  out.openChannel(textFileIn(disk));
  out.writeText("some bytes");
  base::enterStep(1510);
  EXPECT_EQ(testkit::requireFailure([&] { out.closeChannel(); }).code, 72);
  EXPECT_EQ(disk.openHandles(), 0);
}

TEST_F(ChannelTest, OpenErrors) {
  struct Case {
    bool exists;  // the file is there, so it is opened; otherwise created
    FileFault fault;
    base::ErrorCode code;
  };
  const Case cases[] = {
      {true, FileFault::denied, 75},       {true, FileFault::isDirectory, 75},
      {true, FileFault::locked, 70},       {true, FileFault::readOnly, 70},
      {true, FileFault::full, 67},         {true, FileFault::tooManyFiles, 67},
      {true, FileFault::notReady, 71},     {true, FileFault::noPath, 76},
      {true, FileFault::media, 75},        {true, FileFault::other, 75},
      {false, FileFault::full, 67},        {false, FileFault::tooManyFiles, 67},
      {false, FileFault::readOnly, 70},    {false, FileFault::denied, 75},
      {false, FileFault::notReady, 71},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.exists) + " " + host::nameOf(c.fault));
    FakeFileSystem disk;
    disk.setWorkingDirectory("/home/sysop");
    if (c.exists) {
      disk.addFile(filePath, "old");
      disk.failOpen(filePath, c.fault);
    } else {
      disk.failOn(filePath, FakeFileSystem::Op::create, c.fault);
    }
    OutputChannel out(console, disk, printer);
    base::enterStep(1050);
    base::Failure failure = testkit::requireFailure([&] { out.openChannel(textFileIn(disk)); });
    EXPECT_EQ(failure.code, c.code);
    EXPECT_EQ(failure.label, 1050);
    EXPECT_FALSE(out.isOpen());
    out.closeChannel();
    EXPECT_EQ(disk.openHandles(), 0);
    if (c.exists) {
      EXPECT_EQ(disk.contents(filePath), "old");
    }
  }
}

// A device or a FIFO in the file's place takes the listing as it comes:
// there is nothing to cut.
TEST_F(ChannelTest, ADeviceIsWrittenButNeverCut) {
  files.addFile(filePath, "device");
  files.markDevice(filePath);
  openFile();
  write(channel, std::string(600, 'x'));
  channel.closeChannel();
  EXPECT_EQ(files.calls(FakeFileSystem::Op::truncate), 0);
  EXPECT_EQ(file(), std::string(600, 'x'));
}

// KESTRANE.TXT that is a board file under another name (a hard link or a
// symbolic link to it) is refused before anything is written: the board's
// files never change.
TEST_F(ChannelTest, ATextFileThatIsAnOpenBoardFileIsRefused) {
  files.addFile("/home/sysop/BRD/MWORK/USERS.DAT", "users");
  files.addFile("/home/sysop/BRD/MWORK/USERS.SUP", "supplement");
  host::FileHandle users = -1, supplement = -1;
  ASSERT_EQ(files.open("/home/sysop/BRD/MWORK/USERS.DAT", host::Access::readWrite, users), FileFault::none);
  ASSERT_EQ(files.open("/home/sysop/BRD/MWORK/USERS.SUP", host::Access::readWrite, supplement), FileFault::none);
  const host::FileHandle board[] = {users, supplement};
  for (const char* linked : {"/home/sysop/BRD/MWORK/USERS.DAT", "/home/sysop/BRD/MWORK/USERS.SUP"}) {
    SCOPED_TRACE(linked);
    files.remove(filePath);
    files.link(filePath, linked);
    OutputChannel out(console, files, printer);
    base::enterStep(1050);
    base::Failure failure = testkit::requireFailure([&] { out.openChannel(textFileIn(files), board); });
    EXPECT_EQ(failure.code, 75);
    EXPECT_EQ(failure.label, 1050);
    EXPECT_FALSE(out.isOpen());
    out.closeChannel();
    EXPECT_EQ(files.openHandles(), 2) << "only the board files stay open";
  }
  EXPECT_EQ(files.contents("/home/sysop/BRD/MWORK/USERS.DAT"), "users");
  EXPECT_EQ(files.contents("/home/sysop/BRD/MWORK/USERS.SUP"), "supplement");
  EXPECT_EQ(files.calls(FakeFileSystem::Op::truncate), 0);

  // Another file is no board file.
  files.remove(filePath);
  files.addFile(filePath, "old");
  OutputChannel out(console, files, printer);
  out.openChannel(textFileIn(files), board);
  out.closeChannel();
  EXPECT_EQ(file(), "");
}

TEST_F(ChannelTest, CloseIsIdempotent) {
  channel.closeChannel();  // never opened
  EXPECT_TRUE(files.log.empty());
  openFile();
  write(channel, "abc");
  channel.closeChannel();
  channel.closeChannel();
  EXPECT_EQ(std::count(files.log.begin(), files.log.end(), "close " + filePath), 1);
  EXPECT_EQ(files.calls(FakeFileSystem::Op::write), 1);
  EXPECT_EQ(file(), "abc");
}

// ---- printer ---------------------------------------------------------------

TEST_F(ChannelTest, PrinterGetsTheBytesButNo26) {
  channel.openChannel(Destination::printer);
  EXPECT_TRUE(printer.opened);
  EXPECT_EQ(channel.destination(), Destination::printer);
  EXPECT_EQ(channel.lineWidth(), 0);
  write(channel, "\x1a" "ab\x1a\x1a" "c\xb3\x1a");
  channel.writeLineEnd();
  const std::uint8_t formFeed[] = {12};
  channel.writeBytes(formFeed);
  channel.writeLineEnd();
  write(channel, "\x1a");
  channel.flushForKeyPoll();
  EXPECT_EQ(printer.flushes, 1);
  channel.closeChannel();
  EXPECT_TRUE(printer.closed);
  EXPECT_EQ(printer.received, "abc\xb3\r\n\x0c\r\n");
  EXPECT_EQ(display.events, "");
  EXPECT_TRUE(files.log.empty());
}

// A printer fault at each stage of the printer's use raises its code with the
// label of the step that met it; after it the channel's close touches the
// printer no more.
TEST_F(ChannelTest, PrinterFaults) {
  struct Fault {
    PrinterFault fault;
    base::ErrorCode code;
  };
  const Fault faults[] = {
      {PrinterFault::notReady, 24},
      {PrinterFault::outOfPaper, 27},
      {PrinterFault::writeFault, 25},
      {PrinterFault::other, 57},
  };
  using Channel = OutputChannel;
  using Printer = testkit::FakePrinter;
  struct Stage {
    const char* name;
    PrinterFault Printer::*fault;
    base::StepLabel label;
    void (*before)(Channel&);   // what runs without a fault first
    void (*failing)(Channel&);  // the call that meets the fault
    void (*after)(Channel&, Printer&);
  };
  const Stage stages[] = {
      {"open", &Printer::openFault, 1050, [](Channel&) {}, [](Channel& out) { out.openChannel(Destination::printer); },
       [](Channel& out, Printer& p) {
         out.closeChannel();
         EXPECT_FALSE(p.closed);  // never opened, never closed
       }},
      {"write", &Printer::writeFault, 2230, [](Channel& out) { out.openChannel(Destination::printer); },
       [](Channel& out) { out.writeText("x"); }, [](Channel&, Printer&) {}},
      {"close", &Printer::closeFault, 1510,
       [](Channel& out) {
         out.openChannel(Destination::printer);
         out.writeText("x");
       },
       [](Channel& out) { out.closeChannel(); },
       [](Channel& out, Printer& p) {
         p.closed = false;
         out.closeChannel();  // the trap's close touches nothing
         EXPECT_FALSE(p.closed);
       }},
  };
  for (const Fault& f : faults) {
    for (const Stage& stage : stages) {
      SCOPED_TRACE(std::string(stage.name) + " " + std::to_string(f.code));
      Printer p;
      p.*stage.fault = f.fault;
      Channel out(console, files, p);
      stage.before(out);
      base::enterStep(stage.label);
      base::Failure failure = testkit::requireFailure([&] { stage.failing(out); });
      EXPECT_EQ(failure.code, f.code);
      EXPECT_EQ(failure.label, stage.label);
      stage.after(out, p);
    }
  }
}

TEST_F(ChannelTest, AfterAFailedSendThePrinterIsClosedWithoutAnotherReport) {
  // The send fails at a sheet line or at the flush before a key poll; the
  // close that follows (the trap's) ends the job and raises nothing, even
  // when the spooler's answer is a failure too.
  for (const bool atFlush : {false, true}) {
    SCOPED_TRACE(atFlush ? "flush" : "write");
    testkit::FakePrinter p;
    (atFlush ? p.flushFault : p.writeFault) = PrinterFault::other;
    p.closeFault = PrinterFault::other;
    OutputChannel out(console, files, p);
    out.openChannel(Destination::printer);
    base::enterStep(2190);
    base::Failure failure = testkit::requireFailure([&] {
      out.writeText("x");
      out.flushForKeyPoll();
    });
    EXPECT_EQ(failure.code, 57);
    EXPECT_EQ(failure.label, 2190);
    base::enterStep(4020);
    out.closeChannel();
    EXPECT_TRUE(p.closed);
    EXPECT_FALSE(out.isOpen());
  }
}

}  // namespace
}  // namespace kestrane::console
