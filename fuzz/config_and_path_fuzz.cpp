// Fuzzes the first item of KESTRANE.CFG and the full form of a path.
//
// Input: one selector byte, then the data.
//   selector % 3 == 0: the data is the configuration file's bytes; the item
//                      is taken from them.
//   selector % 3 == 1: the data is a working directory and a path; the path
//                      is brought into its full form.
//   selector % 3 == 2: both, as the program does it: the item of the data,
//                      then the full form of item + "\MWORK\FAREA.DAT".
// For a path, the data up to its first NUL byte is the host's working
// directory ("/home/sysop": split at "/", empty names skipped) and the rest
// is the path; without a NUL byte the whole data is the path and the working
// directory is /home/sysop.
//
// Every run must end in a result or in a Failure with one of the codes the
// operation may raise: 62 for the item, 64 or 68 for the full form.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/failure.h"
#include "boarddata/config_file.h"
#include "boarddata/full_form.h"

namespace {

using kestrane::base::Failure;

constexpr std::size_t longestFullForm = 128;

void require(bool condition) {
  if (!condition) std::abort();
}

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// Bytes that no component of a full form may hold.
bool isForbidden(char c) {
  if (static_cast<unsigned char>(c) < 0x20) return true;
  return std::string_view("\"+,:;<=>[]|").find(c) != std::string_view::npos;
}

std::string checkedItem(std::span<const std::uint8_t> bytes) {
  std::string item;
  try {
    item = kestrane::boarddata::configItem(bytes);
  } catch (const Failure& failure) {
    require(failure.code == kestrane::base::error::inputPastEnd);
    throw;
  }
  // NUL bytes are dropped and a Ctrl-Z ends the data: neither is in an item.
  require(item.find('\0') == std::string::npos);
  require(item.find('\x1A') == std::string::npos);
  require(item.size() <= bytes.size());
  // Nothing after the first Ctrl-Z counts.
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == 0x1A) {
      require(kestrane::boarddata::configItem(bytes.subspan(0, i + 1)) == item);
      break;
    }
  }
  return item;
}

// Checks the shape of a full form: drive and colon, then components of
// eight-plus-three names, upper case, within 128 characters.
void checkForm(const kestrane::boarddata::FullForm& form) {
  const std::string& text = form.text;
  require(text.size() >= 3 && text.size() <= longestFullForm);
  require(text[0] == form.drive && text[1] == ':');
  require(isSeparator(text[2]));
  require(!(form.drive >= 'a' && form.drive <= 'z'));

  std::size_t componentIndex = 0;
  bool pastWorkingDirectory = false;
  std::size_t i = 2;
  while (i < text.size()) {
    if (isSeparator(text[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && !isSeparator(text[end])) ++end;
    std::string_view name(text.data() + i, end - i);
    i = end;

    std::size_t baseLength = 0, extensionLength = 0, dots = 0;
    for (char c : name) {
      require(!isForbidden(c));
      require(!(c >= 'a' && c <= 'z'));
      if (c == '.') {
        ++dots;
      } else if (dots == 0) {
        ++baseLength;
      } else {
        ++extensionLength;
      }
    }
    require(name.front() != '.');
    require(dots <= 1 && baseLength <= 8 && extensionLength <= 3);

    require(componentIndex < form.components.size());
    const kestrane::boarddata::PathComponent& component = form.components[componentIndex++];
    require(component.shortName == name);
    // The working directory's components come first.
    if (!component.fromWorkingDirectory) pastWorkingDirectory = true;
    require(!(pastWorkingDirectory && component.fromWorkingDirectory));
  }
  require(componentIndex == form.components.size());
}

bool hasWildcard(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

void checkedFullForm(std::string_view path, const std::vector<std::string>& workingDirectory) {
  kestrane::boarddata::FullForm form;
  try {
    form = kestrane::boarddata::fullForm(path, workingDirectory);
  } catch (const Failure& failure) {
    require(failure.code == kestrane::base::error::badFileName ||
            failure.code == kestrane::base::error::deviceUnavailable);
    return;
  }
  checkForm(form);

  // A full form is its own full form, in any working directory. The one
  // exception: a wildcard in a directory component that ".." turned into the
  // last component, which the second pass then rejects as a last component.
  try {
    const kestrane::boarddata::FullForm again = kestrane::boarddata::fullForm(form.text, std::vector<std::string>{});
    require(again.text == form.text);
  } catch (const Failure& failure) {
    const std::size_t lastSeparator = form.text.find_last_of("\\/");
    require(failure.code == kestrane::base::error::badFileName &&
            hasWildcard(std::string_view(form.text).substr(lastSeparator + 1)));
  }
}

// The working directory and the path, split at the first NUL byte.
void splitPathInput(std::string_view data, std::vector<std::string>& workingDirectory, std::string_view& path) {
  const std::size_t nul = data.find('\0');
  if (nul == std::string_view::npos) {
    workingDirectory = {"home", "sysop"};
    path = data;
    return;
  }
  workingDirectory.clear();
  std::string_view host = data.substr(0, nul);
  while (!host.empty()) {
    const std::size_t slash = host.find('/');
    std::string_view name = host.substr(0, slash);
    if (!name.empty()) workingDirectory.emplace_back(name);
    if (slash == std::string_view::npos) break;
    host.remove_prefix(slash + 1);
  }
  path = data.substr(nul + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t selector = data[0];
  std::span<const std::uint8_t> bytes(data + 1, size - 1);
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());

  switch (selector % 3) {
    case 0:
      try {
        checkedItem(bytes);
      } catch (const Failure&) {
      }
      break;
    case 1: {
      std::vector<std::string> workingDirectory;
      std::string_view path;
      splitPathInput(text, workingDirectory, path);
      checkedFullForm(path, workingDirectory);
      break;
    }
    default: {
      std::vector<std::string> workingDirectory;
      std::string_view configBytes;
      splitPathInput(text, workingDirectory, configBytes);
      std::string dataDirectory;
      try {
        dataDirectory = checkedItem(
            {reinterpret_cast<const std::uint8_t*>(configBytes.data()), configBytes.size()});
      } catch (const Failure&) {
        break;
      }
      dataDirectory += "\\MWORK\\";
      checkedFullForm(dataDirectory + "FAREA.DAT", workingDirectory);
      break;
    }
  }
  return 0;
}
