// The whole run against the host layer's fakes: every way a file can refuse
// at every step that opens or reads one, and the printer failing at each of
// its stages. Each ends with the right message and every file closed.

#include "flow/program.h"

#include <gtest/gtest.h>

#include "boardkit/record_encoder.h"
#include "boardkit/sample_user.h"
#include "testkit/fake_file_system.h"
#include "testkit/fake_host.h"
#include "testkit/fakes.h"

namespace kestrane::flow {

using namespace console;
namespace {

using host::FileFault;
using Op = testkit::FakeFileSystem::Op;

const std::string home = "/home/sysop";
// Ends with a slash, unlike home: file names are appended to it directly.
const std::string mwork = "/home/sysop/QUORVO/MWORK/";

class ProgramTest : public ::testing::Test, public testkit::FakeHost {
 protected:
  ProgramTest() { testkit::addBoard(files, {boardkit::alice(), boardkit::alice()}); }

  // Runs with the keys given, then empty polls; a page wait with nothing left
  // gets Esc.
  std::string run(std::initializer_list<std::string> keyList) {
    for (const auto& key : keyList) keyboard.keys.push_back(key);
    host::WaitPreparation preparation;
    host::Host host = with(preparation);
    EXPECT_EQ(runProgram(host), 0);
    EXPECT_EQ(files.openHandles(), 0) << "a file was left open";
    return display.events;
  }
};

struct OpenFailure {
  std::string file;  // below mwork, or KESTRANE.CFG / KESTRANE.TXT in the home
  Op op;
  FileFault fault;
  bool missing;  // the file is removed first, so the fault meets its creation
  std::string message;
};

const char* opName(Op op) {
  switch (op) {
    case Op::openReadWrite: return "openReadWrite";
    case Op::openWriteOnly: return "openWriteOnly";
    case Op::openReadOnly: return "openReadOnly";
    case Op::create: return "create";
    case Op::read: return "read";
    case Op::write: return "write";
    case Op::size: return "size";
    case Op::truncate: return "truncate";
    case Op::list: return "list";
    case Op::close: return "close";
    case Op::lookUp: return "lookUp";
  }
  // Reached just for a value outside the enumeration. Without a default in the switch, a compiler
  // can warn when a new operation has no name here.
  return "op";
}

// "USERS_DAT_create_full": the file, the operation that fails and how.
std::string caseName(const ::testing::TestParamInfo<OpenFailure>& info) {
  std::string file = info.param.file;
  // The test framework accepts letters, digits and underscores in a case name, so the dot has to
  // go. Names must also be unique: two rows that differ only in missing or message would clash.
  for (char& c : file)
    if (c == '.') c = '_';
  return file + "_" + opName(info.param.op) + "_" + host::nameOf(info.param.fault);
}

class OpenFailureTest : public ProgramTest, public ::testing::WithParamInterface<OpenFailure> {};

TEST_P(OpenFailureTest, EndsWithTheCodeAndLabelOfTheStep) {
  const OpenFailure& c = GetParam();
  // The configuration and the text file lie in the home directory; the names of the board files do
  // not begin with KESTRANE.
  const std::string path = c.file.starts_with("KESTRANE") ? home + "/" + c.file : mwork + c.file;
  if (c.missing) files.remove(path);
  // A refused read-write open is set up through failOpen, the other operations through failOn.
  if (c.op == Op::openReadWrite) {
    files.failOpen(path, c.fault);
  } else {
    files.failOn(path, c.op, c.fault);
  }
  const std::string screen = run({"f"});
  // Bell, new row, bell is how the trap begins. Matching it together with the message at the very
  // end of the screen also proves that nothing was shown afterwards.
  EXPECT_TRUE(screen.ends_with("\a\n\a" + c.message + "\n")) << screen;
  // A listing that was not created and one that is empty both pass: what matters is that no text
  // was written before the failure.
  EXPECT_EQ(files.contents(home + "/KESTRANE.TXT").value_or(""), "");
}

// The label follows the file: 50, 70, 90, 1000, 1030 and 1050 in the order the run reaches them.
// The code follows the fault: denied gives 75, locked 70, full and tooManyFiles 67. A media fault
// on opening KESTRANE.CFG stands out, as it ends in the message for a file not found, which the
// trap keeps for that code at step 50.
INSTANTIATE_TEST_SUITE_P(
    EveryStep, OpenFailureTest,
    ::testing::Values(
        OpenFailure{"KESTRANE.CFG", Op::openReadWrite, FileFault::denied, false, "Error 75 in line 50 ."},
        OpenFailure{"KESTRANE.CFG", Op::openReadWrite, FileFault::locked, false, "Error 70 in line 50 ."},
        OpenFailure{"KESTRANE.CFG", Op::openReadWrite, FileFault::media, false, "KESTRANE.CFG not found."},
        OpenFailure{"FAREA.DAT", Op::openReadWrite, FileFault::denied, false, "Error 75 in line 70 ."},
        OpenFailure{"FAREA.DAT", Op::openReadWrite, FileFault::locked, false, "Error 70 in line 70 ."},
        OpenFailure{"FAREA.DAT", Op::create, FileFault::full, true, "Error 67 in line 70 ."},
        OpenFailure{"FAREA.DAT", Op::create, FileFault::denied, true, "Error 75 in line 70 ."},
        OpenFailure{"MCONF.DAT", Op::openReadWrite, FileFault::denied, false, "Error 75 in line 90 ."},
        OpenFailure{"MCONF.DAT", Op::create, FileFault::tooManyFiles, true, "Error 67 in line 90 ."},
        OpenFailure{"USERS.DAT", Op::openReadWrite, FileFault::locked, false, "Error 70 in line 1000 ."},
        OpenFailure{"MCONF.DAT", Op::openReadWrite, FileFault::locked, false, "Error 70 in line 90 ."},
        OpenFailure{"USERS.DAT", Op::openReadWrite, FileFault::denied, false, "Error 75 in line 1000 ."},
        OpenFailure{"USERS.DAT", Op::create, FileFault::full, true, "Error 67 in line 1000 ."},
        OpenFailure{"USERS.DAT", Op::create, FileFault::denied, true, "Error 75 in line 1000 ."},
        OpenFailure{"USERS.SUP", Op::openReadWrite, FileFault::locked, false, "Error 70 in line 1030 ."},
        OpenFailure{"USERS.SUP", Op::openReadWrite, FileFault::denied, false, "Error 75 in line 1030 ."},
        OpenFailure{"USERS.SUP", Op::create, FileFault::full, true, "Error 67 in line 1030 ."},
        OpenFailure{"KESTRANE.TXT", Op::openWriteOnly, FileFault::denied, false, "Error 75 in line 1050 ."},
        OpenFailure{"KESTRANE.TXT", Op::openWriteOnly, FileFault::locked, false, "Error 70 in line 1050 ."},
        OpenFailure{"KESTRANE.TXT", Op::openWriteOnly, FileFault::readOnly, false, "Error 70 in line 1050 ."},
        OpenFailure{"KESTRANE.TXT", Op::openWriteOnly, FileFault::isDirectory, false, "Error 75 in line 1050 ."},
        OpenFailure{"KESTRANE.TXT", Op::openWriteOnly, FileFault::tooManyFiles, false, "Error 67 in line 1050 ."},
        OpenFailure{"KESTRANE.TXT", Op::create, FileFault::full, true, "Error 67 in line 1050 ."},
        OpenFailure{"KESTRANE.TXT", Op::create, FileFault::notReady, true, "Error 71 in line 1050 ."},
        // A look-up that fails for another reason than a missing name (a
        // share gone away while the prompt waited) is no missing file.
        OpenFailure{"USERS.DAT", Op::lookUp, FileFault::other, false, "Error 75 in line 1000 ."},
        OpenFailure{"USERS.SUP", Op::lookUp, FileFault::media, false, "Error 75 in line 1030 ."},
        OpenFailure{"KESTRANE.TXT", Op::lookUp, FileFault::other, false, "Error 75 in line 1050 ."},
        OpenFailure{"KESTRANE.TXT", Op::lookUp, FileFault::notReady, false, "Error 71 in line 1050 ."}),
    caseName);

TEST_F(ProgramTest, ReadFailuresCarryTheLabelOfTheirRead) {
  struct Case {
    std::string file;
    FileFault fault;
    std::string message;
  };
  for (const Case& c : {Case{"USERS.DAT", FileFault::denied, "Error 75 in line 1070 ."},
                        Case{"USERS.DAT", FileFault::locked, "Error 70 in line 1070 ."},
                        Case{"USERS.SUP", FileFault::media, "Error 75 in line 1080 ."},
                        Case{"USERS.SUP", FileFault::locked, "Error 70 in line 1080 ."}}) {
    SCOPED_TRACE(c.file + " " + c.message);
    testkit::FakeDisplay fresh;
    display = fresh;
    files.clearFaults();
    // The old text must be gone afterwards: the size checked below has no room for its three
    // bytes.
    files.addFile(home + "/KESTRANE.TXT", "old");
    // The second record cannot be read: the first sheet is in the file.
    const std::uint64_t secondRecord = c.file == "USERS.DAT" ? 256 : 12;  // USERS.SUP: 10 + 2 bytes a record
    // A read fails once it reaches the start of the second record, byte 256 or byte 12, so the
    // first user can still be read in full.
    files.failReadsReaching(mwork + c.file, secondRecord, c.fault);
    const std::string screen = run({"f"});
    EXPECT_TRUE(screen.ends_with("\a\n\a" + c.message + "\n")) << screen;
    const std::string listing = files.contents(home + "/KESTRANE.TXT").value();
    // One sheet is 35 + 1694 + 3 = 1732 bytes. It has to be in the file although the board files
    // are read ahead for this destination, so the failure may not be raised before the second
    // record's turn.
    EXPECT_EQ(listing.size(), 35u + 22 * 77 + 3);
  }
}

TEST_F(ProgramTest, EscAtThePromptOpensNoUserFile) {
  // Esc leaves the destination without a value, and runProgram then skips the record loop, where
  // the user files and the listing would be opened.
  run({"\x1b"});
  EXPECT_EQ(files.opens(mwork + "USERS.DAT"), 0);
  EXPECT_FALSE(files.hasFile(home + "/KESTRANE.TXT"));
}

// Only into an ordinary KESTRANE.TXT are the board files read ahead: on the
// screen and the printer (and into a device) each record is read at its turn,
// however long the operator or the printer took over the one before.
TEST_F(ProgramTest, TheBoardFilesAreReadAheadOnlyIntoAnOrdinaryTextFile) {
  struct Case {
    std::string key;
    bool device;
    int reads;  // of each board file, for the two users
  };
  for (const Case& c : {Case{"s", false, 2}, Case{"p", false, 2}, Case{"f", true, 2}, Case{"f", false, 1}}) {
    SCOPED_TRACE(c.key + (c.device ? " device" : ""));
    files.addFile(home + "/KESTRANE.TXT", "");
    if (c.device) files.markDevice(home + "/KESTRANE.TXT");
    // The call counts run on through the rounds, so each round compares the difference and not the
    // total.
    const int users = files.calls(Op::read, mwork + "USERS.DAT");
    const int supplements = files.calls(Op::read, mwork + "USERS.SUP");
    // The blanks answer the page waits. With no key left a wait would get Esc, and the second user
    // might not be read.
    run({c.key, " ", " ", " ", " "});
    // Two reads mean one for each user at its turn; a single read means that both records were
    // fetched together.
    EXPECT_EQ(files.calls(Op::read, mwork + "USERS.DAT") - users, c.reads);
    EXPECT_EQ(files.calls(Op::read, mwork + "USERS.SUP") - supplements, c.reads);
    files.remove(home + "/KESTRANE.TXT");
  }
}

TEST_F(ProgramTest, NormalEndClosesTheOutputChannelThenUsersSupThenUsersDat) {
  run({"f"});
  std::vector<std::string> closes;
  // The log also holds the closes of files used earlier in the run, so just the last three entries
  // are compared.
  for (const auto& entry : files.log)
    if (entry.starts_with("close ")) closes.push_back(entry);
  // Stops the test here when there are fewer, since the unsigned subtractions below would wrap
  // round to a huge index.
  ASSERT_GE(closes.size(), 3u);
  EXPECT_EQ(closes[closes.size() - 3], "close " + home + "/KESTRANE.TXT");
  EXPECT_EQ(closes[closes.size() - 2], "close " + mwork + "USERS.SUP");
  EXPECT_EQ(closes[closes.size() - 1], "close " + mwork + "USERS.DAT");
  // Two sheets of 1732 bytes, 3464 in all.
  EXPECT_EQ(files.contents(home + "/KESTRANE.TXT")->size(), 2u * (35 + 22 * 77 + 3));
}

// What a file share could not store shows at the close of KESTRANE.TXT:
// reported once, at the close's label, with everything written kept and
// every file closed.
TEST_F(ProgramTest, AFailingCloseOfTheTextFileIsReportedOnceAtItsLabel) {
  // A media fault gives 72 here but 75 when it meets a look-up: the code depends on the operation
  // as well as on the fault.
  for (const auto& [fault, message] : {std::pair{FileFault::media, "Error 72 in line 1510 ."},
                                       std::pair{FileFault::full, "Error 61 in line 1510 ."}}) {
    SCOPED_TRACE(host::nameOf(fault));
    display = testkit::FakeDisplay();
    systemConsole = testkit::FakeSystemConsole();
    files.clearFaults();
    files.failOn(home + "/KESTRANE.TXT", Op::close, fault);
    const int closes = files.calls(Op::close, home + "/KESTRANE.TXT");
    const std::string screen = run({"f"});
    // The trap's bell follows directly on the key echoed at the prompt, so the listing itself
    // showed nothing on the screen.
    EXPECT_TRUE(screen.ends_with(std::string("[Esc]? f\a\n\a") + message + "\n")) << screen;
    // The trap closes the open files after its message. Had it tried the failed file again, a
    // second failure would be written here and the count of closes below would be 2.
    EXPECT_EQ(systemConsole.written, "");
    EXPECT_EQ(files.contents(home + "/KESTRANE.TXT")->size(), 2u * (35 + 22 * 77 + 3));
    EXPECT_EQ(files.calls(Op::close, home + "/KESTRANE.TXT") - closes, 1);
    files.remove(home + "/KESTRANE.TXT");
  }
}

TEST_F(ProgramTest, PrinterFailingAtEachStageGivesPrinterError) {
  struct Case {
    const char* stage;
    host::PrinterFault open, write, close;
  };
  using host::PrinterFault;
  // The three stages give one message, because the trap asks whether the output goes to the
  // printer before it would show a code or a label.
  for (const Case& c : {Case{"open", PrinterFault::notReady, PrinterFault::none, PrinterFault::none},
                        Case{"write", PrinterFault::none, PrinterFault::other, PrinterFault::none},
                        Case{"close", PrinterFault::none, PrinterFault::none, PrinterFault::other}}) {
    SCOPED_TRACE(c.stage);
    display = testkit::FakeDisplay();
    printer = testkit::FakePrinter();
    printer.openFault = c.open;
    printer.writeFault = c.write;
    printer.closeFault = c.close;
    const std::string screen = run({"p"});
    EXPECT_TRUE(screen.ends_with("[Esc]? p\a\n\aPrinter error.\n")) << screen;
  }
}

TEST_F(ProgramTest, APrinterFailureIsReportedOnceAndAFailureMetFirstAtTheCloseAsASecondFailure) {
  struct Case {
    const char* name;
    bool badSheet;  // the first sheet fails at step 2280 (protocol 300)
    host::PrinterFault write, close;
    std::string secondFailure;  // on the system's console
  };
  using host::PrinterFault;
  // Once a write has failed, the printer's answer at the close is dropped and the system's console
  // stays empty. After a bad sheet the printer has reported nothing yet, so its error at the close
  // is new and comes out as a second failure. There 4020 is the trap's step, while 0005:08E8 is
  // the first failure, code 5 at step 2280.
  const Case cases[] = {
      // The send failed: the close that follows says nothing more, whatever the spooler answers.
      {"write, then close", false, PrinterFault::other, PrinterFault::other, ""},
      {"write, then not ready", false, PrinterFault::writeFault, PrinterFault::notReady, ""},
      // A sheet failure, then a spooler that ends with an error.
      {"sheet, then close", true, PrinterFault::none, PrinterFault::other,
       "\r\nDevice I/O error in line 4020 of module KESTRAN  at address 0005:08E8\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    printer = testkit::FakePrinter();
    printer.writeFault = c.write;
    printer.closeFault = c.close;
    systemConsole = testkit::FakeSystemConsole();
    display = testkit::FakeDisplay();
    // The bad record replaces USERS.DAT for the rest of the test, so the case that needs it has to
    // come last.
    if (c.badSheet) {
      UserFields user;
      user.name = "BAD";
      user.protocol = 300;
      auto record = encodeUserRecord(user);
      files.addFile(mwork + "USERS.DAT", std::string(reinterpret_cast<const char*>(record.data()), record.size()));
    }
    const std::string screen = run({"p"});
    // A sheet that fails on its way to the printer is shown as a printer error too; its own code
    // appears just in the address of the second failure.
    EXPECT_TRUE(screen.ends_with("[Esc]? p\a\n\aPrinter error.\n")) << screen;
    EXPECT_TRUE(printer.closed);
    EXPECT_EQ(systemConsole.written, c.secondFailure);
  }
}

// A clock that gives each date in turn, one a read, then the last for good.
class TurningClock : public host::Clock {
 public:
  explicit TurningClock(std::vector<host::Date> dates) : dates_(std::move(dates)) {}
  host::Date today() override {
    const host::Date date = dates_[next_];
    if (next_ + 1 < dates_.size()) ++next_;
    return date;
  }

 private:
  std::vector<host::Date> dates_;
  std::size_t next_ = 0;
};

// Every heading line of the sheets in `out`: from its five blanks before the
// title to the end of its line.
std::vector<std::string> headings(const std::string& out) {
  const std::string start = "     KESTRANE v1.2     ";
  std::vector<std::string> found;
  for (std::size_t at = out.find(start); at != std::string::npos; at = out.find(start, at + 1)) {
    found.push_back(out.substr(at, out.find_first_of("\r\n", at) - at));
  }
  return found;
}

// The date is read for every sheet: a date whose month or year alone
// changes between two sheets (the day stays) heads the sheet after it, on
// every destination.
TEST_F(ProgramTest, EachSheetIsHeadedWithTheDateOfItsOwnReadOfTheClock) {
  struct Destination {
    const char* name;
    std::string key;
    bool device;  // KESTRANE.TXT is a device
  };
  const Destination destinations[] = {
      {"screen", "s", false}, {"printer", "p", false}, {"text file", "f", false}, {"device", "f", true}};
  struct Turn {
    const char* name;
    host::Date first, second;
    std::vector<std::string> headings;
  };
  const Turn turns[] = {
      {"next month",
       {2026, 11, 23},
       {2026, 12, 23},
       {"     KESTRANE v1.2     11-23-2026", "     KESTRANE v1.2     12-23-2026"}},
      {"next year",
       {2026, 12, 23},
       {2027, 12, 23},
       {"     KESTRANE v1.2     12-23-2026", "     KESTRANE v1.2     12-23-2027"}},
  };
  for (const Destination& d : destinations) {
    for (const Turn& t : turns) {
      SCOPED_TRACE(std::string(d.name) + ", " + t.name);
      files.addFile(home + "/KESTRANE.TXT", "");
      if (d.device) files.markDevice(home + "/KESTRANE.TXT");
      display = testkit::FakeDisplay();
      printer = testkit::FakePrinter();
      TurningClock turning({t.first, t.second});
      keyboard.keys.assign(8, " ");
      keyboard.keys.push_front(d.key);
      host::WaitPreparation preparation;
      host::Host host{files, keyboard, display, printer, turning, systemConsole, preparation};
      EXPECT_EQ(runProgram(host), 0);
      const std::string out = d.key == "s"   ? display.events
                              : d.key == "p" ? printer.received
                                             : files.contents(home + "/KESTRANE.TXT").value_or("");
      EXPECT_EQ(headings(out), t.headings) << out;
      files.remove(home + "/KESTRANE.TXT");
    }
  }
}

TEST_F(ProgramTest, TheTrapsFullDiskIsReportedThroughTheSystemConsole) {
  UserFields user;
  user.name = "BAD";
  user.protocol = 300;
  auto record = encodeUserRecord(user);
  files.addFile(mwork + "USERS.DAT", std::string(reinterpret_cast<const char*>(record.data()), record.size()));
  // The room runs out when the trap closes the listing, after the failure of the sheet has already
  // been shown, so the full disk becomes the second failure.
  files.setCapacity(home + "/KESTRANE.TXT", 512);
  // With output that is not redirected the trap also asks for a key and waits for it.
  systemConsole.isRedirected = false;
  // The empty strings are polls that find no key. They keep x back until the trap has discarded
  // what was typed before its prompt; directly behind f it could be thrown away and the wait left
  // without a key.
  keyboard.keys = {"f", "", "", "x"};
  const std::string screen = run({});
  EXPECT_TRUE(screen.ends_with("\a\n\aError 5 in line 2280 .\n")) << screen;
  // The disk error carries 4030, the step of the general message; the address names the failed
  // sheet, 2280 being 08E8 in hexadecimal.
  EXPECT_EQ(systemConsole.written,
            "\r\nDisk full in line 4030 of module KESTRAN  at address 0005:08E8\r\n"
            "\r\nHit any key to return to system\r\n");
  // What fitted before the disk was full stays in the file.
  EXPECT_EQ(files.contents(home + "/KESTRANE.TXT")->size(), 512u);
}

}  // namespace
}  // namespace kestrane::flow
