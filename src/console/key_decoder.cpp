#include "console/key_decoder.h"

#include <array>
#include <optional>

#include "host/keys.h"
#include "console/cp437.h"

namespace kestrane::console {
namespace {

using keys::esc;
using keys::scan::shiftTab;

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
    {keys::scan::up, keys::scan::up, 141, 152},
    {keys::scan::down, keys::scan::down, 145, 160},
    {keys::scan::left, keys::scan::left, 115, 155},
    {keys::scan::right, keys::scan::right, 116, 157},
    {keys::scan::home, keys::scan::home, 119, 151},
    {keys::scan::end, keys::scan::end, 117, 159},
    {keys::scan::pageUp, keys::scan::pageUp, 132, 153},
    {keys::scan::pageDown, keys::scan::pageDown, 118, 161},
    {keys::scan::insert, keys::scan::insert, 146, 162},
    {keys::scan::del, keys::scan::del, 147, 163},
}};

// Alt with a letter gives the scan code of the letter's key.
constexpr std::array<std::uint8_t, 26> letterScan = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,  // a..m
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,  // n..z
};

// The modifier bits of xterm's modifier parameter, which is 1 plus the bits:
// 1 Shift, 2 Alt, 4 Ctrl, 8 Meta (which counts as Alt).
constexpr int shiftBit = 1, altBit = 2, ctrlBit = 4, metaBit = 8;

std::optional<int> modifierBits(int parameter) {
  if (parameter < 1 || parameter > 16) return std::nullopt;
  return parameter - 1;
}

// The PC has one code for each key with Shift, with Ctrl and with Alt, and
// none for two of them at once: Alt wins over Ctrl and Ctrl over Shift, as
// on the PC itself, and the modifier the PC cannot show is dropped.
std::uint8_t pcCode(Named key, int bits) {
  const Codes& c = namedCodes[key];
  if (bits & (altBit | metaBit)) return c.alt;
  if (bits & ctrlBit) return c.ctrl;
  if (bits & shiftBit) return c.shift;
  return c.plain;
}

// Alt with a character key gives the code of the key it is on (US layout);
// Shift makes no difference under Alt. Keys the PC gives no Alt code for
// (the blank, the control keys) give nothing here.
std::optional<std::uint8_t> altScan(std::uint8_t ch) {
  if ((ch | 0x20) >= 'a' && (ch | 0x20) <= 'z') return letterScan[(ch | 0x20) - 'a'];
  if (ch >= '1' && ch <= '9') return static_cast<std::uint8_t>(120 + (ch - '1'));
  switch (ch) {
    case '0': case ')': return 129;
    case '!': return 120;
    case '@': return 121;
    case '#': return 122;
    case '$': return 123;
    case '%': return 124;
    case '^': return 125;
    case '&': return 126;
    case '*': return 127;
    case '(': return 128;
    case '-': case '_': return 130;
    case '=': case '+': return 131;
    case '[': case '{': return 26;
    case ']': case '}': return 27;
    case ';': case ':': return 39;
    case '\'': case '"': return 40;
    case '`': case '~': return 41;
    case '\\': case '|': return 43;
    case ',': case '<': return 51;
    case '.': case '>': return 52;
    case '/': case '?': return 53;
    case 8: case 127: return 14;  // Alt-Backspace
    case 10: case 13: return 28;  // Alt-Enter
    default: return std::nullopt;
  }
}

}  // namespace

std::optional<std::uint8_t> pcKeyCode(std::uint8_t plainCode, bool shift, bool ctrl, bool alt) {
  for (std::size_t key = 0; key < namedCodes.size(); ++key) {
    if (namedCodes[key].plain != plainCode) continue;
    return pcCode(static_cast<Named>(key), (shift ? shiftBit : 0) | (ctrl ? ctrlBit : 0) | (alt ? altBit : 0));
  }
  return std::nullopt;
}

std::optional<std::uint8_t> altKeyCode(std::uint8_t character) { return altScan(character); }

namespace {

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

// The key numbers of "CSI n ~". The DEC numbers past F12 (F13 to F20) are
// what the PC's Shift-F3 to Shift-F10 send on rxvt, the Linux console and the
// other DEC-style terminals, whose Shift-F1 and Shift-F2 are F11 and F12.
struct NumberedKey {
  Named key;
  int bits;
};

std::optional<NumberedKey> tildeKey(int number) {
  switch (number) {
    case 1: case 7: return NumberedKey{home, 0};
    case 2: return NumberedKey{insert, 0};
    case 3: return NumberedKey{del, 0};
    case 4: case 8: return NumberedKey{end, 0};
    case 5: return NumberedKey{pageUp, 0};
    case 6: return NumberedKey{pageDown, 0};
    case 11: return NumberedKey{f1, 0};
    case 12: return NumberedKey{f2, 0};
    case 13: return NumberedKey{f3, 0};
    case 14: return NumberedKey{f4, 0};
    case 15: return NumberedKey{f5, 0};
    case 17: return NumberedKey{f6, 0};
    case 18: return NumberedKey{f7, 0};
    case 19: return NumberedKey{f8, 0};
    case 20: return NumberedKey{f9, 0};
    case 21: return NumberedKey{f10, 0};
    case 23: return NumberedKey{f11, 0};
    case 24: return NumberedKey{f12, 0};
    case 25: return NumberedKey{f3, shiftBit};
    case 26: return NumberedKey{f4, shiftBit};
    case 28: return NumberedKey{f5, shiftBit};
    case 29: return NumberedKey{f6, shiftBit};
    case 31: return NumberedKey{f7, shiftBit};
    case 32: return NumberedKey{f8, shiftBit};
    case 33: return NumberedKey{f9, shiftBit};
    case 34: return NumberedKey{f10, shiftBit};
    default: return std::nullopt;
  }
}

}  // namespace

