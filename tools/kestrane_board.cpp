// kestrane-board: writes a board's data files for trying out and measuring
// KESTRANE.
//
//   kestrane-board demo DIR          a small board of a dozen users
//   kestrane-board generate DIR N [DRAW]
//                                    the same layout with N generated users, drawn
//                                    by draw number DRAW (a fixed one when none is given)
//   kestrane-board varied DIR N      the same layout with N users whose values
//                                    vary over their whole ranges
//
// Both write DIR/KESTRANE.CFG naming the main directory QUORVO, and in
// DIR/QUORVO/MWORK/ the files FAREA.DAT (6 file areas), MCONF.DAT (4 message
// conferences), USERS.DAT and USERS.SUP (one supplementary record of
// 10 x 4 + 2 x 6 = 52 bytes per user). Start KESTRANE in DIR to list them.

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/decimal.h"
#include "boardkit/board_writing.h"

namespace {

using kestrane::UserFields;
using kestrane::boardkit::writeBoard;
namespace fs = std::filesystem;

// The board both commands write: QUORVO with 6 file areas and 4 conferences.
const kestrane::boardkit::BoardLayout layout{"QUORVO", 6, 4, -1};

// The demo board's users. A row leaves out what most of them share: the
// password SECRET, 60 minutes left today and the protocol Z (no row gives 0
// for these), and the last file check is the day of the last call.
UserFields demoUser(UserFields u) {
  if (u.pword.empty()) u.pword = "SECRET";
  if (u.timeLeftToday == 0) u.timeLeftToday = 60;
  if (u.protocol == 0) u.protocol = 'Z';
  u.lastFileCheck = u.lastCall.substr(0, 8);
  return u;
}

std::vector<UserFields> demoUsers() {
  // clang-format off
  const UserFields rows[] = {
      {.name = "MARTA VELLINGER", .pword = "LIGHTHOUSE", .city = "PORTLAND, OR", .phone = "503-555-0142",
       .dob = "04-12-61", .firstCall = "01-03-92", .lastCall = "12-20-96 21:14", .security = 255,
       .numCallsTotal = 4211, .timeLeftToday = 999, .lastMesgArea = 1, .lastFileArea = 3, .expertMode = 2,
       .logonScreen = 1, .goodbyeScreen = 1, .bulletins = 1, .newFiles = 1, .newsletter = 1, .netStatus = 1,
       .filesUlTotal = 1840, .filesDlTotal = 311, .kUlTotal = 512330, .kDlTotal = 40210, .messagesPosted = 2977,
       .editor = 2, .subscriberTill = "12-31-99", .alias = "Sysop"},
      // Padded with NUL bytes instead of blanks.
      {.name = "JOHN SMITH", .city = "SALEM, OR", .phone = "503-555-0177", .dob = "09-30-70", .firstCall = "03-14-93",
       .lastCall = "12-19-96 08:02", .security = 20, .numCallsTotal = 127, .protocol = 'X', .expertMode = 1,
       .bulletins = 1, .filesDlTotal = 42, .kDlTotal = 3150, .messagesPosted = 18, .editor = 1, .alias = "Smitty",
       .filesDlToday = 2, .bytesDlToday = 204800, .archiver = 1, .pad = 0},
      {.name = "ANNIE O'HARA", .city = "EUGENE, OR", .phone = "541-555-0103", .dob = "11-02-68",
       .firstCall = "07-22-92", .lastCall = "12-18-96 23:45", .security = 30, .numCallsTotal = 845, .lastMesgArea = 3,
       .lastFileArea = 5, .protocol = 'Y', .newFiles = 1, .newsletter = 1, .filesUlTotal = 96, .filesDlTotal = 402,
       .kUlTotal = 18800, .kDlTotal = 77125, .messagesPosted = 604, .editor = 2, .chatStatus = 1,
       .alias = "Lady Luck", .archiver = 2},
      {.name = "BJORN LINDQVIST", .city = "TACOMA, WA", .phone = "253-555-0190", .dob = "02-28-75",
       .firstCall = "10-01-95", .lastCall = "12-20-96 17:30", .security = 10, .numCallsTotal = 12,
       .timeLeftToday = 12, .protocol = 'K', .numCallsToday = 3, .netStatus = 1, .checkMsgs = 1, .alias = "Viking",
       .bytesDlToday = 1023, .archiver = 3},
      {.name = "CAROL DIETRICH", .city = "BOISE, ID", .phone = "208-555-0111", .dob = "06-06-66",
       .firstCall = "05-05-94", .lastCall = "11-30-96 12:00", .security = 20, .numCallsTotal = 233, .lockedOut = 1,
       .logonScreen = 1, .filesDlTotal = 7, .kDlTotal = 980, .archiver = 4, .pad = 0xFF},
      {.name = "DEAN MORROW", .city = "SPOKANE, WA", .phone = "509-555-0164", .dob = "12-25-79",
       .firstCall = "08-19-96", .lastCall = "12-01-96 02:13", .security = 5, .numCallsTotal = 4, .protocol = 'X',
       .deleted = 1, .alias = "Ghost Rider"},
      {.name = "ELENA PETROVA", .city = "SEATTLE, WA", .phone = "206-555-0128", .dob = "03-17-72",
       .firstCall = "02-02-93", .lastCall = "12-20-96 19:55", .security = 50, .numCallsTotal = 1502, .protocol = 'Z',
       .expertMode = 1, .bulletins = 1, .newFiles = 1, .newsletter = 1, .filesUlTotal = 250, .filesDlTotal = 1290,
       .kUlTotal = 61000, .kDlTotal = 298433, .messagesPosted = 1175, .editor = 2, .subscriberTill = "06-30-97",
       .alias = "Nightingale", .filesDlToday = 5, .bytesDlToday = 1048576},
      {.name = "FRANK ZAPPALA", .city = "MEDFORD, OR", .phone = "541-555-0185", .dob = "07-04-64",
       .firstCall = "04-04-92", .lastCall = "12-15-96 10:10", .security = 20, .numCallsTotal = 377, .protocol = 'Y',
       .goodbyeScreen = 1, .filesDlTotal = 188, .kDlTotal = 25600, .messagesPosted = 61, .chatStatus = 1,
       .alias = "Zap", .archiver = 1},
      {.name = "GRACE NAKAMURA", .city = "BELLEVUE, WA", .phone = "425-555-0147", .dob = "10-10-81",
       .firstCall = "09-09-96", .lastCall = "12-20-96 16:42", .security = 10, .numCallsTotal = 29, .protocol = 'Z',
       .numCallsToday = 1, .newsletter = 1, .messagesPosted = 3, .alias = "Kitsune"},
      {.name = "HAROLD BENTLEY", .city = "ASTORIA, OR", .phone = "503-555-0199", .dob = "01-01-40",
       .firstCall = "01-05-92", .lastCall = "12-19-96 06:30", .security = 100, .numCallsTotal = 3120, .protocol = 'K',
       .expertMode = 2, .logonScreen = 1, .bulletins = 1, .filesUlTotal = 12, .filesDlTotal = 845, .kUlTotal = 1400,
       .kDlTotal = 150234, .messagesPosted = 2210, .editor = 1, .checkMsgs = 1, .subscriberTill = "01-01-98",
       .alias = "Old Timer", .archiver = 3},
      {.name = "IRENE KOWALSKI", .city = "OLYMPIA, WA", .phone = "360-555-0120", .dob = "05-21-77",
       .firstCall = "06-15-95", .lastCall = "12-17-96 20:20", .security = 20, .numCallsTotal = 88, .protocol = 'X',
       .newFiles = 1, .filesDlTotal = 20, .kDlTotal = 4100, .messagesPosted = 47, .editor = 2, .alias = "Ladybug",
       .archiver = 2},
      // Every counter as large as its slot shows.
      {.name = "MAXIMILIAN HOCHSTETTER-WEISS", .city = "WALLA WALLA, WA", .phone = "509-555-0100", .dob = "08-08-58",
       .firstCall = "01-01-92", .lastCall = "12-20-96 23:59", .security = 32767, .numCallsTotal = 32767,
       .timeLeftToday = 32767, .lastMesgArea = 32767, .lastFileArea = 32767, .protocol = 'Z', .expertMode = 1,
       .numCallsToday = 32767, .logonScreen = 1, .goodbyeScreen = 1, .bulletins = 1, .newFiles = 1, .newsletter = 1,
       .netStatus = 1, .filesUlTotal = 2147483520, .filesDlTotal = 2147483520, .kUlTotal = 2147483520,
       .kDlTotal = 2147483520, .messagesPosted = 2147483520, .editor = 2, .subscriberTill = "12-31-99",
       .alias = "Heavy Hitter", .filesDlToday = 32767, .bytesDlToday = 2147483520, .archiver = 4},
  };
  // clang-format on
  std::vector<UserFields> users;
  for (const UserFields& row : rows) users.push_back(demoUser(row));
  return users;
}

// A pseudo-random sequence with a fixed start value, and what the generators
// draw from it.
class Draw {
 protected:
  explicit Draw(std::uint32_t start) : random_(start) {}
  std::uint32_t raw() { return static_cast<std::uint32_t>(random_()); }
  std::uint32_t below(std::uint32_t n) { return raw() % n; }
  static std::string twoDigits(std::uint32_t v) {
    char digits[2];
    kestrane::base::writeTwoDigits(digits, static_cast<int>(v));
    return {digits, sizeof digits};
  }
  // The six flags from the log-on screen to the net status, in this order,
  // each drawn by `flag`.
  template <typename Flag>
  static void drawScreenFlags(UserFields& u, Flag flag) {
    u.logonScreen = flag();
    u.goodbyeScreen = flag();
    u.bulletins = flag();
    u.newFiles = flag();
    u.newsletter = flag();
    u.netStatus = flag();
  }

