#pragma once
// The console's modes for the run, put back on every way out (the normal
// end, the error trap, a termination request). The input gives every key as
// it is typed: no line editing, no echo, Ctrl-C a key rather than a signal,
// no mouse selection; changes of the window size come as input events. The
// program changes no code page: what it shows goes through the
// wide-character API.

#include <windows.h>

namespace kestrane::windows {

class ConsoleModes {
 public:
  // Handles that are not the console's are left alone.
  ConsoleModes(HANDLE input, HANDLE output);
  ~ConsoleModes() { restore(); }
  ConsoleModes(const ConsoleModes&) = delete;
  ConsoleModes& operator=(const ConsoleModes&) = delete;

  void restore();

 private:
  HANDLE input_;
  HANDLE output_;
  DWORD inputMode_ = 0;
  DWORD outputMode_ = 0;
  bool inputSaved_ = false;
  bool outputSaved_ = false;
};

}  // namespace kestrane::windows
