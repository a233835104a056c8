#include "flow/startup.h"

#include <cstdint>

#include "base/failure.h"
#include "boarddata/config_file.h"
#include "console/plain_print.h"
#include "host/keys.h"

namespace kestrane::flow {

using namespace console;

namespace {
constexpr std::string_view prompt = " Output to [S]creen, [P]rinter, [F]ile or [Esc]? ";
constexpr std::uint8_t cursorLeft = 29;
}  // namespace

void showBanner(Console& console, std::string_view title) {
  base::enterStep(3000);
  console.clearScreen();
  base::enterStep(3010);
  printText(console, "             ", LineMark::more);
  printText(console, title, LineMark::endsLine);
  base::enterStep(3020);
  printText(console, "", LineMark::endsLine);
  base::enterStep(3030);
  printText(console, " This program creates a formatted listing of the Quorvo 5.x  USERS.DAT  file.",
            LineMark::endsLine);
  base::enterStep(3060);
  printText(console, "", LineMark::endsLine);
  base::enterStep(3070);
  printText(console, " NOTE: KESTRANE.CFG MUST be in the current directory. This configuration file",
            LineMark::endsLine);
  base::enterStep(3080);
  printText(console, "       consists of one line which denotes the Quorvo main directory. Example:",
            LineMark::endsLine);
  base::enterStep(3090);
  printText(console, "", LineMark::endsLine);
  base::enterStep(3100);
  printText(console, "                C:\\QUORVO", LineMark::endsLine);
  base::enterStep(3110);
  printText(console, "", LineMark::endsLine);
  base::enterStep(3120);
  printText(console, " Press [Esc] at any time during processing to abort the printout.", LineMark::endsLine);
  base::enterStep(3200);
}

StartUpResult readConfiguration(host::FileSystem& files) {
  StartUpResult result;
  base::enterStep(50);
  result.dataDirectory = boarddata::readDataDirectory(files);
  result.counts = boarddata::countAreasAndConferences(files, result.dataDirectory);
  return result;
}

std::optional<Destination> chooseDestination(Console& console) {
  base::enterStep(120);
  printText(console, "", LineMark::endsLine);
  printText(console, "", LineMark::endsLine);
  printText(console, prompt, LineMark::more);
  for (;;) {
    base::enterStep(130);
    // The operator reads the prompt; the wait sleeps until a key comes.
    std::string key = console.waitKey();
    base::enterStep(135);
    if (keys::isEsc(key)) return std::nullopt;
    base::enterStep(140);
    console.writeText(key);
    const char letter = key.size() == 1 ? key[0] : '\0';
    base::enterStep(150);
    if (letter == 'S' || letter == 's') return Destination::screen;
    base::enterStep(160);
    if (letter == 'P' || letter == 'p') return Destination::printer;
    base::enterStep(170);
    if (letter == 'F' || letter == 'f') return Destination::textFile;
    base::enterStep(180);
    static constexpr std::uint8_t blankIt[] = {cursorLeft, ' ', cursorLeft};
    console.writeBytes(blankIt);
  }
}

}  // namespace kestrane::flow
