#pragma once
// The console: the screen and the keyboard.

#include <string>

#include "console/line_sink.h"
#include "console/screen_model.h"
#include "host/display.h"
#include "host/keyboard.h"
#include "host/wait_preparation.h"

namespace kestrane::console {

// Before every wait the console presents its screen, so the operator sees
// what the program has drawn while it waits (a WaitPreparer).
class Console final : public LineSink, public host::WaitPreparer {
 public:
  Console(host::Display& display, host::Keyboard& keyboard);

  // Console set-up: a cleared screen, default colours, nothing else.
  void setUp();
  void clearScreen();
  void ringBell();

  // The oldest key typed: empty, one byte, or 0 and a scan code. Presents the
  // screen first. Ends the run (ProgramEnd) where redirected input has ended
  // or a termination signal came.
  std::string pollKey();
  // A poll that looks only for Esc (the polls of a listing): takes the
  // oldest key typed as pollKey does and tells whether it is Esc. Presents
  // the screen only if it waits; ends the run as pollKey does.
  bool pollForEsc();
  // Waits without using the processor until a key is typed.
  std::string waitKey();
  void discardTyped();
  // Brings the operator's view up to date (before key polls, before every
  // wait and at the end).
  void present();

  void prepareForWait(host::WaitKind kind) override;

  // LineSink: the screen's line end is byte 13; its width is 80 columns.
  void writeBytes(std::span<const std::uint8_t> bytes) override;
  void writeLineEnd() override;
  int lineWidth() const override { return 80; }
  int column() const override;

  ScreenModel& screen() { return screen_; }

 private:
  ScreenModel screen_;
  host::Keyboard& keyboard_;
  std::uint64_t presentedChanges_ = 0;
};

}  // namespace kestrane::console
