#include "e2e/board.h"

#include <ctime>
#include <map>
#include <stdexcept>

#include "boardkit/board_writing.h"

namespace kestrane::e2e {

void writeBoard(const std::string& directory, const Board& board) {
  const boardkit::BoardLayout layout{"BOARD", board.fileAreas, board.conferences, board.supplementRecords};
  boardkit::writeBoard(directory, layout, static_cast<std::uint32_t>(board.users.size()),
                       [&](std::uint32_t n) { return board.users[n - 1]; });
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
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", local.tm_mon + 1, local.tm_mday, local.tm_year + 1900);
  return text;
}

}  // namespace kestrane::e2e
