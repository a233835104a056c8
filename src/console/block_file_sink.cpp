#include "console/block_file_sink.h"

#include <algorithm>

#include "host/file_fault_codes.h"

namespace kestrane::console {

namespace {

using host::FileFault;

[[noreturn]] void raiseOutputError(host::FileOperation operation, FileFault fault) {
  host::raiseFileError(host::FileRole::outputFile, operation, fault);
}

base::ErrorCode writeErrorCode(FileFault fault) {
  return host::errorCodeFor(host::FileRole::outputFile, host::FileOperation::write, fault);
}

}  // namespace

BlockFileSink::BlockFileSink(host::FileSystem& files, host::FileHandle file, std::size_t heldBack, bool cutFirst)
    : files_(files),
      file_(file),
      cutPending_(cutFirst),
      pendingLimit_(std::max(blockSize, heldBack / blockSize * blockSize)),
      buffer_(pendingLimit_ + laidOutRoom),
      pendingLabels_(pendingLimit_ / blockSize) {}

void BlockFileSink::write(std::span<const std::uint8_t> bytes) {
  const std::uint8_t* next = bytes.data();
  const std::uint8_t* const end = next + bytes.size();
  while (next != end) {
    if (held_ == blockSize) holdBackBlock(base::currentStep());
    std::size_t count = std::min(blockSize - held_, static_cast<std::size_t>(end - next));
    std::memcpy(block() + held_, next, count);
    held_ += count;
    next += count;
  }
}

void BlockFileSink::close() {
  // The file is closed however the last write-out ends: a failure of it
  // goes to the trap with no handle left open. The close's own answer
  // counts only after a write-out that succeeded: a file share reports
  // there what it could not store.
  FileFault closed = FileFault::none;
  {
    struct CloseFile {
      BlockFileSink& sink;
      FileFault& answer;
      ~CloseFile() {
        answer = sink.files_.close(sink.file_);
        sink.file_ = -1;
      }
    } closeFile{*this, closed};
    commitPending();
    writeOutLastBlock();
  }
  if (closed != FileFault::none) raiseOutputError(host::FileOperation::close, closed);
}

void BlockFileSink::holdBackBlock(base::StepLabel label) {
  pendingLabels_[pendingBytes_ / blockSize] = label;
  pendingBytes_ += blockSize;
  held_ -= blockSize;
  // The first block goes out at once, with the cut of the old contents: a
  // file that cannot be written, or a share that is slow, shows it there, at
  // the first block, as with a write-out for every block.
  if (pendingBytes_ == pendingLimit_ || cutPending_) commitPending();
}

void BlockFileSink::commitPending() {
  if (pendingBytes_ == 0) return;
  // What is held is taken over before the file system is asked, so a
  // write-out that fails is never tried again and nothing behind it stays
  // held: what the disk did not take of the failing block is lost, what it
  // took stays.
  const std::size_t count = pendingBytes_;
  const std::size_t behind = held_;
  pendingBytes_ = 0;
  held_ = 0;
  // Nothing holds a block back while they are written: the labels stay.
  const std::vector<base::StepLabel>& labels = pendingLabels_;

  cutIfPending(labels.front());
  const std::uint8_t* const bytes = buffer_.data();
  std::size_t from = 0;
  if (count > blockSize) {
    // All the blocks in one write. When the disk takes less, the rest goes
    // block by block, so that each block meets what its own write-out would
    // have met, under its own label. The blocks the disk took whole are
    // written; if it stopped inside a block, that block's own write-out
    // would have been answered the same up to there (the disk answers by
    // where in the file a write reaches), so it goes on from that answer; a
    // block the disk took nothing of is written out afresh.
    WriteAnswer answer;
    answer.fault = writeToFile(std::span(bytes, count), answer.written);
    answer.written = std::min(answer.written, count);
    from = answer.written / blockSize * blockSize;
    if (from < count && answer.written > from) {
      answer.written -= from;
      writeOutBlock(bytes + from, blockSize, labels[from / blockSize], false, &answer);
      from += blockSize;
    }
  }
  for (; from < count; from += blockSize) writeOutBlock(bytes + from, blockSize, labels[from / blockSize]);

  std::memmove(buffer_.data(), buffer_.data() + count, behind);
  held_ = behind;
}

void BlockFileSink::writeOutLastBlock() {
  const std::size_t count = held_;
  held_ = 0;
  const base::StepLabel label = base::currentStep();
  cutIfPending(label);
  writeOutBlock(block(), count, label, true);
}

void BlockFileSink::cutIfPending(base::StepLabel label) {
  // The pending cut is taken over before the file system is asked, like the blocks.
  if (!cutPending_) return;
  cutPending_ = false;
  FileFault fault = files_.truncate(file_);
  if (fault != FileFault::none) {
    base::enterStep(label);
    raiseOutputError(host::FileOperation::write, fault);
  }
}

void BlockFileSink::writeOutBlock(const std::uint8_t* bytes, std::size_t count, base::StepLabel label, bool closing,
                                  const WriteAnswer* answered) {
  auto fail = [label](base::ErrorCode code) {
    base::enterStep(label);
    base::raiseError(code);
  };
  std::size_t stored = 0;
  bool shortWrite = false;
  while (stored < count) {
    std::size_t written = 0;
    FileFault fault = FileFault::none;
    if (answered != nullptr) {
      written = answered->written;
      fault = answered->fault;
      answered = nullptr;
    } else {
      fault = writeToFile(std::span(bytes + stored, count - stored), written);
    }
    written = std::min(written, count - stored);
    stored += written;
    // Told to stop while a FIFO or device took nothing: the rest is dropped,
    // and the run ends as at its normal end.
    if (fault == FileFault::stopped) {
      if (closing) return;
      base::endProgram();
    }
    // A fault after the disk took only part of the block is the full disk.
    if (fault != FileFault::none) fail(shortWrite ? base::error::diskFull : writeErrorCode(fault));
    if (stored < count) {
      if (written == 0) fail(base::error::diskFull);
      shortWrite = true;
    }
  }
}

std::uint8_t* BlockFileSink::spaceBehindHeld(std::size_t size) {
  return size <= buffer_.size() - pendingBytes_ - held_ ? block() + held_ : nullptr;
}

void BlockFileSink::appendRun(std::size_t count, std::span<const StepStart> boundaries) {
  // The run stands behind the held bytes, so block and run are one stretch
  // of the buffer. Every time a byte of it meets a full block (the byte
  // blockSize bytes behind the block's start), that block is held back under
  // the byte's label, as write() would have done; the rest of the stretch
  // stays behind it.
  std::size_t meeting = blockSize - held_;  // the byte's offset in the run
  std::size_t passed = 0;                   // the step starts at or before it
  held_ += count;
  while (held_ > blockSize) {
    // The bytes that meet full blocks come in order, as do the step starts,
    // several of which a block passes: four at a time, then one by one.
    while (passed + 4 <= boundaries.size() && boundaries[passed + 3].offset <= meeting) passed += 4;
    while (passed < boundaries.size() && boundaries[passed].offset <= meeting) ++passed;
    if (passed != 0) base::enterStep(boundaries[passed - 1].label);
    holdBackBlock(base::currentStep());
    meeting += blockSize;
  }
}

}  // namespace kestrane::console
