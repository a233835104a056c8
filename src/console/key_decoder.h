#pragma once
// Turns the bytes a terminal sends for the keys typed into PC keys: a
// character key is one code page 437 byte, any other key is 0 and its PC
// scan code.
//
// The terminal sends a lone Esc as the byte 27, and the same byte starts the
// escape sequences of the function and cursor keys. A 27 is therefore held
// until the next byte shows what it was, or until the caller tells that no
// byte followed within the terminal's gap (timeoutExpired), when it is the
// Esc key. Terminals also send Alt as an Esc put before the key's own bytes,
// so a 27 followed within the gap is never the Esc key.

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>

namespace kestrane::console {

// The PC's code for a function, cursor or editing key given by its code
// without a modifier (F1 59, Up 72), with the modifiers held: the PC keeps
// one, Alt before Ctrl before Shift. nullopt for any other code.
std::optional<std::uint8_t> pcKeyCode(std::uint8_t plainCode, bool shift, bool ctrl, bool alt);

// Alt with a character key: the code of the key it is on (US layout; Alt-Q
// is 16, Alt-1 120, Alt-Enter 28); nullopt where the PC has none.
std::optional<std::uint8_t> altKeyCode(std::uint8_t character);

class KeyDecoder {
 public:
  void feed(std::uint8_t byte);
  void feed(std::span<const std::uint8_t> bytes) {
    for (std::uint8_t b : bytes) feed(b);
  }

  bool hasKey() const { return !keys_.empty(); }
  // The oldest complete key; call only when hasKey().
  std::string takeKey();

  // The Esc key is among the complete keys.
  bool holdsEscKey() const { return escKeysHeld() > 0; }
  // How many of the complete keys are the Esc key.
  int escKeysHeld() const;
  // How many Esc keys were decoded since the start (taken or not).
  std::uint64_t escKeysDecoded() const { return escKeys_; }

  // An Esc or an escape sequence is held, waiting for more bytes.
  bool holdingEscape() const { return state_ != State::ground && state_ != State::utf8; }
  // No byte came in time: a held Esc becomes the Esc key (two held Escs two
  // Esc keys), a held Esc O the Alt-O key and a held Esc [ the Alt-[ key; an
  // unfinished sequence is dropped.
  void timeoutExpired();

  // Forgets every key and every byte held.
  void reset();

 private:
  enum class State { ground, utf8, escape, csi, ss3, linuxFunction, discard };

  void ground(std::uint8_t byte);
  void escape(std::uint8_t byte);
  void sequence(std::uint8_t byte);
  void utf8(std::uint8_t byte);
  void finishCsi(std::uint8_t final);
  void finishSs3(std::uint8_t final);
  void emitByte(std::uint8_t byte) {
    if (byte == 27) ++escKeys_;
    keys_.emplace_back(1, static_cast<char>(byte));
  }
  void emitScan(std::uint8_t code);
  // The Alt bit when the sequence came after an Esc of its own.
  int altPrefix() const;

  State state_ = State::ground;
  bool alt_ = false;            // a second Esc came first: Alt with what follows
  std::string params_;          // parameter and intermediate bytes of the sequence
  char32_t codePoint_ = 0;      // UTF-8 character being collected
  int continuationLeft_ = 0;
  char32_t minimum_ = 0;        // smallest code point the sequence's length may encode
  std::deque<std::string> keys_;
  std::uint64_t escKeys_ = 0;
};

}  // namespace kestrane::console
