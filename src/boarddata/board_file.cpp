#include "boarddata/board_file.h"

#include <algorithm>
#include <limits>
#include <new>

#include "base/failure.h"
#include "boarddata/full_form.h"
#include "boarddata/host_path.h"
#include "host/file_fault_codes.h"

namespace kestrane::boarddata {

namespace {

using host::FileFault;
using host::FileOperation;
using host::FileRole;

bool isDenial(FileFault fault) {
  return fault == FileFault::denied || fault == FileFault::locked || fault == FileFault::readOnly;
}

[[noreturn]] void raiseBoardError(FileOperation operation, FileFault fault) {
  host::raiseFileError(FileRole::boardFile, operation, fault);
}

// Opens an existing file for reading and writing, else for writing only, else
// for reading only; a missing file is created empty first.
host::FileHandle openByRule(host::FileSystem& files, const std::string& path) {
  host::FileHandle handle = -1;
  FileFault fault = files.open(path, host::Access::readWrite, handle);
  if (fault == FileFault::noPath) raiseBoardError(FileOperation::open, fault);
  if (fault == FileFault::noFile) {
    FileFault created = files.create(path);
    if (created != FileFault::none) raiseBoardError(FileOperation::create, created);
    fault = files.open(path, host::Access::readWrite, handle);
  }
  if (isDenial(fault)) {
    fault = files.open(path, host::Access::writeOnly, handle);
    if (fault != FileFault::none) fault = files.open(path, host::Access::readOnly, handle);
  }
  if (fault != FileFault::none) raiseBoardError(FileOperation::open, fault);
  return handle;
}

}  // namespace

BoardFile::BoardFile(host::FileSystem& files, std::string_view path, std::int32_t recordLength)
    : files_(files), recordLength_(recordLength) {
  FullForm form = fullForm(path, files);
  if (recordLength <= 0) base::raiseError(base::error::illegalFunctionCall);
  HostPath found = findHostPath(files, form);
  if (found.fault != FileFault::none && found.fault != FileFault::noFile) {
    raiseBoardError(FileOperation::lookUp, found.fault);
  }
  hostPath_ = std::move(found.path);
  host::FileHandle handle = openByRule(files, hostPath_);
  try {
    buffer_.resize(static_cast<std::size_t>(recordLength));
  } catch (const std::bad_alloc&) {
    (void)files.close(handle);
    base::raiseError(base::error::outOfMemory);
  }
  handle_ = handle;
}

BoardFile::~BoardFile() { close(); }

std::int32_t BoardFile::recordCount() {
  std::uint64_t bytes = 0;
  FileFault fault = files_.size(handle_, bytes);
  if (fault != FileFault::none) raiseBoardError(FileOperation::read, fault);
  // File sizes are 32-bit quantities; a larger file is counted as the largest one.
  auto size = static_cast<std::int32_t>(std::min<std::uint64_t>(bytes, std::numeric_limits<std::int32_t>::max()));
  return size / recordLength_;
}

std::span<const std::uint8_t> BoardFile::readRecordFromFile(std::int32_t n) {
  if (n < 1) base::raiseError(base::error::badRecordNumber);
  std::uint64_t position = static_cast<std::uint64_t>(n - 1) * static_cast<std::uint64_t>(recordLength_);
  if (position > maxRecordPosition) base::raiseError(base::error::badRecordNumber);
  if (!window_.empty()) {
    if (const std::span<const std::uint8_t> record = readThroughWindow(position); !record.empty()) return record;
  }
  std::size_t got = 0;
  FileFault fault = files_.readAt(handle_, position, buffer_, got);
  if (fault == FileFault::stopped) base::endProgram();
  if (fault != FileFault::none) raiseBoardError(FileOperation::read, fault);
  got = std::min(got, buffer_.size());
  std::fill(buffer_.begin() + static_cast<std::ptrdiff_t>(got), buffer_.end(), std::uint8_t{0});
  return buffer_;
}

void BoardFile::readAheadFromNowOn(host::WaitPreparation& preparation) {
  if (!window_.empty() || !files_.isOrdinaryFile(handle_)) return;
  registration_.emplace(preparation, *this);
  constexpr std::size_t windowBytes = 64 * 1024;
  const auto length = static_cast<std::size_t>(recordLength_);
  try {
    window_.resize(std::max<std::size_t>(1, windowBytes / length) * length);
  } catch (const std::bad_alloc&) {
    window_.clear();  // records are then read one at a time, as before
  }
}

std::span<const std::uint8_t> BoardFile::readThroughWindow(std::uint64_t position) {
  const std::size_t length = buffer_.size();
  const bool inWindow = position >= windowStart_ && position - windowStart_ + length <= windowHeld_;
  if (!inWindow) {
    std::size_t got = 0;
    windowHeld_ = 0;
    if (files_.readAt(handle_, position, window_, got) != FileFault::none) return {};
    windowStart_ = position;
    windowHeld_ = std::min(got, window_.size());
  }
  const std::size_t offset = static_cast<std::size_t>(position - windowStart_);
  // The window stays as it is until the next record is read.
  if (offset + length <= windowHeld_) return std::span(window_).subspan(offset, length);
  // Past the end of the file the record is zero-filled, as a read of it alone is.
  const std::size_t available = windowHeld_ > offset ? std::min(length, windowHeld_ - offset) : 0;
  const auto from = window_.begin() + static_cast<std::ptrdiff_t>(offset);
  std::copy(from, from + static_cast<std::ptrdiff_t>(available), buffer_.begin());
  std::fill(buffer_.begin() + static_cast<std::ptrdiff_t>(available), buffer_.end(), std::uint8_t{0});
  return buffer_;
}

void BoardFile::close() noexcept {
  registration_.reset();
  windowHeld_ = 0;
  if (handle_ >= 0) {
    // Nothing is ever written through a board file, so its close has nothing
    // to lose: what the file system answers is not looked at.
    (void)files_.close(handle_);
    handle_ = -1;
  }
}

}  // namespace kestrane::boarddata
