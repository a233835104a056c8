#include "host/posix/key_decoder.h"

#include <array>
#include <optional>

#include "host/posix/cp437.h"

namespace kestrane::host {
namespace {

constexpr std::uint8_t esc = 27;

// The keys that come as escape sequences, with their PC scan codes without a
// modifier, with Shift, with Ctrl and with Alt. Shift does not change the
// code of a cursor key on the PC keyboard.
enum Named { f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
             up, down, left, right, home, end, pageUp, pageDown, insert, del };

struct Codes {
  std::uint8_t plain, shift, ctrl, alt;
};

constexpr std::array<Codes, 22> namedCodes = {{
    {59, 84, 94, 104},  {60, 85, 95, 105},  {61, 86, 96, 106},   {62, 87, 97, 107},
    {63, 88, 98, 108},  {64, 89, 99, 109},  {65, 90, 100, 110},  {66, 91, 101, 111},
    {67, 92, 102, 112}, {68, 93, 103, 113}, {133, 135, 137, 139}, {134, 136, 138, 140},
    {72, 72, 141, 152},  // up
    {80, 80, 145, 160},  // down
    {75, 75, 115, 155},  // left
    {77, 77, 116, 157},  // right
    {71, 71, 119, 151},  // home
    {79, 79, 117, 159},  // end
    {73, 73, 132, 153},  // page up
    {81, 81, 118, 161},  // page down
    {82, 82, 146, 162},  // insert
    {83, 83, 147, 163},  // delete
}};

// Alt with a letter gives the scan code of the letter's key.
constexpr std::array<std::uint8_t, 26> letterScan = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,  // a..m
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,  // n..z
};

// xterm's modifier parameter is 1 plus a bit set: 1 Shift, 2 Alt, 4 Ctrl,
// 8 Meta. The PC gives Alt precedence over Ctrl and Ctrl over Shift.
std::optional<std::uint8_t> modified(Named key, int modifier) {
  if (modifier < 1 || modifier > 16) return std::nullopt;
  const int bits = modifier - 1;
  const Codes& c = namedCodes[key];
  if (bits & (2 | 8)) return c.alt;
  if (bits & 4) return c.ctrl;
  if (bits & 1) return c.shift;
  return c.plain;
}

// Up to two numeric parameters; -1 where one is absent. False for anything
// that is not digits and semicolons (private markers, intermediates).
bool parseParams(const std::string& text, int& first, int& second) {
  first = second = -1;
  int index = 0;
  int* current = &first;
  for (char ch : text) {
    if (ch == ';') {
      if (++index > 1) return false;
      current = &second;
    } else if (ch >= '0' && ch <= '9') {
      if (*current < 0) *current = 0;
      *current = *current * 10 + (ch - '0');
      if (*current > 9999) return false;
    } else {
      return false;
    }
  }
  return true;
}

std::optional<Named> cursorFinal(std::uint8_t final) {
  switch (final) {
    case 'A': return up;
    case 'B': return down;
    case 'C': return right;
    case 'D': return left;
    case 'H': return home;
    case 'F': return end;
    case 'P': return f1;
    case 'Q': return f2;
    case 'R': return f3;
    case 'S': return f4;
    default: return std::nullopt;
  }
}

// The key numbers of "CSI n ~".
std::optional<Named> tildeKey(int number) {
  switch (number) {
    case 1: case 7: return home;
    case 2: return insert;
    case 3: return del;
    case 4: case 8: return end;
    case 5: return pageUp;
    case 6: return pageDown;
    case 11: return f1;
    case 12: return f2;
    case 13: return f3;
    case 14: return f4;
    case 15: return f5;
    case 17: return f6;
    case 18: return f7;
    case 19: return f8;
    case 20: return f9;
    case 21: return f10;
    case 23: return f11;
    case 24: return f12;
    default: return std::nullopt;
  }
}

}  // namespace

