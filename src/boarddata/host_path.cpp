#include "boarddata/host_path.h"

#include <optional>
#include <vector>

#include "base/ascii.h"

namespace kestrane::boarddata {

namespace {

std::string joinHostPath(const std::string& directory, const std::string& name) {
  return directory.ends_with('/') ? directory + name : directory + "/" + name;
}

// The host name of a written component in a host directory: the name as
// written, else that name ignoring letter case, else (for a directory only)
// the first entry whose short form is the component's. A file is never found
// by its short form: "KESTRANE.TXT~" or "users.dat2" must not stand in for
// the program's own files. `fault` tells a look-up that was refused.
std::optional<std::string> lookUp(host::FileSystem& files, const std::string& directory,
                                  const PathComponent& component, bool isFile, host::FileFault& fault) {
  host::EntryKind kind = host::EntryKind::missing;
  const host::FileFault looked = files.lookUp(joinHostPath(directory, component.written), kind);
  switch (kind) {
    case host::EntryKind::missing: break;
    case host::EntryKind::refused:
      fault = looked;
      return std::nullopt;
    default: return component.written;
  }
  std::vector<std::string> names;
  if (const host::FileFault listed = files.listDirectory(directory, names); listed != host::FileFault::none) {
    // A directory that cannot be listed still takes a new file by its name.
    if (listed != host::FileFault::noPath && !isFile) fault = listed;
    return std::nullopt;
  }
  const std::string* byShortForm = nullptr;
  for (const std::string& name : names) {
    if (base::ascii::equalIgnoringCase(name, component.written)) return name;
    if (!isFile && byShortForm == nullptr && shortFormOfHostName(name) == component.shortName) byShortForm = &name;
  }
  if (byShortForm != nullptr) return *byShortForm;
  return std::nullopt;
}

}  // namespace

HostPath findHostPath(host::FileSystem& files, const FullForm& form) {
  HostPath result;
  std::optional<std::string> root = files.driveRoot(form.drive);
  if (!root) {
    result.fault = host::FileFault::noPath;
    return result;
  }
  std::string directory = std::move(*root);
  const auto& components = form.components;
  for (std::size_t k = 0; k < components.size(); ++k) {
    const PathComponent& component = components[k];
    bool last = k + 1 == components.size();
    host::FileFault refused = host::FileFault::none;
    std::optional<std::string> name =
        component.fromWorkingDirectory ? std::optional<std::string>(component.written)
                                       : lookUp(files, directory, component, last, refused);
    if (!name) {
      result.path = joinHostPath(directory, component.shortName);
      if (refused != host::FileFault::none) {
        result.fault = refused;
      } else {
        result.fault = last ? host::FileFault::noFile : host::FileFault::noPath;
      }
      return result;
    }
    std::string next = joinHostPath(directory, *name);
    if (!last) {
      host::EntryKind kind = host::EntryKind::missing;
      const host::FileFault looked = files.lookUp(next, kind);
      if (kind != host::EntryKind::directory) {
        result.path = std::move(next);
        result.fault = kind == host::EntryKind::refused ? looked : host::FileFault::noPath;
        return result;
      }
    }
    directory = std::move(next);
  }
  result.path = std::move(directory);
  return result;
}

}  // namespace kestrane::boarddata
