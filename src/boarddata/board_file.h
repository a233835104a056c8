#pragma once
// A board data file opened for fixed-length record access. Nothing is ever
// written through it; a missing file is created empty when it is opened.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/file_system.h"
#include "host/wait_preparation.h"

namespace kestrane::boarddata {

class BoardFile final : public host::WaitPreparer {
 public:
  // Brings the path into its full form and opens it by the open rule (open
  // for reading and writing, create when missing, fall back to writing only
  // and reading only). Raises 5, 7, 64, 67, 68, 70, 75 or 76.
  BoardFile(host::FileSystem& files, std::string_view path, std::int32_t recordLength);
  BoardFile(const BoardFile&) = delete;
  BoardFile& operator=(const BoardFile&) = delete;
  ~BoardFile() override;

  // Whole records in the file as it is now.
  std::int32_t recordCount();

  // Reads record n (from 1), zero-filled past the end of the file; its bytes
  // stay as they are until the next record of this file is read. Raises 63
  // when its position does not fit 32 bits, 70 or 75 when the read fails.
  std::span<const std::uint8_t> readRecord(std::int32_t n) {
    // A record the window read ahead holds whole is there without a call.
    if (n >= 1) {
      const auto length = static_cast<std::uint64_t>(recordLength_);
      const std::uint64_t position = (static_cast<std::uint64_t>(n) - 1) * length;
      if (position <= maxRecordPosition && position >= windowStart_ &&
          position - windowStart_ + length <= windowHeld_) {
        return std::span(window_).subspan(static_cast<std::size_t>(position - windowStart_), buffer_.size());
      }
    }
    return readRecordFromFile(n);
  }

  // Switches to reading ahead: from now on a record is taken from one
  // larger read of the file that starts at the first record not yet read (a
  // window of some 64 KB). Each record is then as current as the read of its
  // window, moments before its turn, as long as the program does not wait:
  // the window is dropped before every wait (the file registers with
  // `preparation` for that), and the records behind the wait are read again
  // at their turn. Only an ordinary file reads ahead. A read of a window that
  // fails is not reported: the record is read alone, which meets the failure
  // at its own step.
  void readAheadFromNowOn(host::WaitPreparation& preparation);

  // Forgets what was read ahead; the next record is read at its turn.
  void dropReadAhead() { windowHeld_ = 0; }
  // Before a wait: what was read ahead may change while the program waits.
  void prepareForWait(host::WaitKind kind) override {
    if (kind == host::WaitKind::watched) dropReadAhead();
  }

  void close() noexcept;
  bool isOpen() const { return handle_ >= 0; }
  host::FileHandle handle() const { return handle_; }
  std::int32_t recordLength() const { return recordLength_; }
  const std::string& hostPath() const { return hostPath_; }

 private:
  host::FileSystem& files_;
  std::string hostPath_;
  std::int32_t recordLength_;
  host::FileHandle handle_ = -1;
  std::vector<std::uint8_t> buffer_;
  // Read ahead: the bytes of the file from windowStart_ on.
  std::vector<std::uint8_t> window_;
  std::uint64_t windowStart_ = 0;
  std::size_t windowHeld_ = 0;
  std::optional<host::PreparerRegistration> registration_;

  // Records stand at positions that fit 32 bits.
  static constexpr std::uint64_t maxRecordPosition = 0xFFFFFFFFu;
  // readRecord for a record the window does not hold.
  std::span<const std::uint8_t> readRecordFromFile(std::int32_t n);

  // The record from the window, reading the next window when the record is
  // not in it: the window's own bytes where it holds the whole record, the
  // record buffer filled from it otherwise; empty when that read fails.
  std::span<const std::uint8_t> readThroughWindow(std::uint64_t position);
};

}  // namespace kestrane::boarddata
