#pragma once
// What the run holds from start-up to its end: the values the start-up sets,
// and the files in the order they are opened (the users file, the supplement
// file, the output), so that the error trap can close what is open.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "boarddata/board_counts.h"
#include "boarddata/board_file.h"
#include "console/console.h"
#include "console/destination.h"
#include "console/output_channel.h"
#include "host/host.h"

namespace kestrane::flow {

struct RunState {
  RunState(host::Host& hostLayer, console::Console& screen)
      : host(hostLayer),
        console(screen),
        output(screen, hostLayer.files, hostLayer.printer),
        commitBeforeWaits(hostLayer.waitPreparation, output) {
    // Into an ordinary KESTRANE.TXT the full blocks go out together, up to
    // this much in one write.
    output.holdFullBlocksUpTo(listingWriteBytes);
  }

  static constexpr std::size_t listingWriteBytes = 64 * 1024;

  host::Host& host;
  console::Console& console;
  std::string title;
  std::string dataDirectory;
  boarddata::BoardCounts counts;
  // Chosen at the prompt; nothing until then.
  std::optional<console::Destination> destination;

  std::unique_ptr<boarddata::BoardFile> usersFile;       // USERS.DAT
  std::unique_ptr<boarddata::BoardFile> supplementFile;  // USERS.SUP
  console::OutputChannel output;
  // What the output holds back is in the file whenever the program waits.
  host::PreparerRegistration commitBeforeWaits;

  bool toPrinter() const { return destination == console::Destination::printer; }
};

// Closes every file still open: the output, the supplement file and the users
// file, in that order. Only closing the output can fail (what it still holds
// cannot be written out, or the file system reports at the close a write it
// could not store); the board files are closed all the same.
void closeOpenFiles(RunState& run);

}  // namespace kestrane::flow
