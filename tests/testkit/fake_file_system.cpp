/*
 * Resolves each path to a list of names and walks it through a tree of shared nodes; a handle
 * keeps its node together with the path it was opened by. Identity and contents therefore follow
 * the node, while injected faults, capacities and reported sizes follow the normalized path.
 * Operations that take faults pass through injected(), which counts the call before deciding
 * whether it fails. Both write calls end in store(), where a handle's write position advances.
 */
#include "testkit/fake_file_system.h"

#include <algorithm>
#include <cstring>

namespace kestrane::testkit {

using host::Access;
using host::EntryKind;
using host::FileFault;

namespace {

const char* accessName(Access access) {
  switch (access) {
    case Access::readWrite: return "readWrite";
    case Access::writeOnly: return "writeOnly";
    case Access::readOnly: return "readOnly";
  }
  return "?";
}

// Each access mode counts as an operation of its own, so a rule can refuse writing to a path and
// still let it be opened for reading.
FakeFileSystem::Op openOp(Access access) {
  switch (access) {
    case Access::readWrite: return FakeFileSystem::Op::openReadWrite;
    case Access::writeOnly: return FakeFileSystem::Op::openWriteOnly;
    case Access::readOnly: return FakeFileSystem::Op::openReadOnly;
  }
  return FakeFileSystem::Op::openReadWrite;
}

}  // namespace

FakeFileSystem::FakeFileSystem() : root_(std::make_shared<Node>()) { root_->directory = true; }

// Resolves by text alone, without looking at the tree: "/a//b/../c" gives {a, c}, whether or not b
// exists. A relative path starts from the names of the working directory, even after
// loseWorkingDirectory().
std::vector<std::string> FakeFileSystem::components(const std::string& path) const {
  std::vector<std::string> parts;
  if (path.empty() || path.front() != '/') parts = workingDirectory_;
  std::size_t i = 0;
  // The bound includes path.size(), where substr still gives an empty part; the empty path thus
  // takes one harmless turn.
  while (i <= path.size()) {
    std::size_t end = path.find('/', i);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(i, end - i);
    if (part == "..") {
      // At the root there is nothing to drop, so "/../a" is "/a".
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(std::move(part));
    }
    i = end + 1;
  }
  return parts;
}

// The key under which faults, counts and handles know a path. It is never empty, the root being
// "/", which leaves the empty key free to stand for all paths.
std::string FakeFileSystem::normal(const std::string& path) const {
  std::string result;
  for (const std::string& part : components(path)) result += "/" + part;
  return result.empty() ? "/" : result;
}

FakeFileSystem::Found FakeFileSystem::find(const std::string& path) const {
  std::vector<std::string> parts = components(path);
  std::shared_ptr<Node> node = root_;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    bool last = k + 1 == parts.size();
    // A file in the middle of a path answers noPath even for the last name: with a file /a/f,
    // looking for /a/f/x ends here.
    if (!node->directory) return {nullptr, FileFault::noPath};
    auto it = node->children.find(parts[k]);
    // With only /a present, /a/x answers noFile, but /a/x/y answers noPath because a parent is
    // missing.
    if (it == node->children.end()) return {nullptr, last ? FileFault::noFile : FileFault::noPath};
    node = it->second;
  }
  return {node, FileFault::none};
}

std::shared_ptr<FakeFileSystem::Node> FakeFileSystem::makeDirectories(const std::vector<std::string>& parts) {
  std::shared_ptr<Node> node = root_;
  for (const std::string& part : parts) {
    // A reference to the map's slot, so that assigning to it below puts the new node into the
    // tree.
    std::shared_ptr<Node>& child = node->children[part];
    if (!child) {
      child = std::make_shared<Node>();
      child->directory = true;
    }
    // An existing file on the way is turned into a directory rather than refused.
    child->directory = true;
    node = child;
  }
  return node;
}

void FakeFileSystem::addDirectory(const std::string& path) { makeDirectories(components(path)); }

void FakeFileSystem::addFile(const std::string& path, std::string bytes) {
  std::vector<std::string> parts = components(path);
  if (parts.empty()) return;
  std::string name = parts.back();
  parts.pop_back();
  std::shared_ptr<Node>& file = makeDirectories(parts)->children[name];
  // An existing file keeps its node, so its other names, its open handles and its device mark
  // stay, and all of them see the new bytes. Only a directory gives way to a fresh node.
  if (!file || file->directory) file = std::make_shared<Node>();
  file->bytes = std::move(bytes);
}

