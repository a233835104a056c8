#pragma once
// The host layer's fakes together, for a test that runs the whole program,
// and the board such a test lists: QUORVO in the home directory, its data
// files on the fake file system.

#include <string>
#include <vector>

#include "boardkit/record_encoder.h"
#include "host/host.h"
#include "host/wait_preparation.h"
#include "testkit/fake_file_system.h"
#include "testkit/fakes.h"

namespace kestrane::testkit {

struct FakeHost {
  // The host over these fakes, its waits prepared through `preparation`.
  host::Host with(host::WaitPreparation& preparation) {
    return {files, keyboard, display, printer, clock, systemConsole, preparation};
  }

  FakeFileSystem files;
  FakeKeyboard keyboard;
  FakeDisplay display;
  FakePrinter printer;
  FixedClock clock;
  FakeSystemConsole systemConsole;
};

// The working directory /home/sysop with KESTRANE.CFG naming QUORVO, and in
// QUORVO/MWORK/ one file area (FAREA.DAT of 1280 bytes), one message
// conference (MCONF.DAT of 256 bytes), USERS.DAT of the users and USERS.SUP
// with a record of 12 bytes for each of them.
inline void addBoard(FakeFileSystem& files, const std::vector<UserFields>& users) {
  const std::string home = "/home/sysop";
  const std::string mwork = home + "/QUORVO/MWORK/";
  files.setWorkingDirectory(home);
  files.addFile(home + "/KESTRANE.CFG", "QUORVO\r\n");
  files.addFile(mwork + "FAREA.DAT", std::string(1280, '\0'));
  files.addFile(mwork + "MCONF.DAT", std::string(256, '\0'));
  std::string records;
  for (const UserFields& user : users) {
    const auto record = encodeUserRecord(user);
    records.append(reinterpret_cast<const char*>(record.data()), record.size());
  }
  files.addFile(mwork + "USERS.DAT", records);
  files.addFile(mwork + "USERS.SUP", std::string(12 * users.size(), 'S'));
}

}  // namespace kestrane::testkit
