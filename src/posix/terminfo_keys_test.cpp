// The key sequences of real terminals, read from the system's terminfo
// database with infocmp, and the PC key each must decode to.

#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "console/key_decoder.h"
#include "testkit/scan_key.h"

namespace kestrane::posix {
namespace {

using testkit::scan;

// A string capability as terminfo(5) writes it: \E, ^X, \n, \NNN and the rest.
std::string unescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '^' && i + 1 < text.size()) {
      const char next = text[++i];
      out.push_back(next == '?' ? '\x7f' : static_cast<char>(next & 0x1f));
    } else if (c == '\\' && i + 1 < text.size()) {
      const char next = text[++i];
      switch (next) {
        case 'E': case 'e': out.push_back('\x1b'); break;
        case 'n': case 'l': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 's': out.push_back(' '); break;
        default:
          if (next >= '0' && next <= '7') {
            int value = 0, digits = 0;
            for (--i; digits < 3 && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '7'; ++digits) {
              value = value * 8 + (text[++i] - '0');
            }
            out.push_back(value == 0 ? '\x80' : static_cast<char>(value));  // \0 stands for \200
          } else {
            out.push_back(next);  // \^ \\ \, \:
          }
      }
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// The string capabilities of an entry, with the extended names; nullopt when
// the database has no such entry.
std::optional<std::map<std::string, std::string>> readEntry(const std::string& name) {
  const std::string command = "infocmp -1 -x '" + name + "' 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return std::nullopt;
  std::string text;
  char buffer[4096];
  while (std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, got);
  if (::pclose(pipe) != 0) return std::nullopt;
  std::map<std::string, std::string> caps;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    // Capabilities stand one a line, indented, each ending with a comma.
    if (line.empty() || line[0] != '\t') continue;
    line = line.substr(line.find_first_not_of('\t'));
    if (!line.empty() && line.back() == ',') line.pop_back();
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;  // a flag, a number or a cancelled name
    caps[line.substr(0, equals)] = unescape(line.substr(equals + 1));
  }
  return caps;
}

// How an entry numbers its function keys past F12.
enum class Numbering {
  // xterm and the terminals that follow it: kf1-kf12 are F1-F12, and each
  // further twelve are the same keys with Shift (kf13-kf24), Ctrl
  // (kf25-kf36), Ctrl-Shift (kf37-kf48), Alt (kf49-kf60) and Alt-Shift
  // (kf61-kf63).
  xterm,
  // The DEC VT220 and the terminals that send its codes (rxvt, the Linux
  // console, PuTTY, Cygwin): F11 and F12 are also Shift-F1 and Shift-F2, so
  // kf13-kf20 (the VT220's F13-F20) are Shift-F3 to Shift-F10. rxvt and
  // Eterm go on: kf21-kf22 Shift-F11 and Shift-F12, kf23-kf34 Ctrl-F1 to
  // Ctrl-F12, kf35-kf44 Ctrl-Shift-F3 to Ctrl-Shift-F12.
  dec,
  // The VT100 has only PF1-PF4 (kf1-kf4); the entry names keys of its
  // numeric keypad kf5-kf10, and those send the keypad's characters.
  vt100,
};

struct Terminal {
  const char* name;
  Numbering numbering;
};

const std::vector<Terminal> terminals = {
    {"xterm", Numbering::xterm},   {"xterm-256color", Numbering::xterm}, {"vte", Numbering::xterm},
    {"gnome", Numbering::xterm},   {"konsole", Numbering::xterm},        {"kitty", Numbering::xterm},
    {"foot", Numbering::xterm},    {"alacritty", Numbering::xterm},      {"st", Numbering::xterm},
    {"tmux", Numbering::xterm},    {"screen", Numbering::xterm},         {"iterm2", Numbering::xterm},
    {"ansi", Numbering::xterm},    {"vt100", Numbering::vt100},          {"vt220", Numbering::dec},
    {"rxvt", Numbering::dec},      {"rxvt-unicode", Numbering::dec},     {"Eterm", Numbering::dec},
    {"putty", Numbering::dec},     {"linux", Numbering::dec},            {"cygwin", Numbering::dec},
};

constexpr int shift = 1, alt = 2, ctrl = 4;

// The PC's codes (the BIOS's extended codes) for F1-F12 without a modifier,
// with Shift, Ctrl and Alt.
int functionCode(int number, int modifiers) {
  const int plain[] = {59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 133, 134};
  const int shifted[] = {84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 135, 136};
  const int control[] = {94, 95, 96, 97, 98, 99, 100, 101, 102, 103, 137, 138};
  const int alternate[] = {104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 139, 140};
  // The PC has no code for two modifiers at once; it keeps Alt before Ctrl
  // and Ctrl before Shift.
  if (modifiers & alt) return alternate[number - 1];
  if (modifiers & ctrl) return control[number - 1];
  if (modifiers & shift) return shifted[number - 1];
  return plain[number - 1];
}

// The cursor and editing keys: terminfo's name without and with a modifier,
// and the PC's codes. Shift does not change these keys' codes on the PC.
struct EditKey {
  const char* plainName;
  const char* modifiedName;  // kUP, kUP3 .. kUP8: xterm's modifier number as the suffix
  int plain, ctrl, alt;
};

const std::vector<EditKey> editKeys = {
    {"kcuu1", "UP", 72, 141, 152},  {"kcud1", "DN", 80, 145, 160},  {"kcub1", "LFT", 75, 115, 155},
    {"kcuf1", "RIT", 77, 116, 157}, {"khome", "HOM", 71, 119, 151}, {"kend", "END", 79, 117, 159},
    {"kich1", "IC", 82, 146, 162},  {"kdch1", "DC", 83, 147, 163},  {"kpp", "PRV", 73, 132, 153},
    {"knp", "NXT", 81, 118, 161},
};

int editCode(const EditKey& key, int modifiers) {
  if (modifiers & alt) return key.alt;
  if (modifiers & ctrl) return key.ctrl;
  return key.plain;
}

// The DEC keypad in application mode: ESC O and the key's letter.
std::string keypadCharacter(const std::string& sequence) {
  const std::string letters = "pqrstuvwxylmn", characters = "0123456789,-.";
  if (sequence.size() != 3 || sequence.compare(0, 2, "\x1bO") != 0) return {};
  const std::size_t at = letters.find(sequence[2]);
  return at == std::string::npos ? std::string() : std::string(1, characters[at]);
}

struct Expectation {
  std::string capability;
  std::string sequence;
  std::string key;       // the PC key
  std::string altKey;    // the PC key for Alt with it (ESC put before), empty: not checked
};

// The PC key each key capability of an entry stands for.
std::vector<Expectation> expectationsFor(const Terminal& terminal, const std::map<std::string, std::string>& caps) {
  std::vector<Expectation> out;
  const auto add = [&](const std::string& cap, const std::string& key, const std::string& altKey) {
    const auto found = caps.find(cap);
    if (found != caps.end()) out.push_back({cap, found->second, key, altKey});
  };
  for (int n = 1; n <= 63; ++n) {
    const std::string cap = "kf" + std::to_string(n);
    if (!caps.count(cap)) continue;
    int number = 0, modifiers = 0;
    switch (terminal.numbering) {
      case Numbering::xterm: {
        const int group[] = {0, shift, ctrl, ctrl | shift, alt, alt | shift};
        number = (n - 1) % 12 + 1;
        modifiers = group[(n - 1) / 12];
        break;
      }
      case Numbering::dec:
        if (n <= 12) number = n;
        else if (n <= 22) number = n - 10, modifiers = shift;
        else if (n <= 34) number = n - 22, modifiers = ctrl;
        else if (n <= 44) number = n - 32, modifiers = ctrl | shift;
        break;
      case Numbering::vt100:
        if (n <= 4) {
          number = n;
        } else {
          const std::string character = keypadCharacter(caps.at(cap));
          if (character.empty()) ADD_FAILURE() << terminal.name << " " << cap << " is not a keypad key";
          else add(cap, character, {});
          continue;
        }
        break;
    }
    if (number == 0) {
      ADD_FAILURE() << terminal.name << " " << cap << " has no meaning in its numbering";
      continue;
    }
    add(cap, scan(functionCode(number, modifiers)), scan(functionCode(number, modifiers | alt)));
  }
  for (const EditKey& key : editKeys) {
    add(key.plainName, scan(key.plain), scan(key.alt));
    for (int m = 2; m <= 8; ++m) {
      const std::string cap = std::string("k") + key.modifiedName + (m == 2 ? "" : std::to_string(m));
      const auto found = caps.find(cap);
      if (found == caps.end()) continue;
      int modifiers = m - 1;
      // rxvt sends Ctrl-Shift with an arrow as ESC O A .. D, which is the
      // arrow itself in application cursor mode (xterm's kcuu1): the
      // modifiers cannot be seen, so it is the arrow.
      if (found->second.size() == 3 && found->second.compare(0, 2, "\x1bO") == 0 &&
          std::string("ABCD").find(found->second[2]) != std::string::npos) {
        modifiers = 0;
      }
      add(cap, scan(editCode(key, modifiers)), scan(editCode(key, modifiers | alt)));
    }
  }
  add("kcbt", scan(15), scan(15));  // Shift-Tab; the PC has no Alt-Shift-Tab
  add("kbs", "\b", scan(14));       // Backspace; Alt-Backspace
  add("kent", "\r", {});            // keypad Enter
  return out;
}

std::vector<std::string> decode(const std::string& bytes) {
  console::KeyDecoder decoder;
  for (char c : bytes) decoder.feed(static_cast<std::uint8_t>(c));
  std::vector<std::string> keys;
  // A terminal's sequence is complete in itself: no key waits for the gap.
  if (decoder.holdingEscape()) keys.push_back("(still held)");
  while (decoder.hasKey()) keys.push_back(decoder.takeKey());
  return keys;
}

std::string visible(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == 27) out += "\\E";
    else if (c < 32 || c >= 127) out += "\\" + std::to_string(c);
    else out.push_back(static_cast<char>(c));
  }
  return out;
}