void FakeFileSystem::setWorkingDirectory(const std::string& path) {
  // Taken before workingDirectory_ changes, since a relative path counts from the old one.
  std::vector<std::string> parts = components(path);
  makeDirectories(parts);
  workingDirectory_ = std::move(parts);
  workingDirectoryKnown_ = true;
}

void FakeFileSystem::remove(const std::string& path) {
  std::vector<std::string> parts = components(path);
  if (parts.empty()) return;
  std::string name = parts.back();
  parts.pop_back();
  std::string parent;
  for (const std::string& part : parts) parent += "/" + part;
  Found found = find(parent.empty() ? "/" : parent);
  // Drops the name only. The node lives on while a handle or another name holds it, so an open
  // handle can still read and write.
  if (found.node && found.node->directory) found.node->children.erase(name);
}

void FakeFileSystem::link(const std::string& path, const std::string& existing) {
  Found found = find(existing);
  if (!found.node || found.node->directory) return;
  std::vector<std::string> parts = components(path);
  if (parts.empty()) return;
  std::string name = parts.back();
  parts.pop_back();
  // Both names share one node, so a write through one shows through the other. Faults and
  // capacities set for one name do not apply to handles opened by the other.
  makeDirectories(parts)->children[name] = found.node;
}

void FakeFileSystem::markDevice(const std::string& path) {
  Found found = find(path);
  if (found.node && !found.node->directory) found.node->device = true;
}

bool FakeFileSystem::hasFile(const std::string& path) const {
  Found found = find(path);
  return found.node && !found.node->directory;
}

bool FakeFileSystem::hasDirectory(const std::string& path) const {
  Found found = find(path);
  return found.node && found.node->directory;
}

std::optional<std::string> FakeFileSystem::contents(const std::string& path) const {
  Found found = find(path);
  if (!found.node || found.node->directory) return std::nullopt;
  return found.node->bytes;
}

void FakeFileSystem::failOn(const std::string& path, Op op, FileFault fault, int after) {
  // A second rule for the same path and operation replaces the first.
  rules_[{path.empty() ? std::string() : normal(path), op}] = Rule{fault, after};
}

void FakeFileSystem::failOpen(const std::string& path, FileFault fault) {
  failOn(path, Op::openReadWrite, fault);
  failOn(path, Op::openWriteOnly, fault);
  failOn(path, Op::openReadOnly, fault);
}

void FakeFileSystem::setCapacity(const std::string& path, std::size_t bytes) { capacities_[normal(path)] = bytes; }

void FakeFileSystem::reportSize(const std::string& path, std::uint64_t bytes) { reportedSizes_[normal(path)] = bytes; }

void FakeFileSystem::failReadsReaching(const std::string& path, std::uint64_t position, FileFault fault) {
  badSpots_[normal(path)] = {position, fault};
}

void FakeFileSystem::failWritesReaching(const std::string& path, std::uint64_t position, FileFault fault,
                                        bool storeBefore, int times) {
  badWriteSpots_[normal(path)] = {position, fault, storeBefore, times};
}

// Call counts and the log stay, so a rule set afterwards still measures its `after` against the
// calls made before.
void FakeFileSystem::clearFaults() {
  rules_.clear();
  badSpots_.clear();
  badWriteSpots_.clear();
  capacities_.clear();
  reportedSizes_.clear();
}

int FakeFileSystem::calls(Op op, const std::string& path) const {
  auto it = calls_.find({path.empty() ? std::string() : normal(path), op});
  return it == calls_.end() ? 0 : it->second;
}

int FakeFileSystem::opens(const std::string& path) const {
  return calls(Op::openReadWrite, path) + calls(Op::openWriteOnly, path) + calls(Op::openReadOnly, path);
}

// Counts the call under its path and under the empty key, then compares the counts from before
// this call: with `after` 2, calls 0 and 1 pass and the third fails. The counts run from the
// fake's construction, not from the moment the rule was set.
FileFault FakeFileSystem::injected(Op op, const std::string& normalPath) {
  int onPath = calls_[{normalPath, op}]++;
  int onAny = calls_[{std::string(), op}]++;
  auto rule = rules_.find({normalPath, op});
  if (rule != rules_.end() && onPath >= rule->second.after) return rule->second.fault;
  // Reached also when the path has a rule that is not yet due, so a rule for every path can strike
  // first.
  rule = rules_.find({std::string(), op});
  if (rule != rules_.end() && onAny >= rule->second.after) return rule->second.fault;
  return FileFault::none;
}

FakeFileSystem::OpenFile* FakeFileSystem::handleFile(host::FileHandle handle) {
  auto it = handles_.find(handle);
  return it == handles_.end() ? nullptr : &it->second;
}

