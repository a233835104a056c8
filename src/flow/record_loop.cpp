#include "flow/record_loop.h"

#include <cstdint>

#include "boarddata/single_precision.h"
#include "boarddata/user_files.h"
#include "boarddata/user_record.h"
#include "flow/failure.h"
#include "flow/startup.h"
#include "sheet/record_sheet.h"

namespace kestrane {

namespace {

constexpr std::uint8_t esc = 27;

bool isEsc(const std::string& key) { return key.size() == 1 && static_cast<std::uint8_t>(key[0]) == esc; }

bool isScreen(const std::string& destinationName) {
  std::string upper = destinationName;
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper == screenDestination;
}

// Polls once for Esc, with what the printer holds sent first.
bool escPressed(RunState& run) {
  run.channel3.flushForKeyPoll();
  return isEsc(run.console.pollKey());
}

void openFiles(RunState& run, float& userCount) {
  enterStep(1000);
  run.channel1 = openUsersFile(run.host.files, run.dataDirectory);
  enterStep(1010);
  enterStep(1020);
  userCount = toSingle(run.channel1->recordCount());
  enterStep(1030);
  run.channel2 = openSupplementFile(run.host.files, run.dataDirectory, run.counts.supplementLength);
  enterStep(1040);
  supplementLayout(run.counts);
  enterStep(1050);
  const host::FileHandle boardFiles[] = {run.channel1->handle(), run.channel2->handle()};
  run.channel3.openChannel(run.destinationName, boardFiles);
}

void listRecords(RunState& run, float userCount) {
  const bool toScreen = isScreen(run.destinationName);
  UserRecord record;
  enterStep(1060);
  const float limit = userCount;
  float counter = 1;
  if (counter > limit) return;
  do {
    enterStep(1065);
    if (escPressed(run)) return;
    enterStep(1070);
    const std::int32_t recordNumber = toInt32(counter);
    auto bytes = run.channel1->readRecord(recordNumber);
    enterStep(1080);
    run.channel2->readRecord(recordNumber);
    decodeUserRecord(bytes.first<userRecordLength>(), record);
    enterStep(1460);
    if (toScreen) run.console.clearScreen();
    enterStep(1470);
    printRecordSheet(record, counter, userCount, run.title, run.channel3, run.host.clock);
    enterStep(1480);
    if (toScreen) {
      enterStep(1482);
      // The operator reads the sheet; the wait sleeps until a key comes.
      const std::string pageKey = run.console.waitKey();
      enterStep(1483);
      if (isEsc(pageKey)) return;
      run.console.clearScreen();
    } else {
      enterStep(1485);
      static constexpr std::uint8_t formFeed[] = {12};
      run.channel3.writeBytes(formFeed);
      run.channel3.writeLineEnd();
      enterStep(1490);
      if (escPressed(run)) return;
    }
    enterStep(1500);
    counter += 1;
  } while (counter <= limit);
}

}  // namespace

void runRecordLoop(RunState& run) {
  float userCount = 0;
  openFiles(run, userCount);
  try {
    listRecords(run, userCount);
  } catch (const ProgramEnd&) {
    // Redirected input ended, or the run was told to stop: it ends as after
    // the last record, with everything written kept.
  }
  enterStep(1510);
  run.channel3.closeChannel();
  enterStep(1520);
  run.channel2->close();
  enterStep(1530);
  run.channel1->close();
  enterStep(1540);
}

}  // namespace kestrane
