// The program's entry on Windows: builds the Windows host layer and runs the
// program. Arguments are ignored.

#include <windows.h>

#include <memory>

#include "console/transcript_display.h"
#include "flow/program.h"
#include "host/host.h"
#include "host/wait_preparation.h"
#include "windows/console_display.h"
#include "windows/console_keyboard.h"
#include "windows/console_modes.h"
#include "windows/redirected_keyboard.h"
#include "windows/spooler_printer.h"
#include "windows/standard_output.h"
#include "windows/system_clock.h"
#include "windows/termination.h"
#include "windows/waits.h"
#include "windows/windows_file_system.h"
#include "windows/windows_system_console.h"

int main() {
  using namespace kestrane::host;
  using namespace kestrane::windows;

  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);

  // Console close, logoff and shutdown end the run as its normal end does.
  Termination termination(true);
  ConsoleModes modes(input, output);

  // Every wait of the program: it brings the world up to date first (the
  // flow registers what holds it back), and a termination request or the
  // operator's Esc ends it.
  WaitPreparation preparation;
  Waits waits(termination, preparation);

  WindowsFileSystem files(waits);

  std::unique_ptr<ConsoleKeyboard> consoleKeyboard;
  std::unique_ptr<RedirectedKeyboard> redirectedKeyboard;
  Keyboard* keyboard = nullptr;
  if (isConsole(input)) {
    consoleKeyboard = std::make_unique<ConsoleKeyboard>(input, waits);
    termination.takeCtrlCAsKey(input);
    keyboard = consoleKeyboard.get();
  } else {
    redirectedKeyboard = std::make_unique<RedirectedKeyboard>(input, waits);
    keyboard = redirectedKeyboard.get();
  }

  WindowsConsoleScreen screen(output);
  std::unique_ptr<ConsoleDisplay> consoleDisplay;
  StandardOutput standardOutput(output, waits);
  std::unique_ptr<kestrane::console::TranscriptDisplay> transcript;
  Display* display = nullptr;
  if (isConsole(output)) {
    consoleDisplay = std::make_unique<ConsoleDisplay>(screen);
    // A resize while the keyboard sleeps draws the screen anew at once.
    if (consoleKeyboard) {
      consoleKeyboard->setResizeHandler([&consoleDisplay] {
        consoleDisplay->resized();
        consoleDisplay->refresh();
      });
    }
    display = consoleDisplay.get();
  } else {
    transcript = std::make_unique<kestrane::console::TranscriptDisplay>(standardOutput);
    display = transcript.get();
  }

  WindowsSpooler spooler;
  SpoolerPrinter printer(spooler, waits);
  SystemClock clock;
  WindowsSystemConsole systemConsole(input, output, standardOutput);
  // The system console shares standard output with the display.
  systemConsole.setBeforeFirstWrite([&consoleDisplay, &transcript] {
    if (consoleDisplay) consoleDisplay->release();
    if (transcript) transcript->finish();
  });

  Host host{files, *keyboard, *display, printer, clock, systemConsole, preparation};
  const int status = kestrane::flow::runProgram(host);

  if (consoleDisplay) consoleDisplay->finish();
  if (transcript) transcript->finish();
  if (consoleKeyboard) consoleKeyboard->setResizeHandler(nullptr);
  termination.takeCtrlCAsKey(nullptr);
  modes.restore();
  termination.runEnded();
  return status;
}