std::optional<std::vector<std::string>> FakeFileSystem::workingDirectory() {
  if (!workingDirectoryKnown_) return std::nullopt;
  return workingDirectory_;
}

FileFault FakeFileSystem::lookUp(const std::string& path, EntryKind& kind) {
  // An injected fault wins over the tree, even for a path that exists.
  if (FileFault fault = injected(Op::lookUp, normal(path)); fault != FileFault::none) {
    kind = fault == FileFault::noFile || fault == FileFault::noPath ? EntryKind::missing : EntryKind::refused;
    return fault;
  }
  Found found = find(path);
  if (!found.node) {
    kind = EntryKind::missing;
    return found.fault;
  }
  kind = found.node->directory ? EntryKind::directory : EntryKind::file;
  return FileFault::none;
}

FileFault FakeFileSystem::listDirectory(const std::string& path, std::vector<std::string>& names) {
  names.clear();
  if (FileFault fault = injected(Op::list, normal(path)); fault != FileFault::none) return fault;
  Found found = find(path);
  if (!found.node || !found.node->directory) return FileFault::noPath;
  for (const auto& entry : found.node->children) names.push_back(entry.first);
  return FileFault::none;
}

FileFault FakeFileSystem::open(const std::string& path, Access access, host::FileHandle& handle) {
  std::string key = normal(path);
  // Logged before any fault is considered, so refused attempts show in the log too.
  log.push_back(std::string("open ") + accessName(access) + " " + key);
  if (FileFault fault = injected(openOp(access), key); fault != FileFault::none) return fault;
  Found found = find(path);
  if (!found.node) return found.fault;
  if (found.node->directory) return FileFault::isDirectory;
  // Numbers are not used again, so a closed handle stays unknown. On the failures above, the
  // caller's handle is left untouched.
  handle = nextHandle_++;
  // Writing starts at byte 0 and opening does not empty the file: old bytes remain until
  // overwritten or truncated.
  handles_[handle] = OpenFile{key, access, found.node, 0};
  return FileFault::none;
}

FileFault FakeFileSystem::create(const std::string& path) {
  std::string key = normal(path);
  log.push_back("create " + key);
  if (FileFault fault = injected(Op::create, key); fault != FileFault::none) return fault;
  std::vector<std::string> parts = components(path);
  if (parts.empty()) return FileFault::other;
  std::string name = parts.back();
  parts.pop_back();
  // Walks the parents by itself, since a missing last name, which find() reports as a fault, is
  // what creating needs.
  std::shared_ptr<Node> directory = root_;
  for (const std::string& part : parts) {
    auto it = directory->children.find(part);
    if (it == directory->children.end() || !it->second->directory) return FileFault::noPath;
    directory = it->second;
  }
  if (directory->children.count(name) != 0) return FileFault::other;
  directory->children[name] = std::make_shared<Node>();
  return FileFault::none;
}

FileFault FakeFileSystem::openOutput(const std::string& path, bool create, host::FileHandle& handle, bool& regular) {
  // Set first because open() leaves the handle alone when it fails.
  handle = -1;
  regular = false;
  if (create) {
    // Qualified because the parameter `create` hides the method. If the open below fails, the
    // created file stays in the tree.
    if (FileFault fault = FakeFileSystem::create(path); fault != FileFault::none) return fault;
  }
  if (FileFault fault = open(path, Access::writeOnly, handle); fault != FileFault::none) return fault;
  regular = !handles_[handle].node->device;
  return FileFault::none;
}

bool FakeFileSystem::sameFile(host::FileHandle a, host::FileHandle b) {
  OpenFile* first = handleFile(a);
  OpenFile* second = handleFile(b);
  // Compares nodes, not paths, so handles opened through two linked names count as the same file;
  // an unknown handle matches nothing, not even itself.
  return first != nullptr && second != nullptr && first->node == second->node;
}

bool FakeFileSystem::isOrdinaryFile(host::FileHandle handle) {
  OpenFile* file = handleFile(handle);
  return file != nullptr && !file->node->device;
}

FileFault FakeFileSystem::size(host::FileHandle handle, std::uint64_t& bytes) {
  OpenFile* file = handleFile(handle);
  // An unknown handle has no path to count under, so the call is left out of calls(); reading,
  // writing and truncating do likewise.
  if (file == nullptr) return FileFault::other;
  if (FileFault fault = injected(Op::size, file->path); fault != FileFault::none) return fault;
  auto reported = reportedSizes_.find(file->path);
  bytes = reported != reportedSizes_.end() ? reported->second : file->node->bytes.size();
  return FileFault::none;
}

