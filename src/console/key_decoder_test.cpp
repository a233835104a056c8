/*
 * Checks KeyDecoder by feeding it the bytes a terminal would send and comparing the keys that come
 * out, each written as byte(n) or a literal for a character key and scan(n) for a key with a PC
 * code. Most cases are rows of tables run through decode(), which gives every row a decoder of its
 * own. The tests that depend on when a byte, a timeout or a reset arrives drive a decoder step by
 * step instead. The last two tests call pcKeyCode and altKeyCode directly, with no decoder
 * involved.
 */
#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/scan_key.h"

namespace kestrane::console {
namespace {

using testkit::scan;

// The count-and-character constructor makes a string of exactly one byte, even for 0. The cast to
// char is the one emitByte makes, so codes above 127 such as 0x82 compare equal where char is
// signed.
std::string byte(int b) { return std::string(1, static_cast<char>(b)); }

// Feeds the input and gives every key it yields, then what a timeout adds.
std::vector<std::string> decode(const std::string& input, bool timeout = false) {
  // The decoder lives for one call, so bytes left held by one input cannot change the keys of the
  // next.
  KeyDecoder decoder;
  std::vector<std::string> keys;
  for (char c : input) decoder.feed(static_cast<std::uint8_t>(c));
  // Without the timeout, bytes still held at the end of the input yield no key, and a case can
  // show that: three Escs give one key here, but three when the timeout follows.
  if (timeout) decoder.timeoutExpired();
  while (decoder.hasKey()) keys.push_back(decoder.takeKey());
  return keys;
}

// The input is a std::string and not a C string because it may contain a zero byte, as the ctrl-@
// case does.
struct Case {
  const char* name;
  std::string input;
  std::vector<std::string> keys;
};

// The number after the semicolon is 1 plus the modifiers held: Shift 1, Alt 2, Ctrl 4, Meta 8. So
// F1 with 2 is Shift (84), with 5 Ctrl (94), with 3 Alt (104), and with 7 Ctrl and Alt, of which
// Alt wins (104). In the cases about dropped input, the plain x at the end proves two things: no
// byte of the dropped sequence leaked out as a key before it, and the decoder was ready for plain
// keys again right after.
TEST(KeyDecoder, TranslatesTerminalInputIntoPcKeys) {
  // A hex escape in a literal takes in every hex digit that follows, so the literal is split
  // wherever the next character is one: "\x1b" "a" is Esc and a, while "\x1ba" would be a single
  // escape too large for a char. No split is needed before q or P.
  const std::vector<Case> cases = {
      {"letters", "sP", {"s", "P"}},
      {"enter CR", "\r", {"\r"}},
      {"enter LF", "\n", {"\r"}},
      {"backspace DEL", "\x7f", {"\b"}},
      {"backspace BS", "\b", {"\b"}},
      {"tab", "\t", {"\t"}},
      {"ctrl-c", "\x03", {"\x03"}},
      {"ctrl-z", "\x1a", {"\x1a"}},
      {"ctrl-@", std::string(1, '\0'), {scan(3)}},
      {"utf-8 e acute", "\xc3\xa9", {byte(0x82)}},
      {"utf-8 box corner", "\xe2\x94\x8c", {byte(0xDA)}},
      {"utf-8 sharp s", "\xc3\x9f", {byte(0xE1)}},
      {"utf-8 smiley", "\xe2\x98\xba", {byte(0x01)}},
      {"utf-8 not in code page", "a\xe2\x82\xac" "b", {"a", "b"}},
      {"utf-8 four bytes", "\xf0\x9f\x98\x80" "x", {"x"}},
      {"utf-8 stray continuation", "\x80x", {"x"}},
      {"utf-8 broken off", "\xc3x", {"x"}},
      {"utf-8 overlong", "\xc1\x81\xe0\x80\x81x", {"x"}},
      {"utf-8 surrogate", "\xed\xa0\x80x", {"x"}},
      {"F1 SS3", "\x1bOP", {scan(59)}},
      {"F4 SS3", "\x1bOS", {scan(62)}},
      {"F1 tilde", "\x1b[11~", {scan(59)}},
      {"F5", "\x1b[15~", {scan(63)}},
      {"F6", "\x1b[17~", {scan(64)}},
      {"F10", "\x1b[21~", {scan(68)}},
      {"F11", "\x1b[23~", {scan(133)}},
      {"F12", "\x1b[24~", {scan(134)}},
      {"Linux console F1, F5", "\x1b[[A\x1b[[E", {scan(59), scan(63)}},
      {"shift-F1 CSI", "\x1b[1;2P", {scan(84)}},
      {"shift-F1 SS3", "\x1bO2P", {scan(84)}},
      {"ctrl-F1", "\x1b[1;5P", {scan(94)}},
      {"alt-F1", "\x1b[1;3P", {scan(104)}},
      {"shift-F5", "\x1b[15;2~", {scan(88)}},
      {"ctrl-F10", "\x1b[21;5~", {scan(103)}},
      {"alt-F10", "\x1b[21;3~", {scan(113)}},
      {"shift ctrl alt F11", "\x1b[23;2~\x1b[23;5~\x1b[23;3~", {scan(135), scan(137), scan(139)}},
      {"shift ctrl alt F12", "\x1b[24;2~\x1b[24;5~\x1b[24;3~", {scan(136), scan(138), scan(140)}},
      {"ctrl-alt F1 is alt", "\x1b[1;7P", {scan(104)}},
      {"cursor keys CSI", "\x1b[A\x1b[B\x1b[D\x1b[C", {scan(72), scan(80), scan(75), scan(77)}},
      {"cursor keys SS3", "\x1bOA\x1bOB\x1bOD\x1bOC", {scan(72), scan(80), scan(75), scan(77)}},
      {"home end", "\x1b[H\x1b[F\x1bOH\x1bOF", {scan(71), scan(79), scan(71), scan(79)}},
      {"home end tilde", "\x1b[1~\x1b[4~\x1b[7~\x1b[8~", {scan(71), scan(79), scan(71), scan(79)}},
      {"insert delete pgup pgdn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {scan(82), scan(83), scan(73), scan(81)}},
      {"shift up is up", "\x1b[1;2A", {scan(72)}},
      {"ctrl cursor keys", "\x1b[1;5D\x1b[1;5C\x1b[1;5A\x1b[1;5B", {scan(115), scan(116), scan(141), scan(145)}},
      {"ctrl home end", "\x1b[1;5H\x1b[1;5F", {scan(119), scan(117)}},
      {"ctrl pgup pgdn", "\x1b[5;5~\x1b[6;5~", {scan(132), scan(118)}},
      {"ctrl insert delete", "\x1b[2;5~\x1b[3;5~", {scan(146), scan(147)}},
      {"alt home up pgup", "\x1b[1;3H\x1b[1;3A\x1b[5;3~", {scan(151), scan(152), scan(153)}},
      {"alt left right end", "\x1b[1;3D\x1b[1;3C\x1b[1;3F", {scan(155), scan(157), scan(159)}},
      {"alt down pgdn ins del", "\x1b[1;3B\x1b[6;3~\x1b[2;3~\x1b[3;3~", {scan(160), scan(161), scan(162), scan(163)}},
      {"meta counts as alt", "\x1b[1;9A", {scan(152)}},
      {"rxvt shift and ctrl", "\x1b[a\x1bOd\x1b[5^\x1b[3$", {scan(72), scan(115), scan(132), scan(83)}},
      {"shift-tab", "\x1b[Z", {scan(15)}},
      {"keypad application mode", "\x1bOM\x1bOq\x1bOk", {"\r", "1", "+"}},
      {"alt letters", "\x1bq\x1bP\x1b" "a\x1bL\x1bz\x1bm", {scan(16), scan(25), scan(30), scan(38), scan(44), scan(50)}},
      {"alt digits", "\x1b" "1\x1b" "9\x1b" "0", {scan(120), scan(128), scan(129)}},
      {"three Escs: the first is a key, two are held", "\x1b\x1b\x1b", {byte(27)}},
      {"alt-enter", "\x1b\r", {scan(28)}},
      {"alt-backspace", "\x1b\x7f\x1b\b", {scan(14), scan(14)}},
      {"alt punctuation", "\x1b.\x1b/\x1b;\x1b'\x1b`\x1b\\\x1b,\x1b]", {scan(52), scan(53), scan(39), scan(40), scan(41), scan(43), scan(51), scan(27)}},
      {"alt shifted keys", "\x1b!\x1b)\x1b_\x1b+\x1b?\x1b{", {scan(120), scan(129), scan(130), scan(131), scan(53), scan(26)}},
      {"alt with no PC code is the key", "\x1b \x1b\x03\x1b\xc3\xa9", {" ", "\x03", byte(0x82)}},
      {"linux console shift-tab", "\x1b\t", {scan(15)}},
      {"alt prefix before CSI and SS3", "\x1b\x1b[A\x1b\x1bOB\x1b\x1b[3~\x1b\x1b[11~", {scan(152), scan(160), scan(163), scan(104)}},
      {"alt prefix before modified keys", "\x1b\x1b[1;5D\x1b\x1b[5^\x1b\x1b[a\x1b\x1bOc", {scan(155), scan(153), scan(152), scan(157)}},
      {"alt prefix before linux console F1", "\x1b\x1b[[A", {scan(104)}},
      {"alt prefix before a letter", "\x1b\x1bq", {scan(16)}},
      {"alt prefix before shift-tab", "\x1b\x1b[Z\x1b\x1b\t", {scan(15), scan(15)}},
      {"alt prefix before a dropped sequence", "\x1b\x1b[99~x", {"x"}},
      {"DEC F13 to F20 are shift-F3 to shift-F10", "\x1b[25~\x1b[26~\x1b[28~\x1b[29~\x1b[31~\x1b[32~\x1b[33~\x1b[34~",
       {scan(86), scan(87), scan(88), scan(89), scan(90), scan(91), scan(92), scan(93)}},
      {"DEC F13 with ctrl or alt", "\x1b[25^\x1b[34;3~", {scan(96), scan(113)}},
      {"rxvt shift, ctrl, ctrl-shift F11", "\x1b[23$\x1b[23^\x1b[23@", {scan(135), scan(137), scan(137)}},
      {"rxvt shift insert", "\x1b[2$", {scan(82)}},
      {"SCO insert", "\x1b[L", {scan(82)}},
      {"unknown final dropped whole", "\x1b[1;5Yx", {"x"}},
      {"unknown tilde number dropped", "\x1b[99~x", {"x"}},
      {"private marker dropped", "\x1b[?1;2cx", {"x"}},
      {"three parameters dropped", "\x1b[27;5;13~x", {"x"}},
      {"bad modifier dropped", "\x1b[1;99Ax", {"x"}},
      {"focus report dropped", "\x1b[I\x1b[Ox", {"x"}},
      {"overlong sequence dropped", "\x1b[" + std::string(40, '1') + "~x", {"x"}},
      {"control byte breaks a sequence", "\x1b[1;\r", {"\r"}},
      {"escape breaks a sequence", "\x1b[1\x1b[A", {scan(72)}},
  };
  // EXPECT and not ASSERT, so one failing row does not hide the rows after it; the name tells
  // which row it was.
  for (const auto& c : cases) EXPECT_EQ(decode(c.input), c.keys) << c.name;
}

// The PC keyboard's character keys, row by row as they stand on the US
// keyboard, each row with the scan code of its first key; the keys of a row
// have consecutive codes. Alt with a key gives its scan code, whether Shift
// is held or not, except on the digit row, where the PC gives Alt codes of
// their own: 118 more than the key's scan code (Alt-1 is 120).
struct KeyRow {
  // The same index in plain and shifted means the same physical key, so both strings must be
  // equally long and in keyboard order.
  const char* plain;
  const char* shifted;
  int firstScan;
  int altOffset;
};

// clang-format off
const KeyRow pcKeyRows[] = {
    {"1234567890-=",  "!@#$%^&*()_+",  2, 118},
    {"qwertyuiop[]",  "QWERTYUIOP{}", 16,   0},
    {"asdfghjkl;'`",  "ASDFGHJKL:\"~", 30,   0},
    {"\\zxcvbnm,./",  "|ZXCVBNM<>?",  43,   0},
};
// clang-format on

// Alt as terminals send it, Esc put before the key's character (or two Escs,
// as before a sequence): every letter, digit and punctuation key, with Shift
// and without, is its PC scan code. Esc O and Esc [ are Alt-O and Alt-[ once
// the gap has passed with nothing more.
TEST(KeyDecoder, AltWithEveryCharacterKeyIsThatKeysScanCode) {
  for (const KeyRow& row : pcKeyRows) {
    const std::string plain = row.plain, shifted = row.shifted;
    // The loop below indexes shifted by the length of plain, so a mismatch has to stop the test
    // here.
    ASSERT_EQ(plain.size(), shifted.size());
    for (std::size_t i = 0; i < plain.size(); ++i) {
      // Examples: p is at index 9 of its row, 16 + 9 + 0 = 25; = is at index 11 of the digit row,
      // 2 + 11 + 118 = 131.
      const int code = row.firstScan + static_cast<int>(i) + row.altOffset;
      for (char ch : {plain[i], shifted[i]}) {
        // The prefix is made a std::string so that alt + ch appends the character; on a bare
        // literal the + would move the pointer.
        for (const std::string alt : {"\x1b", "\x1b\x1b"}) {
          // The timeout is needed only for O and [, which could still begin a sequence. For the
          // other characters the key is already complete and the timeout adds nothing.
          EXPECT_EQ(decode(alt + ch, true), std::vector<std::string>{scan(code)})
              << "Alt-" << ch << " after " << alt.size() << " Esc";
        }
      }
    }
  }
}

TEST(KeyDecoder, HoldsALoneEscUntilTheTimeout) {
  KeyDecoder decoder;
  decoder.feed(27);
  EXPECT_FALSE(decoder.hasKey());
  // No key but an escape held: only another byte or the timeout can settle what the 27 was.
  EXPECT_TRUE(decoder.holdingEscape());
  decoder.timeoutExpired();
  // This must be an ASSERT, since takeKey may be called only when there is a key.
  ASSERT_TRUE(decoder.hasKey());
  EXPECT_EQ(decoder.takeKey(), byte(27));
  EXPECT_FALSE(decoder.holdingEscape());
  EXPECT_FALSE(decoder.hasKey());
}

TEST(KeyDecoder, TimeoutEndsWhatIsHeld) {
  EXPECT_EQ(decode("\x1bO", true), std::vector<std::string>{scan(24)});  // Alt-O
  EXPECT_EQ(decode("\x1b[", true), std::vector<std::string>{scan(26)});  // Alt-[
  EXPECT_EQ(decode("\x1b\x1b", true), (std::vector<std::string>{byte(27), byte(27)}));
  // The third Esc already releases the first as a key, leaving two held; the timeout turns those
  // two into keys as well.
  EXPECT_EQ(decode("\x1b\x1b\x1b", true), (std::vector<std::string>{byte(27), byte(27), byte(27)}));
  // Once a sequence has begun, its Alt prefix is dropped along with it, so neither Esc comes out
  // as a key.
  EXPECT_EQ(decode("\x1b\x1b[1;", true), std::vector<std::string>{});
  EXPECT_EQ(decode("\x1b[1;5", true), std::vector<std::string>{});
  EXPECT_EQ(decode("x", true), std::vector<std::string>{"x"});
  // After a timeout the next bytes are plain keys again.
  KeyDecoder decoder;
  // 'A' can be the final byte of a sequence. If the timeout left Esc [ 1 open, the 'A' fed after
  // it would be taken into the sequence and not come out as a letter.
  decoder.feed(27);
  decoder.feed('[');
  decoder.feed('1');
  decoder.timeoutExpired();
  decoder.feed('A');
  ASSERT_TRUE(decoder.hasKey());
  EXPECT_EQ(decoder.takeKey(), "A");
}

TEST(KeyDecoder, SequenceSplitAcrossFeedsIsOneKey) {
  KeyDecoder decoder;
  // The cut falls inside the parameters, so "1;" has to survive from one feed to the next. With
  // "5C" it completes Ctrl-Right, 116.
  const std::string part1 = "\x1b[1;", part2 = "5C";
  decoder.feed(std::span(reinterpret_cast<const std::uint8_t*>(part1.data()), part1.size()));
  EXPECT_FALSE(decoder.hasKey());
  EXPECT_TRUE(decoder.holdingEscape());
  decoder.feed(std::span(reinterpret_cast<const std::uint8_t*>(part2.data()), part2.size()));
  ASSERT_TRUE(decoder.hasKey());
  EXPECT_EQ(decoder.takeKey(), scan(116));
}

// One complete key and one held Esc are pending at the reset, so both kinds of state are covered.
TEST(KeyDecoder, ResetForgetsKeysAndHeldBytes) {
  KeyDecoder decoder;
  decoder.feed('a');
  decoder.feed(27);
  decoder.reset();
  EXPECT_FALSE(decoder.hasKey());
  EXPECT_FALSE(decoder.holdingEscape());
  // This shows the held byte is really gone: with the 27 still there, 'A' would come out as Alt-A,
  // scan(30).
  decoder.feed('A');
  EXPECT_EQ(decoder.takeKey(), "A");
}

}  // namespace
}  // namespace kestrane::console

namespace kestrane::console {
namespace {

// The PC's codes of a key by its own code and the modifiers held, for the
// hosts that hand out keys rather than a terminal's bytes.
TEST(PcKeyCode, OneModifierKeptAltBeforeCtrlBeforeShift) {
  // Being local, this type hides the Case of the decoder table, which is in the same unnamed
  // namespace.
  struct Case {
    std::uint8_t plain;
    bool shift, ctrl, alt;
    int expected;  // -1: not such a key
  };
  // F1 (59) with Shift and Ctrl gives the Ctrl code 94, with Ctrl and Alt the Alt code 104. Up
  // (72) keeps its plain code under Shift. 30 is the A key, a character key, which belongs to
  // altKeyCode and so has no result here.
  const Case cases[] = {
      {59, false, false, false, 59}, {59, true, false, false, 84},   {59, false, true, false, 94},
      {59, false, false, true, 104}, {59, true, true, false, 94},    {59, false, true, true, 104},
      {72, false, false, false, 72}, {72, true, false, false, 72},   {72, false, true, false, 141},
      {72, false, true, true, 152},  {134, false, false, true, 140}, {83, false, true, false, 147},
      {30, false, false, true, -1},
  };
  for (const Case& c : cases) {
    const std::optional<std::uint8_t> code = pcKeyCode(c.plain, c.shift, c.ctrl, c.alt);
    // -1 lies outside the range of uint8_t, so it cannot be mistaken for a code. The int casts
    // make the numbers print as numbers, where a uint8_t would print as a character.
    EXPECT_EQ(code ? int(*code) : -1, c.expected) << int(c.plain) << c.shift << c.ctrl << c.alt;
  }
}

TEST(AltKeyCode, TheCodeOfTheKeyACharacterIsOn) {
  // Both characters of a key give one code: q and Q 16, 1 and ! 120. Space and Esc have none; for
  // space the decoder then passes on the plain character, as its table shows.
  const std::pair<char, int> cases[] = {{'q', 16}, {'Q', 16},  {'a', 30},  {'1', 120}, {'!', 120},  {'0', 129},
                                        {'.', 52}, {'\r', 28}, {'\b', 14}, {' ', -1},  {'\x1b', -1}};
  for (const auto& [character, expected] : cases) {
    const std::optional<std::uint8_t> code = altKeyCode(static_cast<std::uint8_t>(character));
    EXPECT_EQ(code ? int(*code) : -1, expected) << int(character);
  }
}

}  // namespace
}  // namespace kestrane::console
