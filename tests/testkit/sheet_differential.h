#pragma once
// Holds the record sheet laid out from its compiled lines to the sheet the
// template formatter writes piece by piece, over a real OutputChannel to
// KESTRANE.TXT on the fake file system.
//
// A case lists a few records one after another the way the record loop does
// (each sheet followed by the form-feed line, after some bytes already in the
// channel), on a disk that may fill up or refuse a cut or a write-out, and
// closes the channel at the end. Both ways must make the same calls on the
// file system in the same order, each under the same step label, leave the
// same file, and raise the same failures (code and label), also at the close.
// No gtest here: the fuzz target uses it too.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "boarddata/user_record.h"
#include "host/clock.h"
#include "host/file_system.h"
#include "testkit/fake_file_system.h"

namespace kestrane::testkit {

struct SheetCase {
  std::vector<UserRecord> records;
  float firstRecordNumber = 1;
  float userCount = 1;
  host::Date date{1996, 12, 24};
  std::string title = "KESTRANE v1.2";
  std::size_t leadBytes = 0;  // bytes written to the channel before the first sheet
  std::optional<std::string> oldContents;  // KESTRANE.TXT before the run; none: it is created

  // The disk: KESTRANE.TXT takes at most this many bytes (a write-out that
  // would make it longer stores what fits and answers full) ...
  std::optional<std::size_t> capacity;
  // ... and/or every call of `op` on it after the first `after` answers `fault`.
  struct Fault {
    FakeFileSystem::Op op;
    host::FileFault fault;
    int after;
  };
  std::optional<Fault> fault;
};

// What one way of writing did.
struct SheetTrace {
  std::vector<std::string> events;  // file-system calls with their step labels, sheet ends, failures
  std::string file;                 // KESTRANE.TXT at the end
};

// Lists the case with the sheets written by the template formatter
// (byTemplates) or by printRecordSheet, which lays them out from the
// compiled lines where it can.
SheetTrace runSheetCase(const SheetCase& sheetCase, bool byTemplates);

// Empty when both ways did the same; otherwise where they parted.
std::string compareSheetWays(const SheetCase& sheetCase);

}  // namespace kestrane::testkit
