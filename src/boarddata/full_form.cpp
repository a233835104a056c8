#include "boarddata/full_form.h"

#include <algorithm>
#include <cstddef>

#include "base/ascii.h"
#include "base/failure.h"

namespace kestrane::boarddata {

namespace {

// Where the host has no drives, C: is the current drive and the only one;
// its current directory is the host's working directory.
constexpr char onlyDrive = 'C';
constexpr std::size_t longestFullForm = 128;

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// Bytes a component may not hold.
bool isForbidden(char c) {
  auto u = static_cast<unsigned char>(c);
  if (u < 0x20) return true;
  switch (c) {
    case '"': case '+': case ',': case ':': case ';': case '<': case '=': case '>': case '[': case ']': case '|':
      return true;
    default:
      return false;
  }
}

bool isWildcard(char c) { return c == '*' || c == '?'; }

// One component of the path with the separators written in front of it.
struct Piece {
  std::string separators;
  PathComponent component;
};

// Brings one written component (not "." or "..") into eight-plus-three form:
// upper case, at most three characters after the dot, a dot inserted before
// the ninth character of a name that has none by then.
std::string shortenComponent(std::string_view written, bool lastComponent) {
  std::string shortName;
  bool dotSeen = false;
  int baseLength = 0;
  int extensionLength = 0;
  for (char c : written) {
    if (isForbidden(c)) base::raiseError(base::error::badFileName);
    if (lastComponent && isWildcard(c)) base::raiseError(base::error::badFileName);
    if (c == '.') {
      if (dotSeen) base::raiseError(base::error::badFileName);
      dotSeen = true;
      shortName += '.';
      continue;
    }
    c = base::ascii::upper(c);
    if (!dotSeen && baseLength == 8) {
      shortName += '.';
      dotSeen = true;
    }
    if (dotSeen) {
      if (extensionLength < 3) {
        shortName += c;
        ++extensionLength;
      }
    } else {
      shortName += c;
      ++baseLength;
    }
  }
  return shortName;
}

}  // namespace

std::string shortFormOfHostName(std::string_view name) {
  std::string cleaned;
  cleaned.reserve(name.size());
  for (char c : name) {
    bool replaced = isForbidden(c) || isWildcard(c) || isSeparator(c);
    cleaned += replaced ? '_' : base::ascii::upper(c);
  }
  std::size_t start = cleaned.find_first_not_of('.');
  cleaned.erase(0, start == std::string::npos ? cleaned.size() : start);

  std::size_t lastDot = cleaned.rfind('.');
  bool hasDot = lastDot != std::string::npos;
  std::string base = hasDot ? cleaned.substr(0, lastDot) : cleaned;
  std::string extension = hasDot ? cleaned.substr(lastDot + 1) : std::string();
  std::erase(base, '.');
  if (base.empty()) base.push_back('_');
  if (!hasDot && base.size() > 8) {
    extension = base.substr(8);
    hasDot = true;
  }
  if (base.size() > 8) base.resize(8);
  if (extension.size() > 3) extension.resize(3);
  if (hasDot) {
    base += '.';
    base += extension;
  }
  return base;
}

FullForm fullForm(std::string_view path, const std::vector<std::string>& workingDirectory) {
  return fullForm(path, std::optional<std::vector<std::string>>(workingDirectory));
}

FullForm fullForm(std::string_view path, const std::optional<std::vector<std::string>>& workingDirectory) {
  return fullForm(path, onlyDrive, [&](char drive) -> DriveDirectory {
    if (drive != onlyDrive) return {false, std::nullopt};
    return {true, workingDirectory};
  });
}

FullForm fullForm(std::string_view path, host::FileSystem& files) {
  return fullForm(path, files.currentDrive(), [&](char drive) -> DriveDirectory {
    if (drive == files.currentDrive()) return {true, files.workingDirectory()};
    if (!files.driveRoot(drive)) return {false, std::nullopt};
    return {true, files.driveDirectory(drive)};
  });
}

FullForm fullForm(std::string_view path, char currentDrive, const std::function<DriveDirectory(char)>& drives) {
  FullForm form;
  std::string_view rest = path;
  if (path.size() >= 2 && path[1] == ':') {
    form.drive = base::ascii::upper(path[0]);
    rest = path.substr(2);
  } else {
    form.drive = currentDrive;
  }

  std::vector<Piece> pieces;
  std::string separators;
  if (rest.empty() || !isSeparator(rest.front())) {
    const DriveDirectory current = drives(form.drive);
    if (!current.exists) base::raiseError(base::error::deviceUnavailable);
    // Without a known working directory a relative path names no directory
    // at all; it never falls back to another one.
    if (!current.components) base::raiseError(base::error::pathNotFound);
    for (const std::string& name : *current.components) {
      pieces.push_back({"\\", {shortFormOfHostName(name), name, true}});
    }
    separators.push_back('\\');  // between the current directory and the rest
  }

  std::size_t i = 0;
  while (i < rest.size()) {
    if (isSeparator(rest[i])) {
      separators += rest[i++];
      continue;
    }
    std::size_t end = i;
    while (end < rest.size() && !isSeparator(rest[end])) ++end;
    std::string_view written = rest.substr(i, end - i);
    i = end;
    if (written.front() == '.') {
      // "." stands for its directory, ".." for the one above; any other
      // component that begins with a dot is no name.
      if (written == "..") {
        if (pieces.empty()) base::raiseError(base::error::badFileName);
        pieces.pop_back();
      } else if (written != ".") {
        base::raiseError(base::error::badFileName);
      }
      separators.clear();
      continue;
    }
    bool lastComponent = end == rest.size();
    pieces.push_back({std::move(separators), {shortenComponent(written, lastComponent), std::string(written), false}});
    separators.clear();
  }

  form.text.reserve(longestFullForm + 1);
  form.text += form.drive;
  form.text += ':';
  for (Piece& piece : pieces) {
    form.text += piece.separators;
    form.text += piece.component.shortName;
    form.components.push_back(std::move(piece.component));
  }
  form.text += separators;
  if (form.text.size() == 2) form.text += '\\';  // the root itself
  if (form.text.size() > longestFullForm) base::raiseError(base::error::badFileName);
  return form;
}

}  // namespace kestrane::boarddata
