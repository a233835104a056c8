#pragma once
// The full form of a path, in the conventions of the board's own system:
// drive letter, colon, backslash, upper case, eight-plus-three names, with
// every check of a name. Built before every open; then handed to the host.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/file_system.h"

namespace kestrane::boarddata {

struct PathComponent {
  std::string shortName;  // as it stands in the full form ("QUORVOBO.ARD")
  std::string written;    // as the path wrote it ("QuorvoBoard"), or the
                          // host's real name for a working-directory component
  bool fromWorkingDirectory = false;
};

struct FullForm {
  std::string text;  // "C:\HOME\SYSOP\QUORVO\MWORK\FAREA.DAT"
  char drive = 'C';
  std::vector<PathComponent> components;  // after "." and ".." are resolved
};

// The DOS short form of one host name, as the working directory shows in a
// full form: brought to 8.3 form, forbidden characters replaced by "_",
// leading dots dropped and only the last dot kept.
std::string shortFormOfHostName(std::string_view name);

// Brings a path into its full form, with C: as the current (and only) drive
// and the host's working directory as its current directory. Raises error 64
// for a name that breaks the rules and 68 for a drive-relative path on a
// drive that does not exist.
FullForm fullForm(std::string_view path, const std::vector<std::string>& workingDirectory);

// The same with the working directory as the host reports it: nullopt when
// it could not be determined, which fails a path that needs it with error 76.
FullForm fullForm(std::string_view path, const std::optional<std::vector<std::string>>& workingDirectory);

// What a relative path needs of its drive: whether the drive exists, and its
// current directory (nullopt when it could not be determined).
struct DriveDirectory {
  bool exists = false;
  std::optional<std::vector<std::string>> components;
};

// The full form with `currentDrive` for a path without a drive.
FullForm fullForm(std::string_view path, char currentDrive, const std::function<DriveDirectory(char)>& drives);

// The same with the host's drives: its current drive and the current
// directory of each drive. A relative path on a drive that does not exist
// fails with error 68.
FullForm fullForm(std::string_view path, host::FileSystem& files);

}  // namespace kestrane::boarddata
