/*
 * Translates one console key event into the bytes of a PC key: one code page 437 byte for a
 * character, or a zero byte and a code for other keys. The order of the tests decides the result:
 * function and cursor keys come first, then Shift+Tab and Alt combinations, then the plain
 * character, and last the scan code. An event that yields no key gives no value.
 */
#include "windows/key_events.h"

#include <cstdint>

#include "console/cp437.h"
#include "console/key_decoder.h"
#include "host/keys.h"

namespace kestrane::windows {

namespace {

// The PC code without a modifier of a function, cursor or editing key.
std::optional<std::uint8_t> plainCodeOf(WORD virtualKey) {
  // The virtual key codes of F1 to F10 are consecutive, so F3 becomes the code of F1 plus 2. F11
  // and F12 are mapped one by one below.
  if (virtualKey >= VK_F1 && virtualKey <= VK_F10)
    return static_cast<std::uint8_t>(keys::scan::f1 + (virtualKey - VK_F1));
  switch (virtualKey) {
    case VK_F11: return keys::scan::f11;
    case VK_F12: return keys::scan::f12;
    case VK_UP: return keys::scan::up;
    case VK_DOWN: return keys::scan::down;
    case VK_LEFT: return keys::scan::left;
    case VK_RIGHT: return keys::scan::right;
    case VK_HOME: return keys::scan::home;
    case VK_END: return keys::scan::end;
    case VK_PRIOR: return keys::scan::pageUp;
    case VK_NEXT: return keys::scan::pageDown;
    case VK_INSERT: return keys::scan::insert;
    case VK_DELETE: return keys::scan::del;
    default: return std::nullopt;
  }
}

// These must be filtered out early: pressed alone they carry no character, and their scan code
// would be returned as a key.
bool isModifierOrLock(WORD virtualKey) {
  switch (virtualKey) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_LMENU:
    case VK_RMENU:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_LWIN:
    case VK_RWIN: return true;
    default: return false;
  }
}

// Built from a list of characters, so the leading zero is kept as part of the string.
std::string twoBytes(std::uint8_t code) { return std::string{'\0', static_cast<char>(code)}; }

// The code page 437 byte of a key's character; control characters are
// their own bytes.
std::optional<std::uint8_t> byteOf(wchar_t character) {
  if (character > 0 && character < 0x20) return static_cast<std::uint8_t>(character);
  return console::unicodeToCp437(static_cast<char16_t>(character));
}

}  // namespace

std::optional<std::string> pcKeyOfEvent(const KEY_EVENT_RECORD& event) {
  // Releases are dropped, or each key would come twice.
  if (!event.bKeyDown) return std::nullopt;
  const WORD virtualKey = event.wVirtualKeyCode;
  if (isModifierOrLock(virtualKey) || virtualKey == VK_CANCEL) return std::nullopt;
  const DWORD state = event.dwControlKeyState;
  const bool shift = (state & SHIFT_PRESSED) != 0;
  const bool ctrl = (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
  const bool alt = (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
  // Wine's console hands out Esc without its character.
  const wchar_t character = virtualKey == VK_ESCAPE && event.uChar.UnicodeChar == 0 ? L'\x1b' : event.uChar.UnicodeChar;
  // Ctrl and Alt together with a character: AltGr typed that character.
  const bool altGr = ctrl && alt && character >= 0x20;

  if (const std::optional<std::uint8_t> plain = plainCodeOf(virtualKey)) {
    return twoBytes(*console::pcKeyCode(*plain, shift, ctrl, alt));
  }
  // Must precede the character test, which would return a plain tab for it.
  if (virtualKey == VK_TAB && shift && !ctrl) return twoBytes(keys::scan::shiftTab);
  // AltGr skips this: where Ctrl, Alt and Q type '@', the key is '@' and not an Alt combination.
  if (alt && !altGr) {
    std::optional<std::uint8_t> base = character != 0 ? byteOf(character) : std::nullopt;
    if (!base && ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9'))) {
      // Virtual key codes of letters and digits equal their ASCII codes, so Alt+A without a
      // character still gives 'A'. If no Alt code is found, the key goes on as if Alt were not
      // held.
      base = static_cast<std::uint8_t>(virtualKey);
    }
    if (base) {
      if (const std::optional<std::uint8_t> code = console::altKeyCode(*base)) return twoBytes(*code);
    }
  }
  if (character != 0) {
    const std::optional<std::uint8_t> byte = byteOf(character);
    // A character outside code page 437 gives no key at all, rather than a substitute.
    if (!byte) return std::nullopt;
    return std::string(1, static_cast<char>(*byte));
  }
  // The code must fit the second byte: scan code 0x4C gives the bytes 0 and 0x4C.
  if (event.wVirtualScanCode != 0 && event.wVirtualScanCode < 256) {
    return twoBytes(static_cast<std::uint8_t>(event.wVirtualScanCode));
  }
  return std::nullopt;
}

}  // namespace kestrane::windows
