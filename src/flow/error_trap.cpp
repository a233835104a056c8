#include "flow/error_trap.h"

#include <string>

#include "console/plain_print.h"

namespace kestrane::flow {

using namespace console;

namespace {

// Takes the low 16 bits from the highest digit down, with leading zeros: 2280 gives 08E8.
void appendHex4(std::string& out, unsigned value) {
  static constexpr char digits[] = "0123456789ABCDEF";
  for (int shift = 12; shift >= 0; shift -= 4) out.push_back(digits[(value >> shift) & 0xF]);
}

// A failure met while the trap closes the files cannot be trapped again: its
// message goes straight to the system's console output.
void reportSecondFailure(RunState& run, const base::Failure& first, const base::Failure& second) {
  run.console.present();
  std::string line = "\r\n";
  line += base::errorName(second.code);
  line += " in line ";
  line += std::to_string(second.label);
  line += " of module KESTRAN  at address ";
  line += failurePlace(first);
  line += "\r\n";
  host::SystemConsole& out = run.host.systemConsole;
  out.write(line);
  if (out.redirected()) return;
  out.write("\r\nHit any key to return to system");
  run.host.keyboard.discardTyped();
  try {
    run.console.waitKey();
  } catch (const base::ProgramEnd&) {
    // Told to stop while waiting: the run ends all the same.
  }
  out.write("\r\n");
}

}  // namespace

std::string failurePlace(const base::Failure& failure) {
  std::string place;
  appendHex4(place, failure.code);
  place.push_back(':');
  appendHex4(place, failure.label);
  return place;
}

void runErrorTrap(RunState& run, const base::Failure& raised) {
  // The blocks the output still holds back go out before any message. They
  // were filled before the failure was raised, so a failure of theirs came
  // first and is the one reported.
  base::Failure failure = raised;
  try {
    run.output.commitPending();
  } catch (const base::Failure& earlier) {
    failure = earlier;
  }
  Console& console = run.console;
  base::enterStep(4000);
  console.ringBell();
  console.writeLineEnd();
  console.ringBell();
  base::enterStep(4010);
  if (failure.code == base::error::fileNotFound && failure.label == 50) {
    printText(console, "KESTRANE.CFG not found.", LineMark::endsLine);
  } else {
    base::enterStep(4020);
    if (run.toPrinter()) {
      printText(console, "Printer error.", LineMark::endsLine);
    } else {
      base::enterStep(4030);
      printText(console, "Error", LineMark::more);
      printInt16(console, static_cast<std::int16_t>(failure.code), LineMark::more);
      printText(console, "in line", LineMark::more);
      printInt32(console, failure.label, LineMark::more);
      printText(console, ".", LineMark::endsLine);
    }
  }
  try {
    closeOpenFiles(run);
  } catch (const base::Failure& second) {
    reportSecondFailure(run, failure, second);
    return;
  } catch (const base::ProgramEnd&) {
    // A close left behind on a share that does not answer: the run ends
    // with the files closed as far as they answered.
  }
  console.present();
}

}  // namespace kestrane::flow
