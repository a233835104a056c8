/*
 * A write first runs any pending hook, then asks afresh whether the output is a console, which
 * decides between converted wide text and the untouched bytes.
 */
#include "windows/windows_system_console.h"

#include <string>

#include "console/cp437.h"

namespace kestrane::windows {

bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

void WindowsSystemConsole::write(std::string_view bytes) {
  if (beforeFirstWrite_) {
    // Emptied before the call, so that the hook runs once and may itself write here without
    // running again.
    auto hook = std::move(beforeFirstWrite_);
    beforeFirstWrite_ = nullptr;
    hook();
  }
  if (!isConsole(output_)) {
    redirected_.send(bytes);
    return;
  }
  std::wstring text;
  for (char b : bytes) {
    const auto byte = static_cast<std::uint8_t>(b);
    // Bytes 7, 10 and 13 keep their values; any other, 8 and 9 included, goes through
    // cp437ToUnicode.
    const bool control = byte == 7 || byte == 10 || byte == 13;
    text.push_back(static_cast<wchar_t>(control ? byte : console::cp437ToUnicode(byte)));
  }
  DWORD written = 0;
  WriteConsoleW(output_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

bool WindowsSystemConsole::redirected() { return !isConsole(input_) || !isConsole(output_); }

}  // namespace kestrane::windows
