// The program's entry: builds the host layer and runs the program. Arguments
// are ignored.

#include <unistd.h>

#include <memory>

#include "console/transcript_display.h"
#include "flow/program.h"
#include "host/host.h"
#include "host/wait_preparation.h"
#include "posix/interruptible_wait.h"
#include "posix/lp_printer.h"
#include "posix/posix_file_system.h"
#include "posix/posix_system_console.h"
#include "posix/redirected_keyboard.h"
#include "posix/signal_events.h"
#include "posix/standard_streams.h"
#include "posix/system_clock.h"
#include "posix/terminal_and_signal_settings.h"
#include "posix/terminal_keyboard.h"
#include "posix/tty_display.h"

int main() {
  using namespace kestrane::host;
  using namespace kestrane::posix;

  // Before any descriptor is opened: a closed standard stream must not be
  // taken over by the wake-up pipe or a file.
  openClosedStandardStreams();

  SignalEvents events;
  TerminalAndSignalSettings settings(events, STDIN_FILENO);

  // Every wait of the program: it brings the world up to date first (the
  // flow registers what holds it back), and a termination request or the
  // operator's Esc ends it.
  WaitPreparation preparation;
  Waits waits(events, preparation);

  PosixFileSystem files(waits);

  std::unique_ptr<Keyboard> keyboard;
  if (isatty(STDIN_FILENO)) {
    keyboard = std::make_unique<TerminalKeyboard>(STDIN_FILENO, waits);
  } else {
    keyboard = std::make_unique<RedirectedKeyboard>(STDIN_FILENO, waits);
  }

  FdTerminalLink terminal(STDOUT_FILENO, waits);
  FdOutputPort standardOutput(STDOUT_FILENO, waits);
  std::unique_ptr<TtyDisplay> ttyDisplay;
  std::unique_ptr<kestrane::console::TranscriptDisplay> transcript;
  Display* display = nullptr;
  if (isatty(STDOUT_FILENO)) {
    ttyDisplay = std::make_unique<TtyDisplay>(terminal);
    // A resize while a keyboard sleeps draws the screen anew at once.
    events.setResizeHandler([&ttyDisplay] { ttyDisplay->refresh(); });
    display = ttyDisplay.get();
  } else {
    transcript = std::make_unique<kestrane::console::TranscriptDisplay>(standardOutput);
    display = transcript.get();
  }

  LpPrinter printer(waits);
  SystemClock clock;
  PosixSystemConsole systemConsole(waits);
  // The system console shares standard output with the display.
  systemConsole.setBeforeFirstWrite([&ttyDisplay, &transcript] {
    if (ttyDisplay) ttyDisplay->release();
    if (transcript) transcript->finish();
  });

  Host host{files, *keyboard, *display, printer, clock, systemConsole, preparation};
  const int status = kestrane::flow::runProgram(host);

  if (ttyDisplay) ttyDisplay->finish();
  if (transcript) transcript->finish();
  events.setResizeHandler(nullptr);
  settings.restore();
  return status;
}