FileFault FakeFileSystem::readAt(host::FileHandle handle, std::uint64_t position, std::span<std::uint8_t> buffer,
                                 std::size_t& got) {
  got = 0;
  OpenFile* file = handleFile(handle);
  if (file == nullptr) return FileFault::other;
  if (FileFault fault = injected(Op::read, file->path); fault != FileFault::none) return fault;
  if (file->access == Access::writeOnly) return FileFault::denied;
  // Judged by the buffer's size, not by the bytes the file has. With a spot at 100, reading 10
  // bytes at 90 passes and reading 11 fails. Testing position first keeps the unsigned subtraction
  // from wrapping.
  if (auto spot = badSpots_.find(file->path);
      spot != badSpots_.end() && position <= spot->second.first && spot->second.first - position < buffer.size()) {
    return spot->second.second;
  }
  const std::string& bytes = file->node->bytes;
  // At or past the end is no fault: the caller sees `got` as 0.
  if (position >= bytes.size()) return FileFault::none;
  got = std::min<std::size_t>(buffer.size(), bytes.size() - static_cast<std::size_t>(position));
  if (got > 0) std::memcpy(buffer.data(), bytes.data() + position, got);
  return FileFault::none;
}

FileFault FakeFileSystem::write(host::FileHandle handle, std::span<const std::uint8_t> bytes, std::size_t& written) {
  return store(handle, bytes, written, false);
}

FileFault FakeFileSystem::writeStream(host::FileHandle handle, std::span<const std::uint8_t> bytes,
                                      std::size_t& written) {
  return store(handle, bytes, written, true);
}

// Cuts `fits` down by the bad spot, then by the capacity, and stores that many bytes at the
// handle's own position. A fault can thus come with a nonzero `written`.
FileFault FakeFileSystem::store(host::FileHandle handle, std::span<const std::uint8_t> bytes, std::size_t& written,
                                bool stream) {
  written = 0;
  OpenFile* file = handleFile(handle);
  if (file == nullptr || file->node->device != stream) return FileFault::other;
  if (FileFault fault = injected(Op::write, file->path); fault != FileFault::none) return fault;
  if (file->access == Access::readOnly) return FileFault::denied;
  std::size_t fits = bytes.size();
  FileFault answer = FileFault::none;
  // A write ending exactly at the spot passes. With the spot at 10 and the position at 8, five
  // bytes strike; storeBefore keeps two of them, and the next write starts at 10 and stores none.
  if (auto spot = badWriteSpots_.find(file->path);
      spot != badWriteSpots_.end() && spot->second.times != 0 && file->writePosition + fits > spot->second.position) {
    // A negative `times` is never counted down, so it does not run out.
    if (spot->second.times > 0) --spot->second.times;
    const std::uint64_t position = spot->second.position;
    fits = spot->second.storeBefore && position > file->writePosition
               ? static_cast<std::size_t>(position - file->writePosition)
               : 0;
    answer = spot->second.fault;
  }
  if (auto capacity = capacities_.find(file->path); capacity != capacities_.end()) {
    std::size_t room = capacity->second > file->writePosition ? capacity->second - file->writePosition : 0;
    // Only a tighter limit changes the answer: if the spot already cut the write to what the
    // capacity allows, the spot's fault stands.
    if (room < fits) {
      fits = room;
      answer = FileFault::full;
    }
  }
  std::string& contents = file->node->bytes;
  // Grows but never shrinks. If the file was shortened behind this handle, the gap up to its
  // position fills with zero bytes.
  if (contents.size() < file->writePosition + fits) contents.resize(file->writePosition + fits);
  if (fits > 0) std::memcpy(contents.data() + file->writePosition, bytes.data(), fits);
  file->writePosition += fits;
  written = fits;
  return answer;
}

FileFault FakeFileSystem::truncate(host::FileHandle handle) {
  OpenFile* file = handleFile(handle);
  if (file == nullptr) return FileFault::other;
  log.push_back("truncate " + file->path);
  if (FileFault fault = injected(Op::truncate, file->path); fault != FileFault::none) return fault;
  if (file->access == Access::readOnly) return FileFault::denied;
  file->node->bytes.clear();
  // Only this handle goes back to the start; others on the same file keep their positions.
  file->writePosition = 0;
  return FileFault::none;
}

FileFault FakeFileSystem::close(host::FileHandle handle) {
  auto it = handles_.find(handle);
  if (it == handles_.end()) {
    log.push_back("close ?");
    return FileFault::other;
  }
  log.push_back("close " + it->second.path);
  const FileFault fault = injected(Op::close, it->second.path);
  // Erased whatever the fault, and only after the path has been used, since it lives in the entry.
  handles_.erase(it);
  return fault;
}

}  // namespace kestrane::testkit
