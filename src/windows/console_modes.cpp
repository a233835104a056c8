#include "windows/console_modes.h"

namespace kestrane::windows {

ConsoleModes::ConsoleModes(HANDLE input, HANDLE output) : input_(input), output_(output) {
  inputSaved_ = GetConsoleMode(input_, &inputMode_) != 0;
  if (inputSaved_) SetConsoleMode(input_, ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS);
  outputSaved_ = GetConsoleMode(output_, &outputMode_) != 0;
  // Bytes go to the screen buffer cell by cell; the bell alone is written
  // as text, and it needs the processed output.
  if (outputSaved_) SetConsoleMode(output_, ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT);
}

void ConsoleModes::restore() {
  if (inputSaved_) SetConsoleMode(input_, inputMode_);
  if (outputSaved_) SetConsoleMode(output_, outputMode_);
  inputSaved_ = outputSaved_ = false;
}

}  // namespace kestrane::windows
