#include "flow/record_loop.h"

#include <cstdint>

#include "base/failure.h"
#include "base/single_precision.h"
#include "boarddata/user_files.h"
#include "boarddata/user_record.h"
#include "flow/channel_target.h"
#include "host/keys.h"
#include "host/wait_preparation.h"
#include "sheet/record_sheet.h"

namespace kestrane::flow {

using namespace console;

namespace {

// Sends what the printer holds, then polls the keyboard once: true for Esc.
bool sendPrinterHeldThenPollForEsc(RunState& run) {
  run.output.flushForKeyPoll();
  return run.console.pollForEsc();
}

void openFiles(RunState& run, float& userCount) {
  base::enterStep(1000);
  run.usersFile = boarddata::openUsersFile(run.host.files, run.dataDirectory);
  base::enterStep(1010);
  base::enterStep(1020);
  userCount = base::toSingle(run.usersFile->recordCount());
  base::enterStep(1030);
  run.supplementFile = boarddata::openSupplementFile(run.host.files, run.dataDirectory, run.counts.supplementLength);
  base::enterStep(1040);
  boarddata::checkSupplementLayout(run.counts);
  base::enterStep(1050);
  const host::FileHandle boardFiles[] = {run.usersFile->handle(), run.supplementFile->handle()};
  run.output.openChannel(findChannelTarget(run.host.files, *run.destination), boardFiles);
  // Into an ordinary KESTRANE.TXT the records follow each other without a
  // wait, so the board files may be read ahead (what was read ahead is
  // dropped before any wait); the screen, the printer and a FIFO or device
  // read each record at its turn.
  if (run.output.toOrdinaryFile()) {
    run.usersFile->readAheadFromNowOn(run.host.waitPreparation);
    run.supplementFile->readAheadFromNowOn(run.host.waitPreparation);
  }
}

void listRecords(RunState& run, float userCount) {
  const bool toScreen = run.destination == Destination::screen;
  boarddata::UserRecord record;
  // The sheet's lines compiled for the title, once for the listing.
  sheet::CompiledSheet sheet(run.title);
  base::enterStep(1060);
  const float limit = userCount;
  float counter = 1;
  if (counter > limit) return;
  do {
    base::enterStep(1065);
    if (sendPrinterHeldThenPollForEsc(run)) return;
    base::enterStep(1070);
    const std::int32_t recordNumber = base::toInt32(counter);
    auto bytes = run.usersFile->readRecord(recordNumber);
    base::enterStep(1080);
    run.supplementFile->readRecord(recordNumber);
    // From here to the form-feed line handed over (the page shown, on the
    // screen), an Esc that a wait for the destination meets ends the listing
    // only after them, as the key polls around the sheet would.
    host::SheetBeingWritten writing(run.host.waitPreparation);
    base::enterStep(1460);
    if (toScreen) run.console.clearScreen();
    base::enterStep(1470);
    // The sheet is all the listing makes of the record: the sheet decodes it
    // (steps 1090 to 1450) as far as it needs to.
    sheet::printRecordSheet(bytes.first<boarddata::userRecordLength>(), record, counter, userCount, sheet, run.output,
                            run.host.clock);
    base::enterStep(1480);
    if (toScreen) {
      base::enterStep(1482);
      run.console.present();
      writing.end();
      // The operator reads the sheet; the wait sleeps until a key comes.
      const std::string pageKey = run.console.waitKey();
      base::enterStep(1483);
      if (keys::isEsc(pageKey)) return;
      run.console.clearScreen();
    } else {
      base::enterStep(1485);
      static constexpr std::uint8_t formFeed[] = {12};
      run.output.writeBytes(formFeed);
      run.output.writeLineEnd();
      base::enterStep(1490);
      run.output.flushForKeyPoll();
      writing.end();
      if (run.console.pollForEsc()) return;
    }
    base::enterStep(1500);
    counter += 1;
  } while (counter <= limit);
}

}  // namespace

void runRecordLoop(RunState& run) {
  float userCount = 0;
  openFiles(run, userCount);
  try {
    listRecords(run, userCount);
  } catch (const base::ProgramEnd&) {
    // Redirected input ended, or the run was told to stop: it ends as after
    // the last record, with everything written kept.
  }
  base::enterStep(1510);
  {
    // What the output still holds is the end of the last sheet.
    host::SheetBeingWritten writing(run.host.waitPreparation);
    run.output.closeChannel();
  }
  base::enterStep(1520);
  run.supplementFile->close();
  base::enterStep(1530);
  run.usersFile->close();
  base::enterStep(1540);
}

}  // namespace kestrane::flow
