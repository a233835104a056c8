/*
 * Feeds hand-built key events to pcKeyOfEvent and compares the bytes it returns. One table pairs
 * key presses with the expected PC key, std::nullopt where the event is no key; a separate test
 * covers a key let go. Both take their events from the same helper, so a case states only key,
 * scan code, character and modifiers.
 */
#include "windows/key_events.h"

#include <gtest/gtest.h>

namespace kestrane::windows {
namespace {

// Fields not set here stay zero. A character of 0 stands for an event that carries none, as the
// function and arrow keys below do.
KEY_EVENT_RECORD keyDown(WORD virtualKey, WORD scanCode, wchar_t character, DWORD state = 0) {
  KEY_EVENT_RECORD event{};
  event.bKeyDown = TRUE;
  event.wRepeatCount = 1;
  event.wVirtualKeyCode = virtualKey;
  event.wVirtualScanCode = scanCode;
  event.uChar.UnicodeChar = character;
  event.dwControlKeyState = state;
  return event;
}

// Built from a list of two chars, because a string made from a C literal would end at the leading
// zero byte.
std::string twoBytes(int code) { return std::string{'\0', static_cast<char>(code)}; }

// The console's key events as the PC keys of the README's key table.
TEST(KeyEvents, ConsoleKeysArePcKeys) {
  struct Case {
    const char* name;
    KEY_EVENT_RECORD event;
    std::optional<std::string> key;
  };
  // The modifier picks the second byte: F1 has scan code 59 and gives 59 plain, 84 with Shift, 94
  // with Ctrl and 104 with Alt. Alt-Ctrl-Up expects 152, not the 141 of Ctrl-Up, as Alt goes
  // before Ctrl. AltGr arrives as right Alt with left Ctrl, and its case expects the character
  // itself.
  const Case cases[] = {
      {"a", keyDown('A', 30, L'a'), "a"},
      {"S", keyDown('S', 31, L'S', SHIFT_PRESSED), "S"},
      {"Enter", keyDown(VK_RETURN, 28, L'\r'), "\r"},
      {"Esc", keyDown(VK_ESCAPE, 1, L'\x1b'), "\x1b"},
      {"Esc without its character", keyDown(VK_ESCAPE, 1, 0), "\x1b"},
      {"Backspace", keyDown(VK_BACK, 14, L'\b'), "\b"},
      {"Ctrl-C", keyDown('C', 46, L'\x03', LEFT_CTRL_PRESSED), "\x03"},
      {"e acute", keyDown(0xDE, 40, L'\u00E9'), "\x82"},
      {"F1", keyDown(VK_F1, 59, 0), twoBytes(59)},
      {"F10", keyDown(VK_F10, 68, 0), twoBytes(68)},
      {"F12", keyDown(VK_F12, 88, 0), twoBytes(134)},
      {"Up", keyDown(VK_UP, 72, 0, ENHANCED_KEY), twoBytes(72)},
      {"Delete", keyDown(VK_DELETE, 83, 0, ENHANCED_KEY), twoBytes(83)},
      {"Shift-F1", keyDown(VK_F1, 59, 0, SHIFT_PRESSED), twoBytes(84)},
      {"Ctrl-F1", keyDown(VK_F1, 59, 0, RIGHT_CTRL_PRESSED), twoBytes(94)},
      {"Alt-F1", keyDown(VK_F1, 59, 0, LEFT_ALT_PRESSED), twoBytes(104)},
      {"Shift-Up", keyDown(VK_UP, 72, 0, SHIFT_PRESSED), twoBytes(72)},
      {"Ctrl-Up", keyDown(VK_UP, 72, 0, LEFT_CTRL_PRESSED), twoBytes(141)},
      {"Alt-Ctrl-Up", keyDown(VK_UP, 72, 0, LEFT_CTRL_PRESSED | LEFT_ALT_PRESSED), twoBytes(152)},
      {"Shift-Tab", keyDown(VK_TAB, 15, L'\t', SHIFT_PRESSED), twoBytes(15)},
      {"Alt-Q", keyDown('Q', 16, L'q', LEFT_ALT_PRESSED), twoBytes(16)},
      {"Alt-Q without a character", keyDown('Q', 16, 0, LEFT_ALT_PRESSED), twoBytes(16)},
      {"Alt-1", keyDown('1', 2, L'1', LEFT_ALT_PRESSED), twoBytes(120)},
      {"Alt-Enter", keyDown(VK_RETURN, 28, L'\r', LEFT_ALT_PRESSED), twoBytes(28)},
      {"Alt-space", keyDown(VK_SPACE, 57, L' ', LEFT_ALT_PRESSED), " "},
      {"AltGr-Q", keyDown('Q', 16, L'@', RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED), "@"},
      {"Ctrl-Break", keyDown(VK_CANCEL, 70, 0, LEFT_CTRL_PRESSED), std::nullopt},
      {"Shift alone", keyDown(VK_SHIFT, 42, 0, SHIFT_PRESSED), std::nullopt},
      {"Caps Lock", keyDown(VK_CAPITAL, 58, 0), std::nullopt},
      {"euro sign", keyDown('E', 18, L'\u20AC', RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED), std::nullopt},
      {"Ctrl-2 without a character", keyDown('2', 3, 0, LEFT_CTRL_PRESSED), twoBytes(3)},
  };
  for (const Case& c : cases) EXPECT_EQ(pcKeyOfEvent(c.event), c.key) << c.name;
}

TEST(KeyEvents, AKeyLetGoIsNoKey) {
  KEY_EVENT_RECORD up = keyDown('A', 30, L'a');
  // All else equals the table's first case, which gives "a", so this flag alone makes the
  // difference.
  up.bKeyDown = FALSE;
  EXPECT_EQ(pcKeyOfEvent(up), std::nullopt);
}

}  // namespace
}  // namespace kestrane::windows
