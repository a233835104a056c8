/*
 * Builds the data directory that the end-to-end tests run the program on, and supplies pieces of
 * the text they expect from it. writeBoard takes its sizes and records from a Board; the other
 * helpers make a user, convert box drawings to single bytes and format today's date.
 */
#include "e2e/board.h"

#include <ctime>
#include <map>
#include <stdexcept>

#include "e2e/harness.h"

namespace kestrane::e2e {

void writeBoard(const std::string& directory, const Board& board) {
  makeDirectories(directory + "/BOARD/MWORK");
  // The name must match the directory made above, as the program finds its data through it.
  writeFile(directory + "/KESTRANE.CFG", "BOARD\r\n");
  const std::string mwork = directory + "/BOARD/MWORK/";
  // The area and conference files hold only filler; what counts is their size, 1280 bytes per area
  // and 256 per conference.
  writeFile(mwork + "FAREA.DAT", std::string(static_cast<std::size_t>(board.fileAreas) * 1280, 'A'));
  writeFile(mwork + "MCONF.DAT", std::string(static_cast<std::size_t>(board.conferences) * 256, 'C'));
  std::string users;
  for (const auto& user : board.users) {
    auto record = encodeUserRecord(user);
    users.append(reinterpret_cast<const char*>(record.data()), record.size());
  }
  writeFile(mwork + "USERS.DAT", users);
  // One supplement record grows with the board: 3 conferences and 4 file areas give 3 * 10 + 4 * 2
  // = 38 bytes.
  const std::size_t supplementLength =
      static_cast<std::size_t>(board.conferences) * 10 + static_cast<std::size_t>(board.fileAreas) * 2;
  // A negative count means one record per user; any other value, 0 included, is taken as given, so
  // the two files can differ in length.
  const std::size_t records =
      board.supplementRecords < 0 ? board.users.size() : static_cast<std::size_t>(board.supplementRecords);
  writeFile(mwork + "USERS.SUP", std::string(records * supplementLength, 'S'));
}

UserFields plainUser(const std::string& name) {
  UserFields user;
  user.name = name;
  user.pword = "SECRET-" + name;
  user.city = "OSLO";
  user.protocol = 'Z';
  return user;
}

std::string cp437(const std::string& utf8) {
  static const std::map<std::string, char> box = {
      {"┌", '\xDA'}, {"─", '\xC4'}, {"┬", '\xC2'}, {"┐", '\xBF'}, {"│", '\xB3'},
      {"├", '\xC3'}, {"┤", '\xB4'}, {"└", '\xC0'}, {"┴", '\xC1'}, {"┘", '\xD9'},
  };
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    if (static_cast<unsigned char>(utf8[i]) < 0x80) {
      out.push_back(utf8[i++]);
      continue;
    }
    // Each box glyph is three bytes long in UTF-8, so three bytes are looked up and skipped
    // together. Anything else outside ASCII throws rather than slipping into an expected text.
    auto glyph = box.find(utf8.substr(i, 3));
    if (glyph == box.end()) throw std::runtime_error("not a box glyph in " + utf8);
    out.push_back(glyph->second);
    i += 3;
  }
  return out;
}

std::string todayOnSheet() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  // tm_mon counts from 0 and tm_year from 1900, hence the two additions.
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", local.tm_mon + 1, local.tm_mday, local.tm_year + 1900);
  return text;
}

}  // namespace kestrane::e2e
