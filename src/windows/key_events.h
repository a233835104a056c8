#pragma once
// The PC key of a console key event: a character key is its one code page
// 437 byte, any other key 0 and its PC scan code, with the Shift, Ctrl and
// Alt forms of the PC keyboard (Alt-F1 is 0 and 104, Ctrl-Up 0 and 141,
// Alt-Q 0 and 16). The PC keeps one modifier: Alt before Ctrl before Shift.

#include <windows.h>

#include <optional>
#include <string>

namespace kestrane::windows {

// nullopt for an event that is no key: a key let go, a modifier or lock key
// alone, Ctrl-Break (swallowed), a character that code page 437 lacks.
// The event's repeat count is the caller's.
std::optional<std::string> pcKeyOfEvent(const KEY_EVENT_RECORD& event);

}  // namespace kestrane::windows