std::string KeyDecoder::takeKey() {
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

void KeyDecoder::reset() {
  keys_.clear();
  params_.clear();
  state_ = State::ground;
}

void KeyDecoder::emitScan(std::uint8_t code) {
  std::string key(2, '\0');
  key[1] = static_cast<char>(code);
  keys_.push_back(std::move(key));
}

void KeyDecoder::feed(std::uint8_t byte) {
  switch (state_) {
    case State::ground: ground(byte); break;
    case State::utf8: utf8(byte); break;
    case State::escape: escape(byte); break;
    case State::csi:
    case State::ss3:
    case State::linuxFunction:
    case State::discard: sequence(byte); break;
  }
}

void KeyDecoder::ground(std::uint8_t byte) {
  if (byte == esc) {
    state_ = State::escape;
  } else if (byte == 13 || byte == 10) {
    emitByte(13);
  } else if (byte == 127 || byte == 8) {
    emitByte(8);
  } else if (byte == 0) {
    emitScan(3);  // Ctrl-2 (Ctrl-@) on the PC
  } else if (byte < 0x80) {
    emitByte(byte);
  } else if (byte >= 0xC2 && byte <= 0xDF) {
    codePoint_ = byte & 0x1F, continuationLeft_ = 1, minimum_ = 0x80, state_ = State::utf8;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    codePoint_ = byte & 0x0F, continuationLeft_ = 2, minimum_ = 0x800, state_ = State::utf8;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    codePoint_ = byte & 0x07, continuationLeft_ = 3, minimum_ = 0x10000, state_ = State::utf8;
  }
  // Any other byte cannot start a UTF-8 character: dropped.
}

void KeyDecoder::utf8(std::uint8_t byte) {
  if ((byte & 0xC0) != 0x80) {
    // The character broke off: drop what came of it, and let the byte start anew.
    state_ = State::ground;
    ground(byte);
    return;
  }
  codePoint_ = (codePoint_ << 6) | (byte & 0x3F);
  if (--continuationLeft_ > 0) return;
  state_ = State::ground;
  const bool valid = codePoint_ >= minimum_ && codePoint_ <= 0x10FFFF &&
                     !(codePoint_ >= 0xD800 && codePoint_ <= 0xDFFF);
  if (!valid) return;
  if (const auto b = unicodeToCp437(codePoint_)) emitByte(*b);
}

void KeyDecoder::escape(std::uint8_t byte) {
  if (byte == '[') {
    params_.clear();
    state_ = State::csi;
  } else if (byte == 'O') {
    params_.clear();
    state_ = State::ss3;
  } else if (byte == esc) {
    emitByte(esc);  // Esc typed twice: the first is a key, the second is held
  } else if ((byte | 0x20) >= 'a' && (byte | 0x20) <= 'z') {
    state_ = State::ground;
    emitScan(letterScan[(byte | 0x20) - 'a']);
  } else if (byte >= '1' && byte <= '9') {
    state_ = State::ground;
    emitScan(static_cast<std::uint8_t>(120 + (byte - '1')));
  } else if (byte == '0') {
    state_ = State::ground;
    emitScan(129);
  } else if (byte == '-' || byte == '=') {
    state_ = State::ground;
    emitScan(byte == '-' ? 130 : 131);
  } else {
    // Esc, then some other key.
    state_ = State::ground;
    emitByte(esc);
    ground(byte);
  }
}

void KeyDecoder::sequence(std::uint8_t byte) {
  const bool parameter = byte >= 0x20 && byte <= 0x3F;
  const bool final = byte >= 0x40 && byte <= 0x7E;
  if (!parameter && !final) {
    // A control byte inside a sequence: the sequence is malformed and
    // dropped; the byte is a key of its own.
    state_ = State::ground;
    ground(byte);
    return;
  }
  switch (state_) {
    case State::csi:
    case State::ss3:
      if (state_ == State::csi && byte == '$' && !params_.empty() &&
          params_.find_first_not_of("0123456789") == std::string::npos) {
        // rxvt ends "CSI n $" (Shift with an editing key) with an intermediate byte.
        state_ = State::ground;
        finishCsi(byte);
        return;
      }
      if (parameter) {
        params_.push_back(static_cast<char>(byte));
        if (params_.size() > 16) state_ = State::discard;
        return;
      }
      if (state_ == State::csi && byte == '[' && params_.empty()) {
        state_ = State::linuxFunction;  // the Linux console's F1..F5: CSI [ A..E
        return;
      }
      if (state_ == State::csi) {
        state_ = State::ground;
        finishCsi(byte);
      } else {
        state_ = State::ground;
        finishSs3(byte);
      }
      return;
    case State::linuxFunction:
      state_ = State::ground;
      if (byte >= 'A' && byte <= 'E') emitScan(namedCodes[f1 + (byte - 'A')].plain);
      return;
    case State::discard:
      if (final) state_ = State::ground;
      return;
    default:
      return;
  }
}

void KeyDecoder::finishCsi(std::uint8_t final) {
  int first = 0, second = 0;
  if (!parseParams(params_, first, second)) return;
  if (final == '~' || final == '$' || final == '^' || final == '@') {
    // "CSI n ~" and "CSI n ; m ~"; rxvt marks Shift, Ctrl and both by the
    // final byte instead.
    const auto key = tildeKey(first);
    if (!key) return;
    int modifier = second < 0 ? 1 : second;
    if (final != '~') {
      if (second >= 0) return;
      modifier = final == '$' ? 2 : final == '^' ? 5 : 6;
    }
    if (const auto code = modified(*key, modifier)) emitScan(*code);
    return;
  }
  if (const auto key = cursorFinal(final)) {
    // "CSI A" or "CSI 1 ; m A".
    if (second < 0 ? first >= 0 : first != 1) return;
    if (const auto code = modified(*key, second < 0 ? 1 : second)) emitScan(*code);
    return;
  }
  if (!params_.empty()) return;
  switch (final) {
    case 'a': emitScan(namedCodes[up].shift); break;  // rxvt's Shift with the arrows
    case 'b': emitScan(namedCodes[down].shift); break;
    case 'c': emitScan(namedCodes[right].shift); break;
    case 'd': emitScan(namedCodes[left].shift); break;
    case 'Z': emitScan(15); break;  // Shift-Tab
    default: break;                 // unknown: dropped
  }
}

void KeyDecoder::finishSs3(std::uint8_t final) {
  int first = 0, second = 0;
  if (!parseParams(params_, first, second)) return;
  // "SS3 P", "SS3 5 P" and "SS3 1 ; 5 P" all occur.
  int modifier = 1;
  if (second >= 0) {
    if (first != 1) return;
    modifier = second;
  } else if (first >= 0) {
    modifier = first;
  }
  if (const auto key = cursorFinal(final)) {
    if (const auto code = modified(*key, modifier)) emitScan(*code);
    return;
  }
  if (!params_.empty()) return;
  switch (final) {
    case 'a': emitScan(namedCodes[up].ctrl); break;  // rxvt's Ctrl with the arrows
    case 'b': emitScan(namedCodes[down].ctrl); break;
    case 'c': emitScan(namedCodes[right].ctrl); break;
    case 'd': emitScan(namedCodes[left].ctrl); break;
    case 'M': emitByte(13); break;  // keypad Enter in application mode
    case 'I': emitByte(9); break;
    case 'X': emitByte('='); break;
    case 'j': emitByte('*'); break;
    case 'k': emitByte('+'); break;
    case 'l': emitByte(','); break;
    case 'm': emitByte('-'); break;
    case 'n': emitByte('.'); break;
    case 'o': emitByte('/'); break;
    default:
      if (final >= 'p' && final <= 'y') emitByte(static_cast<std::uint8_t>('0' + (final - 'p')));
      break;
  }
}

void KeyDecoder::timeoutExpired() {
  if (state_ == State::escape) {
    emitByte(esc);
  } else if (state_ == State::ss3 && params_.empty()) {
    emitScan(letterScan['o' - 'a']);  // Esc O was Alt-O
  }
  if (holdingEscape()) {
    params_.clear();
    state_ = State::ground;
  }
}

}  // namespace kestrane::host
