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

UserFields user(std::string name, std::string alias, std::string city, std::string phone, std::string dob,
                std::string firstCall, std::string lastCall, std::int16_t security, std::int16_t calls) {
  UserFields u;
  u.name = std::move(name);
  u.alias = std::move(alias);
  u.city = std::move(city);
  u.phone = std::move(phone);
  u.dob = std::move(dob);
  u.firstCall = std::move(firstCall);
  u.lastCall = std::move(lastCall);
  u.lastFileCheck = u.lastCall.substr(0, 8);
  u.pword = "SECRET";
  u.security = security;
  u.numCallsTotal = calls;
  u.timeLeftToday = 60;
  u.protocol = 'Z';
  u.checkMsgs = 0;
  return u;
}

std::vector<UserFields> demoUsers() {
  std::vector<UserFields> users;

  UserFields sysop = user("MARTA VELLINGER", "Sysop", "PORTLAND, OR", "503-555-0142", "04-12-61", "01-03-92",
                          "12-20-96 21:14", 255, 4211);
  sysop.pword = "LIGHTHOUSE";
  sysop.timeLeftToday = 999;
  sysop.expertMode = 2;
  sysop.editor = 2;
  sysop.chatStatus = 0;
  sysop.logonScreen = sysop.goodbyeScreen = sysop.bulletins = sysop.newFiles = sysop.newsletter = sysop.netStatus = 1;
  sysop.filesUlTotal = 1840;
  sysop.filesDlTotal = 311;
  sysop.kUlTotal = 512330;
  sysop.kDlTotal = 40210;
  sysop.messagesPosted = 2977;
  sysop.subscriberTill = "12-31-99";
  sysop.lastMesgArea = 1;
  sysop.lastFileArea = 3;
  sysop.archiver = 0;
  users.push_back(sysop);

  UserFields u = user("JOHN SMITH", "Smitty", "SALEM, OR", "503-555-0177", "09-30-70", "03-14-93",
                      "12-19-96 08:02", 20, 127);
  u.protocol = 'X';
  u.expertMode = 1;
  u.editor = 1;
  u.bulletins = 1;
  u.filesDlTotal = 42;
  u.kDlTotal = 3150;
  u.messagesPosted = 18;
  u.bytesDlToday = 204800;
  u.filesDlToday = 2;
  u.archiver = 1;
  u.pad = 0;  // padded with NUL bytes instead of blanks
  users.push_back(u);

  u = user("ANNIE O'HARA", "Lady Luck", "EUGENE, OR", "541-555-0103", "11-02-68", "07-22-92", "12-18-96 23:45",
           30, 845);
  u.protocol = 'Y';
  u.editor = 2;
  u.chatStatus = 1;
  u.newFiles = u.newsletter = 1;
  u.filesUlTotal = 96;
  u.filesDlTotal = 402;
  u.kUlTotal = 18800;
  u.kDlTotal = 77125;
  u.messagesPosted = 604;
  u.archiver = 2;
  u.lastMesgArea = 3;
  u.lastFileArea = 5;
  users.push_back(u);

  u = user("BJORN LINDQVIST", "Viking", "TACOMA, WA", "253-555-0190", "02-28-75", "10-01-95", "12-20-96 17:30", 10,
           12);
  u.protocol = 'K';
  u.numCallsToday = 3;
  u.timeLeftToday = 12;
  u.checkMsgs = 1;
  u.netStatus = 1;
  u.archiver = 3;
  u.bytesDlToday = 1023;
  users.push_back(u);

  u = user("CAROL DIETRICH", "", "BOISE, ID", "208-555-0111", "06-06-66", "05-05-94", "11-30-96 12:00", 20, 233);
  u.lockedOut = 1;
  u.logonScreen = 1;
  u.archiver = 4;
  u.filesDlTotal = 7;
  u.kDlTotal = 980;
  u.pad = 0xFF;
  users.push_back(u);

  u = user("DEAN MORROW", "Ghost Rider", "SPOKANE, WA", "509-555-0164", "12-25-79", "08-19-96", "12-01-96 02:13", 5,
           4);
  u.deleted = 1;
  u.protocol = 'X';
  u.expertMode = 0;
  u.editor = 0;
  users.push_back(u);

  u = user("ELENA PETROVA", "Nightingale", "SEATTLE, WA", "206-555-0128", "03-17-72", "02-02-93", "12-20-96 19:55",
           50, 1502);
  u.protocol = 'Z';
  u.expertMode = 1;
  u.editor = 2;
  u.bulletins = u.newFiles = u.newsletter = 1;
  u.filesUlTotal = 250;
  u.filesDlTotal = 1290;
  u.kUlTotal = 61000;
  u.kDlTotal = 298433;
  u.messagesPosted = 1175;
  u.subscriberTill = "06-30-97";
  u.bytesDlToday = 1048576;
  u.filesDlToday = 5;
  users.push_back(u);

  u = user("FRANK ZAPPALA", "Zap", "MEDFORD, OR", "541-555-0185", "07-04-64", "04-04-92", "12-15-96 10:10", 20,
           377);
  u.protocol = 'Y';
  u.chatStatus = 1;
  u.goodbyeScreen = 1;
  u.archiver = 1;
  u.filesDlTotal = 188;
  u.kDlTotal = 25600;
  u.messagesPosted = 61;
  users.push_back(u);

  u = user("GRACE NAKAMURA", "Kitsune", "BELLEVUE, WA", "425-555-0147", "10-10-81", "09-09-96", "12-20-96 16:42", 10,
           29);
  u.protocol = 'Z';
  u.numCallsToday = 1;
  u.newsletter = 1;
  u.messagesPosted = 3;
  users.push_back(u);

  u = user("HAROLD BENTLEY", "Old Timer", "ASTORIA, OR", "503-555-0199", "01-01-40", "01-05-92", "12-19-96 06:30",
           100, 3120);
  u.protocol = 'K';
  u.expertMode = 2;
  u.editor = 1;
  u.checkMsgs = 1;
  u.logonScreen = u.bulletins = 1;
  u.filesUlTotal = 12;
  u.filesDlTotal = 845;
  u.kUlTotal = 1400;
  u.kDlTotal = 150234;
  u.messagesPosted = 2210;
  u.subscriberTill = "01-01-98";
  u.archiver = 3;
  users.push_back(u);

  u = user("IRENE KOWALSKI", "Ladybug", "OLYMPIA, WA", "360-555-0120", "05-21-77", "06-15-95", "12-17-96 20:20", 20,
           88);
  u.protocol = 'X';
  u.editor = 2;
  u.newFiles = 1;
  u.archiver = 2;
  u.filesDlTotal = 20;
  u.kDlTotal = 4100;
  u.messagesPosted = 47;
  users.push_back(u);

  // Every counter as large as its slot shows.
  u = user("MAXIMILIAN HOCHSTETTER-WEISS", "Heavy Hitter", "WALLA WALLA, WA", "509-555-0100", "08-08-58",
           "01-01-92", "12-20-96 23:59", 32767, 32767);
  u.timeLeftToday = 32767;
  u.numCallsToday = 32767;
  u.lastMesgArea = 32767;
  u.lastFileArea = 32767;
  u.filesDlToday = 32767;
  u.filesUlTotal = 2147483520;
  u.filesDlTotal = 2147483520;
  u.kUlTotal = 2147483520;
  u.kDlTotal = 2147483520;
  u.messagesPosted = 2147483520;
  u.bytesDlToday = 2147483520;
  u.protocol = 'Z';
  u.expertMode = 1;
  u.editor = 2;
  u.logonScreen = u.goodbyeScreen = u.bulletins = u.newFiles = u.newsletter = u.netStatus = 1;
  u.archiver = 4;
  u.subscriberTill = "12-31-99";
  users.push_back(u);

  return users;
}

