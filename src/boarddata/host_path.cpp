#include "boarddata/host_path.h"

#include <optional>
#include <vector>

#include "base/ascii.h"

namespace kestrane {

namespace {

std::string joinHostPath(const std::string& directory, const std::string& name) {
  return directory == "/" ? "/" + name : directory + "/" + name;
}

// The host name of a written component in a host directory: the name as
// written, else that name ignoring letter case, else the first entry whose
// short form is the component's.
std::optional<std::string> lookUp(host::FileSystem& files, const std::string& directory,
                                  const PathComponent& component) {
  if (files.entryKind(joinHostPath(directory, component.written)) != host::EntryKind::missing) {
    return component.written;
  }
  std::vector<std::string> names;
  if (files.listDirectory(directory, names) != host::FileFault::none) return std::nullopt;
  const std::string* byShortForm = nullptr;
  for (const std::string& name : names) {
    if (ascii::equalIgnoringCase(name, component.written)) return name;
    if (byShortForm == nullptr && shortFormOfHostName(name) == component.shortName) byShortForm = &name;
  }
  if (byShortForm != nullptr) return *byShortForm;
  return std::nullopt;
}

}  // namespace

HostPath findHostPath(host::FileSystem& files, const FullForm& form) {
  HostPath result;
  if (form.drive != 'C') {
    result.fault = host::FileFault::noPath;
    return result;
  }
  std::string directory = "/";
  const auto& components = form.components;
  for (std::size_t k = 0; k < components.size(); ++k) {
    const PathComponent& component = components[k];
    bool last = k + 1 == components.size();
    std::optional<std::string> name =
        component.fromWorkingDirectory ? std::optional<std::string>(component.written)
                                       : lookUp(files, directory, component);
    if (!name) {
      result.path = joinHostPath(directory, component.shortName);
      result.fault = last ? host::FileFault::noFile : host::FileFault::noPath;
      return result;
    }
    std::string next = joinHostPath(directory, *name);
    if (!last && files.entryKind(next) != host::EntryKind::directory) {
      result.path = std::move(next);
      result.fault = host::FileFault::noPath;
      return result;
    }
    directory = std::move(next);
  }
  result.path = std::move(directory);
  return result;
}

}  // namespace kestrane