 private:
  std::mt19937 random_;
};

// Generated users: names, places and counters drawn from fixed lists by a
// pseudo-random sequence with a fixed start value, so every run with the same
// draw number writes the same board.
class UserGenerator : Draw {
 public:
  explicit UserGenerator(std::uint32_t draw) : Draw(draw) {}
  UserFields next(std::uint32_t number) {
    static constexpr std::string_view first[] = {"ALICE", "BRUNO", "CLARA", "DAVID", "EDITH", "FELIX", "GRETA",
                                                  "HUGO", "INGRID", "JONAS", "KAREN", "LUKAS", "MARIA", "NIKO",
                                                  "OLGA", "PETER", "ROSA", "STEFAN", "TANJA", "VIKTOR"};
    static constexpr std::string_view last[] = {"ABBOTT", "BAKER", "CARTER", "DUNN", "ELLIS", "FISCHER", "GRANT",
                                                "HOLLAND", "IVERSON", "JENSEN", "KELLER", "LANG", "MILLER",
                                                "NORTON", "OWENS", "PARKER", "QUINN", "RIVERA", "SCHULTZ", "TURNER"};
    static constexpr std::string_view cities[] = {"PORTLAND, OR", "SEATTLE, WA", "BOISE, ID", "SALEM, OR",
                                                  "TACOMA, WA", "EUGENE, OR", "SPOKANE, WA", "BEND, OR"};
    static constexpr std::string_view aliases[] = {"", "Wanderer", "Byte Bandit", "Moonlight", "Captain", "Echo",
                                                   "Phantom", "Sparky"};
    static constexpr std::int16_t protocols[] = {'Z', 'X', 'Y', 'K'};

    UserFields u;
    u.name = std::string(pick(first)) + " " + std::string(pick(last)) + " " + std::to_string(number);
    u.alias = std::string(pick(aliases));
    u.city = std::string(pick(cities));
    u.phone = std::to_string(200 + below(800)) + "-555-" + fourDigits(below(10000));
    u.pword = "PW" + std::to_string(below(100000));
    u.dob = date(1940, 1985);
    u.firstCall = date(1992, 1996);
    u.lastCall = date(1996, 1996) + " " + twoDigits(below(24)) + ":" + twoDigits(below(60));
    u.lastFileCheck = u.lastCall.substr(0, 8);
    u.subscriberTill = below(4) == 0 ? date(1997, 1999) : std::string();
    u.security = static_cast<std::int16_t>(5 * below(21));
    u.numCallsTotal = static_cast<std::int16_t>(below(32768));
    u.timeLeftToday = static_cast<std::int16_t>(below(121));
    u.lastMesgArea = static_cast<std::int16_t>(below(4));
    u.lastFileArea = static_cast<std::int16_t>(below(6));
    u.protocol = pick(protocols);
    u.expertMode = static_cast<std::int16_t>(below(3));
    u.lockedOut = static_cast<std::int16_t>(below(20) == 0);
    u.deleted = static_cast<std::int16_t>(below(30) == 0);
    u.numCallsToday = static_cast<std::int16_t>(below(6));
    drawScreenFlags(u, [&] { return flag(); });
    u.filesUlTotal = static_cast<std::int32_t>(below(5000));
    u.filesDlTotal = static_cast<std::int32_t>(below(50000));
    u.kUlTotal = static_cast<std::int32_t>(below(2000000));
    u.kDlTotal = static_cast<std::int32_t>(below(20000000));
    u.messagesPosted = static_cast<std::int32_t>(below(10000));
    u.editor = static_cast<std::int16_t>(below(3));
    u.chatStatus = flag();
    u.checkMsgs = flag();
    u.filesDlToday = static_cast<std::int16_t>(below(50));
    u.bytesDlToday = static_cast<std::int32_t>(below(100000000));
    u.archiver = static_cast<std::int16_t>(below(5));
    u.pad = below(2) == 0 ? ' ' : 0;
    return u;
  }

