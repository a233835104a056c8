// The program's entry: builds the host layer and runs the program. Arguments
// are ignored.

#include <unistd.h>

#include <memory>

#include "flow/program.h"
#include "host/host.h"
#include "host/posix/lp_printer.h"
#include "host/posix/posix_file_system.h"
#include "host/posix/posix_system_console.h"
#include "host/posix/redirected_keyboard.h"
#include "host/posix/signal_events.h"
#include "host/posix/standard_streams.h"
#include "host/posix/system_clock.h"
#include "host/posix/terminal_keyboard.h"
#include "host/posix/terminal_session.h"
#include "host/posix/transcript_display.h"
#include "host/posix/tty_display.h"

int main() {
  using namespace kestrane::host;

  // Before any descriptor is opened: a closed standard stream must not be
  // taken over by the wake-up pipe or a file.
  openClosedStandardStreams();

  SignalEvents events;
  TerminalSession session(events, STDIN_FILENO);

  PosixFileSystem files(&events);

  std::unique_ptr<Keyboard> keyboard;
  if (isatty(STDIN_FILENO)) {
    keyboard = std::make_unique<TerminalKeyboard>(STDIN_FILENO, events);
  } else {
    keyboard = std::make_unique<RedirectedKeyboard>(STDIN_FILENO, events);
  }

  FdTerminalLink terminal(STDOUT_FILENO, events);
  FdOutputPort standardOutput(STDOUT_FILENO, &events);
  std::unique_ptr<TtyDisplay> ttyDisplay;
  std::unique_ptr<TranscriptDisplay> transcript;
  Display* display = nullptr;
  if (isatty(STDOUT_FILENO)) {
    ttyDisplay = std::make_unique<TtyDisplay>(terminal);
    // A resize while a keyboard sleeps draws the screen anew at once.
    events.setResizeHandler([&ttyDisplay] { ttyDisplay->refresh(); });
    display = ttyDisplay.get();
  } else {
    transcript = std::make_unique<TranscriptDisplay>(standardOutput);
    display = transcript.get();
  }

  LpPrinter printer;
  printer.stopOn(&events);
  SystemClock clock;
  PosixSystemConsole systemConsole;
  // The system console shares standard output with the display.
  systemConsole.setBeforeFirstWrite([&ttyDisplay, &transcript] {
    if (ttyDisplay) ttyDisplay->release();
    if (transcript) transcript->finish();
  });

  Host host{files, *keyboard, *display, printer, clock, systemConsole};
  kestrane::runProgram(host);

  if (ttyDisplay) ttyDisplay->finish();
  if (transcript) transcript->finish();
  events.setResizeHandler(nullptr);
  session.restore();
  return 0;
}