TEST(TerminfoKeys, EveryKeyOfTheTerminalsDecodesToItsPcKey) {
  int entries = 0, checked = 0;
  std::string missing;
  for (const Terminal& terminal : terminals) {
    const auto caps = readEntry(terminal.name);
    if (!caps) {
      missing += std::string(" ") + terminal.name;
      continue;
    }
    ++entries;
    for (const Expectation& e : expectationsFor(terminal, *caps)) {
      const std::string where = std::string(terminal.name) + " " + e.capability + "=" + visible(e.sequence);
      EXPECT_EQ(decode(e.sequence), std::vector<std::string>{e.key}) << where;
      ++checked;
      // Alt sent as ESC before the key's own bytes.
      if (!e.altKey.empty() && e.sequence.compare(0, 2, "\x1b\x1b") != 0) {
        EXPECT_EQ(decode("\x1b" + e.sequence), std::vector<std::string>{e.altKey}) << "ESC before " << where;
        ++checked;
      }
    }
  }
  if (!missing.empty()) std::cout << "Not in the terminfo database, skipped:" << missing << "\n";
  ASSERT_GT(entries, 0) << "no terminfo entry could be read (is infocmp there, and ncurses-term?)";
  std::cout << checked << " key sequences of " << entries << " terminfo entries checked\n";
}

// The capabilities the whole table rests on, as infocmp writes them.
TEST(TerminfoKeys, ReadsCapabilitiesAsTerminfoWritesThem) {
  EXPECT_EQ(unescape("\\E[1;2P"), "\x1b[1;2P");
  EXPECT_EQ(unescape("\\E^I"), "\x1b\t");
  EXPECT_EQ(unescape("^?"), "\x7f");
  EXPECT_EQ(unescape("\\E[8\\^"), "\x1b[8^");
  EXPECT_EQ(unescape("\\E[\\,\\:\\\\"), "\x1b[,:\\");
  EXPECT_EQ(unescape("\\e\\033\\0"), "\x1b\x1b\x80");
}

}  // namespace
}  // namespace kestrane::posix
