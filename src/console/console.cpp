#include "console/console.h"

#include <utility>

#include "base/failure.h"

namespace kestrane::console {

Console::Console(host::Display& display, host::Keyboard& keyboard) : screen_(display), keyboard_(keyboard) {}

// A terminal has no function-key label line, display pages or colour modes
// to switch: setting the console up leaves a cleared screen.
void Console::setUp() { screen_.clear(); }

void Console::clearScreen() { screen_.clear(); }

void Console::ringBell() { screen_.bell(); }

std::string Console::pollKey() {
  present();
  std::optional<std::string> key = keyboard_.pollKey();
  if (!key) base::endProgram();
  return std::move(*key);
}

bool Console::pollForEsc() {
  // Nothing is presented: the poll does not wait for the operator, and a
  // screen cleared for the next sheet is not sent on its own (the page wait
  // presents the next sheet over the last). A poll that does wait (for an
  // Esc's gap, for redirected input) brings the screen up to date first.
  const host::EscPoll found = keyboard_.pollForEsc();
  if (found == host::EscPoll::ended) base::endProgram();
  return found == host::EscPoll::esc;
}

std::string Console::waitKey() {
  present();
  std::optional<std::string> key = keyboard_.waitKey();
  if (!key) base::endProgram();
  return std::move(*key);
}

void Console::discardTyped() { keyboard_.discardTyped(); }

void Console::present() {
  // A wait met while the screen goes out (a terminal that takes no more) is
  // the display's own, which brings nothing up to date: the screen is not
  // presented again from inside.
  presentedChanges_ = screen_.changes();
  screen_.display().present(screen_.image());
}

void Console::prepareForWait(host::WaitKind kind) {
  // While a call on a share is slow to answer, the screen goes out only
  // when it has changed; before a sleep always (a resize may be pending).
  if (kind == host::WaitKind::unwatched && screen_.changes() == presentedChanges_) return;
  present();
}

void Console::writeBytes(std::span<const std::uint8_t> bytes) { screen_.put(bytes); }

void Console::writeLineEnd() { screen_.put(std::uint8_t{13}); }

int Console::column() const {
  const host::ScreenImage& image = screen_.image();
  return image.pastLastColumn ? host::screenColumns + 1 : image.cursorColumn;
}

}  // namespace kestrane::console
