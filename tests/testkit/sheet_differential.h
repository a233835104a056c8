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
//
// The same cases hold the channel's write-behind (full blocks handed over
// together, committed before every wait and before the trap's message)
// against write-outs of single blocks: with the disk failing at any byte, a
// failure behind the pending blocks (a sheet value, a failing read), a wait
// or the end after any sheet, both must leave the same file at every wait
// and at the end, and report the same failures in the same order.
// No gtest here: the fuzz target uses it too.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/failure.h"
#include "boarddata/user_record.h"
#include "host/clock.h"
#include "host/file_system.h"
#include "testkit/fake_file_system.h"

namespace kestrane::testkit {

struct SheetCase {
  std::vector<boarddata::UserRecord> records;
  // Or the records as USERS.DAT holds them: the compiled way lays each out
  // straight from its bytes where it can (and decodes it where not), the
  // template way decodes it first.
  std::vector<std::array<std::uint8_t, boarddata::userRecordLength>> recordBytes;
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
  // ... and/or writes that reach past byte `position` of the file fail
  // there (FakeFileSystem::failWritesReaching).
  struct WriteSpot {
    std::uint64_t position;
    host::FileFault fault;
    bool storeBefore;
    int times;
  };
  std::optional<WriteSpot> writeSpot;

  // The record loop: bit i set, it waits after sheet i (its form-feed line
  // written), as a key poll that finds no key does when the next byte of
  // redirected input is slow to come.
  std::uint32_t waitsAfterSheets = 0;
  // The listing ends after this sheet (Esc, the end of redirected input, a
  // termination request): the channel is closed as after the last record.
  std::optional<std::size_t> endAfterSheet;
  // The listing fails after this sheet, as a read of the next record does.
  struct LaterFailure {
    std::size_t afterSheet;
    base::ErrorCode code;
    base::StepLabel label;
  };
  std::optional<LaterFailure> laterFailure;
};

// What one way of writing did.
struct SheetTrace {
  std::vector<std::string> events;  // file-system calls with their step labels, sheet ends, failures
  // What the operator can see of it: the file at every wait, the failures in
  // their order, the end.
  std::vector<std::string> outcome;
  std::string file;                 // KESTRANE.TXT at the end
};

// Lists the case with the sheets written by the template formatter
// (byTemplates) or by printRecordSheet, which lays them out from the
// compiled lines where it can, through a channel that hands its full blocks
// to the file system up to `writeBytes` at once (512: each as it fills).
SheetTrace runSheetCase(const SheetCase& sheetCase, bool byTemplates, std::size_t writeBytes = 512);

// Empty when both ways did the same; otherwise where they parted.
std::string compareSheetWays(const SheetCase& sheetCase);

// Empty when write-behind (of a few blocks, and of 64 KB, both ways of
// writing the sheet) showed the same outcome and left the same file as
// compiled sheets written out block by block; otherwise where they parted.
std::string compareWriteBehind(const SheetCase& sheetCase);

}  // namespace kestrane::testkit