// Generated users: names, places and counters drawn from fixed lists by a
// pseudo-random sequence with a fixed start value, so every run with the same
// draw number writes the same board.
class UserGenerator {
 public:
  explicit UserGenerator(std::uint32_t draw) : random_(draw) {}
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
    u.logonScreen = flag();
    u.goodbyeScreen = flag();
    u.bulletins = flag();
    u.newFiles = flag();
    u.newsletter = flag();
    u.netStatus = flag();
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
  std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(random_() % n); }
  std::int16_t flag() { return static_cast<std::int16_t>(below(2)); }
  template <typename T, std::size_t N>
  T pick(const T (&choices)[N]) {
    return choices[below(N)];
  }
  static std::string twoDigits(std::uint32_t v) {
    char digits[2];
    kestrane::base::writeTwoDigits(digits, static_cast<int>(v));
    return {digits, sizeof digits};
  }
  static std::string fourDigits(std::uint32_t v) { return twoDigits(v / 100) + twoDigits(v % 100); }
  std::string date(std::uint32_t fromYear, std::uint32_t toYear) {
    std::uint32_t year = fromYear + below(toYear - fromYear + 1);
    return twoDigits(1 + below(12)) + "-" + twoDigits(1 + below(28)) + "-" + twoDigits(year % 100);
  }

  std::mt19937 random_;
};

// Users whose records vary as a board's can, each still a sheet that lists:
// every text from empty to the whole width of its field, with blanks,
// control bytes and bytes above 0x7F inside it and after it; numbers over
// their whole ranges, edges included, so that some take the "%" form of a
// number too wide for its slot; dates valid and not; the flags 0, 1, 2 and
// 32766, codes at their edges and past them; every protocol byte; the
// archiver 0 to 4; the K D/L Today byte count anywhere below the values that
// do not fit 32 bits once held.
class VariedUserGenerator {
 public:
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
    u.logonScreen = flag();
    u.goodbyeScreen = flag();
    u.bulletins = flag();
    u.newFiles = flag();
    u.newsletter = flag();
    u.netStatus = flag();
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
  std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(random_() % n); }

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
  static std::string twoDigits(std::uint32_t v) {
    char digits[2];
    kestrane::base::writeTwoDigits(digits, static_cast<int>(v));
    return {digits, sizeof digits};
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
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(random_()));
  }
  std::int16_t code() {
    static constexpr std::int16_t codes[] = {0, 1, 2, 3, -1, -32768, 32767};
    return codes[below(std::size(codes))];
  }
  std::int16_t flag() {
    static constexpr std::int16_t flags[] = {0, 1, 2, 32766};
    return flags[below(std::size(flags))];
  }

  std::mt19937 random_{19970101u};
};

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
      const auto number = [](std::string_view text, std::uint32_t& value) {
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        return ec == std::errc() && end == text.data() + text.size();
      };
      std::uint32_t count = 0, draw = 19961220u;
      if (!number(args[2], count) || (args.size() == 4 && !number(args[3], draw))) return usage();
      UserGenerator generator(draw);
      writeBoard(fs::path(args[1]), layout, count, [&](std::uint32_t n) { return generator.next(n); });
      return 0;
    }
    if (args.size() == 3 && args[0] == "varied") {
      std::uint32_t count = 0;
      auto [end, ec] = std::from_chars(args[2].data(), args[2].data() + args[2].size(), count);
      if (ec != std::errc() || end != args[2].data() + args[2].size()) return usage();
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