 private:
  std::int16_t flag() { return static_cast<std::int16_t>(below(2)); }
  template <typename T, std::size_t N>
  T pick(const T (&choices)[N]) {
    return choices[below(N)];
  }
  static std::string fourDigits(std::uint32_t v) { return twoDigits(v / 100) + twoDigits(v % 100); }
  std::string date(std::uint32_t fromYear, std::uint32_t toYear) {
    std::uint32_t year = fromYear + below(toYear - fromYear + 1);
    return twoDigits(1 + below(12)) + "-" + twoDigits(1 + below(28)) + "-" + twoDigits(year % 100);
  }
};

// Users whose records vary as a board's can, each still a sheet that lists:
// every text from empty to the whole width of its field, with blanks,
// control bytes and bytes above 0x7F inside it and after it; numbers over
// their whole ranges, edges included, so that some take the "%" form of a
// number too wide for its slot; dates valid and not; the flags 0, 1, 2 and
// 32766, codes at their edges and past them; every protocol byte; the
// archiver 0 to 4; the K D/L Today byte count anywhere below the values that
// do not fit 32 bits once held.
class VariedUserGenerator : Draw {
 public:
  VariedUserGenerator() : Draw(19970101u) {}
  UserFields next(std::uint32_t number) {
    UserFields u;
    u.name = text(31, std::to_string(number));
    u.pword = text(16);
    u.city = text(31);
    u.phone = text(13);
    u.dob = dateText();
    u.firstCall = dateText();
    u.lastCall = below(2) == 0 ? dateText() + " " + text(6) : text(15);
    u.lastFileCheck = dateText();
    u.subscriberTill = dateText();
    u.alias = text(31);
    u.security = int16();
    u.numCallsTotal = int16();
    u.timeLeftToday = int16();
    u.lastMesgArea = int16();
    u.lastFileArea = int16();
    u.numCallsToday = int16();
    u.filesDlToday = int16();
    u.protocol = static_cast<std::int16_t>(below(256));
    u.expertMode = code();
    u.lockedOut = code();
    u.deleted = code();
    u.editor = code();
    u.chatStatus = code();
    u.checkMsgs = code();
    drawScreenFlags(u, [&] { return flag(); });
    u.filesUlTotal = int32();
    u.filesDlTotal = int32();
    u.kUlTotal = int32();
    u.kDlTotal = int32();
    u.messagesPosted = int32();
    // From 2147483584 on a byte count is held as 2^31, which the sheet
    // cannot show.
    u.bytesDlToday = int32();
    while (u.bytesDlToday >= 2147483584) u.bytesDlToday = int32();
    u.archiver = static_cast<std::int16_t>(below(5));
    static constexpr std::uint8_t pads[] = {' ', 0, 0xFF, '\t'};
    u.pad = pads[below(4)];
    return u;
  }

