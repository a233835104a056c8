#pragma once
// What the run holds from start-up to its end: the values the start-up sets,
// and the three numbered channels, so that the error trap can close what is
// open.

#include <memory>
#include <string>

#include "boarddata/board_file.h"
#include "boarddata/data_directory.h"
#include "console/console.h"
#include "console/output_channel.h"
#include "host/host.h"

namespace kestrane {

struct RunState {
  RunState(host::Host& hostLayer, Console& screen)
      : host(hostLayer), console(screen), channel3(screen, hostLayer.files, hostLayer.printer) {}

  host::Host& host;
  Console& console;
  std::string title;
  std::string dataDirectory;
  BoardCounts counts;
  std::string destinationName;

  std::unique_ptr<BoardFile> channel1;  // USERS.DAT
  std::unique_ptr<BoardFile> channel2;  // USERS.SUP
  OutputChannel channel3;               // the output channel
};

// Closes the channels in the order 3, 2, 1. Only closing the output channel
// can fail (what it still holds cannot be written out); the board files are
// closed all the same.
void closeChannels(RunState& run);

}  // namespace kestrane