int KeyDecoder::escKeysHeld() const {
  int count = 0;
  for (const std::string& key : keys_) {
    if (keys::isEsc(key)) ++count;
  }
  return count;
}

std::string KeyDecoder::takeKey() {
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

void KeyDecoder::reset() {
  keys_.clear();
  params_.clear();
  alt_ = false;
  state_ = State::ground;
}

int KeyDecoder::altPrefix() const { return alt_ ? altBit : 0; }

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
    alt_ = false;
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

// After an Esc. Within the gap, the next byte says what the key was: "[" or
// "O" start a sequence, a second Esc may be Alt put before a whole sequence
// (ESC ESC [ A is Alt-Up), and any other byte is that key with Alt. So a key
// other than Esc never gives the Esc key.
void KeyDecoder::escape(std::uint8_t byte) {
  if (byte == '[' || byte == 'O') {
    params_.clear();
    state_ = byte == '[' ? State::csi : State::ss3;
    return;
  }
  if (byte == esc) {
    // Esc typed three times: the first is a key of its own; the other two
    // are held as before.
    if (alt_) emitByte(esc);
    alt_ = true;
    return;
  }
  state_ = State::ground;
  alt_ = false;
  if (byte == '\t') {
    emitScan(shiftTab);  // the Linux console's Shift-Tab
  } else if (const auto code = altScan(byte)) {
    emitScan(*code);
  } else {
    ground(byte);  // a key the PC has no Alt code for: the key alone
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
      if (byte >= 'A' && byte <= 'E') emitScan(pcCode(static_cast<Named>(f1 + (byte - 'A')), altPrefix()));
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
    // final byte instead: "CSI n $", "CSI n ^", "CSI n @".
    const auto key = tildeKey(first);
    if (!key) return;
    int bits = key->bits | altPrefix();
    if (final == '~') {
      if (second >= 0) {
        const auto more = modifierBits(second);
        if (!more) return;
        bits |= *more;
      }
    } else {
      if (second >= 0) return;
      bits |= final == '$' ? shiftBit : final == '^' ? ctrlBit : ctrlBit | shiftBit;
    }
    emitScan(pcCode(key->key, bits));
    return;
  }
  if (const auto key = cursorFinal(final)) {
    // "CSI A" or "CSI 1 ; m A".
    if (second < 0 ? first >= 0 : first != 1) return;
    const auto bits = modifierBits(second < 0 ? 1 : second);
    if (bits) emitScan(pcCode(*key, *bits | altPrefix()));
    return;
  }
  if (!params_.empty()) return;
  switch (final) {
    case 'a': emitScan(pcCode(up, shiftBit | altPrefix())); break;  // rxvt's Shift with the arrows
    case 'b': emitScan(pcCode(down, shiftBit | altPrefix())); break;
    case 'c': emitScan(pcCode(right, shiftBit | altPrefix())); break;
    case 'd': emitScan(pcCode(left, shiftBit | altPrefix())); break;
    case 'L': emitScan(pcCode(insert, altPrefix())); break;  // the SCO console's Insert
    case 'Z': emitScan(shiftTab); break;  // with Alt too: the PC has no Alt-Shift-Tab
    default: break;                       // unknown: dropped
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
    if (const auto bits = modifierBits(modifier)) emitScan(pcCode(*key, *bits | altPrefix()));
    return;
  }
  if (!params_.empty()) return;
  // The keypad keys in application mode give their characters, Alt or not.
  switch (final) {
    case 'a': emitScan(pcCode(up, ctrlBit | altPrefix())); break;  // rxvt's Ctrl with the arrows
    case 'b': emitScan(pcCode(down, ctrlBit | altPrefix())); break;
    case 'c': emitScan(pcCode(right, ctrlBit | altPrefix())); break;
    case 'd': emitScan(pcCode(left, ctrlBit | altPrefix())); break;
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
    if (alt_) emitByte(esc);  // Esc typed twice
  } else if ((state_ == State::ss3 || state_ == State::csi) && params_.empty()) {
    emitScan(*altScan(state_ == State::ss3 ? 'o' : '['));  // Esc O was Alt-O, Esc [ Alt-[
  }
  if (holdingEscape()) {
    params_.clear();
    alt_ = false;
    state_ = State::ground;
  }
}

}  // namespace kestrane::console