 private:
  // A byte of a text: mostly letters and digits, now and then a blank, a
  // control byte or a byte above 0x7F.
  char byte() {
    switch (below(16)) {
      case 0: return ' ';
      case 1: return static_cast<char>(below(32));
      case 2: return static_cast<char>(0x7F + below(0x81));
      default: return static_cast<char>('!' + below(94));
    }
  }
  // A text of 0 to `width` bytes, sometimes ending in bytes that trimming
  // cuts; `start`, if any, leads it.
  std::string text(std::size_t width, const std::string& start = {}) {
    std::string t = start.substr(0, width);
    const std::size_t length = t.size() + below(static_cast<std::uint32_t>(width - t.size() + 1));
    while (t.size() < length) t.push_back(byte());
    return t;
  }
  // A date as the board writes it, or one no calendar has, or none.
  std::string dateText() {
    switch (below(4)) {
      case 0: return twoDigits(1 + below(12)) + "-" + twoDigits(1 + below(28)) + "-" + twoDigits(below(100));
      case 1: return twoDigits(below(100)) + "-" + twoDigits(below(100)) + "-" + twoDigits(below(100));
      case 2: return std::string();
      default: return text(9);
    }
  }
  std::int16_t int16() {
    static constexpr std::int16_t edges[] = {-32768, -10000, -9999, -1, 0, 1, 9999, 10000, 32767};
    if (below(4) == 0) return edges[below(std::size(edges))];
    return static_cast<std::int16_t>(below(65536) - 32768);
  }
  std::int32_t int32() {
    static constexpr std::int32_t edges[] = {-2147483647 - 1, -999999999, -1,         0,         1,
                                             16777217,        999999999,  2147483583, 2147483647};
    if (below(4) == 0) return edges[below(std::size(edges))];
    return static_cast<std::int32_t>(raw());
  }
  std::int16_t code() {
    static constexpr std::int16_t codes[] = {0, 1, 2, 3, -1, -32768, 32767};
    return codes[below(std::size(codes))];
  }
  std::int16_t flag() {
    static constexpr std::int16_t flags[] = {0, 1, 2, 32766};
    return flags[below(std::size(flags))];
  }
};

// A whole decimal number, or nothing.
bool readNumber(std::string_view text, std::uint32_t& value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

int usage() {
  std::fputs(
      "usage: kestrane-board demo DIR\n       kestrane-board generate DIR N [DRAW]\n       kestrane-board varied DIR N\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  try {
    if (args.size() == 2 && args[0] == "demo") {
      std::vector<UserFields> users = demoUsers();
      writeBoard(fs::path(args[1]), layout, static_cast<std::uint32_t>(users.size()),
                 [&](std::uint32_t n) { return users[n - 1]; });
      return 0;
    }
    if ((args.size() == 3 || args.size() == 4) && args[0] == "generate") {
      std::uint32_t count = 0, draw = 19961220u;
      if (!readNumber(args[2], count) || (args.size() == 4 && !readNumber(args[3], draw))) return usage();
      UserGenerator generator(draw);
      writeBoard(fs::path(args[1]), layout, count, [&](std::uint32_t n) { return generator.next(n); });
      return 0;
    }
    if (args.size() == 3 && args[0] == "varied") {
      std::uint32_t count = 0;
      if (!readNumber(args[2], count)) return usage();
      VariedUserGenerator varied;
      writeBoard(fs::path(args[1]), layout, count, [&](std::uint32_t n) { return varied.next(n); });
      return 0;
    }
    return usage();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kestrane-board: %s\n", e.what());
    return 1;
  }
}
