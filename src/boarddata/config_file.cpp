#include "boarddata/config_file.h"

#include <algorithm>
#include <array>
#include <vector>

#include "base/failure.h"
#include "boarddata/full_form.h"
#include "boarddata/host_path.h"
#include "host/file_fault_codes.h"

namespace kestrane::boarddata {

namespace {

constexpr std::uint8_t blank = 0x20;
constexpr std::uint8_t tab = 0x09;
constexpr std::uint8_t lineFeed = 0x0A;
constexpr std::uint8_t carriageReturn = 0x0D;
constexpr std::uint8_t endOfText = 0x1A;  // Ctrl-Z
constexpr std::uint8_t quote = '"';
constexpr std::uint8_t comma = ',';

// The first pass over the configuration bytes: collects the raw bytes of the
// first item, one byte at a time, and says when the item is complete so that
// nothing behind it needs to be read. The end of data (end of file or Ctrl-Z)
// is the caller's to announce with finish().
class ItemCollector {
 public:
  // Takes the next byte; returns true once the item is complete.
  bool take(std::uint8_t byte) {
    switch (state_) {
      case State::leadingBlanks:
        if (byte == blank) return false;
        if (byte == quote) {
          collected_.push_back(byte);
          state_ = State::quoted;
          return false;
        }
        state_ = State::plain;
        return take(byte);
      case State::quoted:
        if (byte == quote) return complete();
        if (byte != 0) collected_.push_back(byte);
        return false;
      case State::plain:
        if (byte == 0) return false;
        if (byte == lineFeed) {
          afterLineFeed_ = true;
          return false;
        }
        if (byte == carriageReturn) {
          if (!afterLineFeed_) return complete();
          afterLineFeed_ = false;
          return false;
        }
        if (byte == comma) return complete();
        afterLineFeed_ = false;
        collected_.push_back(byte);
        return false;
      case State::done:
        return true;
    }
    return true;
  }

  // The end of data: the item is what has been collected, unless nothing but
  // blanks came before it.
  void finish() {
    if (state_ == State::leadingBlanks) base::raiseError(base::error::inputPastEnd);
    state_ = State::done;
  }

  // The second pass: cuts the item out of the collected bytes.
  std::string item() const {
    std::size_t i = 0;
    while (i < collected_.size() &&
           (collected_[i] == blank || collected_[i] == tab || collected_[i] == lineFeed)) {
      ++i;
    }
    if (i < collected_.size() && collected_[i] == quote) {
      std::size_t start = i + 1;
      std::size_t end = start;
      while (end < collected_.size() && collected_[end] != quote) ++end;
      return std::string(collected_.begin() + static_cast<std::ptrdiff_t>(start),
                         collected_.begin() + static_cast<std::ptrdiff_t>(end));
    }
    std::size_t end = collected_.size();
    while (end > i && collected_[end - 1] == blank) --end;
    return std::string(collected_.begin() + static_cast<std::ptrdiff_t>(i),
                       collected_.begin() + static_cast<std::ptrdiff_t>(end));
  }

 private:
  enum class State { leadingBlanks, quoted, plain, done };

  bool complete() {
    state_ = State::done;
    return true;
  }

  State state_ = State::leadingBlanks;
  bool afterLineFeed_ = false;
  std::vector<std::uint8_t> collected_;
};

// Feeds bytes to the collector up to the end of data; returns true when the
// end of data was reached (a Ctrl-Z byte) or the item is complete.
bool feed(ItemCollector& collector, std::span<const std::uint8_t> bytes) {
  for (std::uint8_t byte : bytes) {
    if (byte == endOfText) {
      collector.finish();
      return true;
    }
    if (collector.take(byte)) return true;
  }
  return false;
}

using host::FileOperation;

[[noreturn]] void raiseConfigError(FileOperation operation, host::FileFault fault) {
  host::raiseFileError(host::FileRole::configFile, operation, fault);
}

// Closes a file handle when the step that opened it ends, also by a failure.
// KESTRANE.CFG is only read, so its close has nothing to lose: what the file
// system answers is not looked at.
class HandleGuard {
 public:
  HandleGuard(host::FileSystem& files, host::FileHandle handle) : files_(files), handle_(handle) {}
  HandleGuard(const HandleGuard&) = delete;
  HandleGuard& operator=(const HandleGuard&) = delete;
  ~HandleGuard() { (void)files_.close(handle_); }

 private:
  host::FileSystem& files_;
  host::FileHandle handle_;
};

constexpr std::string_view configName = "KESTRANE.CFG";
constexpr std::string_view workSubdirectory = "\\MWORK\\";
constexpr std::size_t configChunk = 4096;
// However large KESTRANE.CFG is, or if it never ends (a device, a FIFO), its
// first item must end within this many bytes: a directory name is never that
// long, and the program neither reads nor holds more of it.
constexpr std::uint64_t configLimit = 65536;

}  // namespace

std::string configItem(std::span<const std::uint8_t> bytes) {
  ItemCollector collector;
  if (!feed(collector, bytes)) collector.finish();
  return collector.item();
}

std::string readDataDirectory(host::FileSystem& files) {
  // Without a working directory there is no KESTRANE.CFG to be found.
  if (!files.workingDirectory()) base::raiseError(base::error::fileNotFound);
  FullForm form = fullForm(configName, files);
  HostPath found = findHostPath(files, form);
  if (found.fault != host::FileFault::none) raiseConfigError(FileOperation::lookUp, found.fault);
  // A directory of that name would open for reading on some hosts; it is no file.
  if (files.entryKind(found.path) == host::EntryKind::directory) {
    raiseConfigError(FileOperation::open, host::FileFault::isDirectory);
  }
  host::FileHandle handle = -1;
  host::FileFault fault = files.open(found.path, host::Access::readOnly, handle);
  if (fault != host::FileFault::none) raiseConfigError(FileOperation::open, fault);

  std::string item;
  {
    HandleGuard guard(files, handle);
    ItemCollector collector;
    std::array<std::uint8_t, configChunk> chunk;
    std::uint64_t position = 0;
    for (;;) {
      std::size_t got = 0;
      // One byte past the limit tells a file that ends there from one that goes on.
      const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), configLimit + 1 - position));
      fault = files.readAt(handle, position, std::span<std::uint8_t>(chunk.data(), want), got);
      if (fault == host::FileFault::stopped) base::endProgram();
      if (fault != host::FileFault::none) raiseConfigError(FileOperation::read, fault);
      if (got == 0) {
        collector.finish();
        break;
      }
      got = std::min(got, want);
      if (feed(collector, std::span<const std::uint8_t>(chunk.data(), got))) break;
      position += got;
      if (position > configLimit) base::raiseError(base::error::badFileName);
    }
    item = collector.item();
  }

  base::enterStep(60);
  item += workSubdirectory;
  return item;
}

}  // namespace kestrane::boarddata
