#include "flow/program.h"

#include "base/failure.h"
#include "base/program_title.h"
#include "console/console.h"
#include "flow/error_trap.h"
#include "flow/record_loop.h"
#include "flow/run_state.h"
#include "flow/startup.h"

namespace kestrane::flow {

using namespace console;

int runProgram(host::Host& host) {
  Console console(host.display, host.keyboard);
  // The screen drawn is on the terminal whenever the program waits.
  host::PreparerRegistration presentBeforeWaits(host.waitPreparation, console);
  RunState run(host, console);
  base::enterStep(10);
  console.setUp();
  base::enterStep(20);
  // From here on every failure goes to the error trap.
  try {
    try {
      base::enterStep(30);
      run.title = base::programTitle;
      base::enterStep(40);
      showBanner(console, run.title);
      StartUpResult configuration = readConfiguration(host.files);
      run.dataDirectory = std::move(configuration.dataDirectory);
      run.counts = configuration.counts;
      run.destination = chooseDestination(console);
      if (run.destination) runRecordLoop(run);
    } catch (const base::ProgramEnd&) {
      // Redirected input ended or the run was told to stop before the
      // listing began (or while a share held the opening of its files): the
      // files open are closed by the end of the process, and none of them
      // waits for a share.
    }
    console.present();
  } catch (const base::Failure& failure) {
    runErrorTrap(run, failure);
  }
  return 0;
}

}  // namespace kestrane::flow
