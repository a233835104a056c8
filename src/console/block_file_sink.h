#pragma once
// A file as a sink: the bytes are held in a block of 512, which is written
// out whenever a byte meets it full. Each failure of a write-out raises its
// code under the label of the step whose byte met the block full, keeping
// what was written before it. An ordinary file may hold its full blocks back
// and write several at once (write-behind); a FIFO or a device takes each
// block as it fills, since something may be waiting for it.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "base/failure.h"
#include "console/output_sink.h"
#include "host/file_system.h"

namespace kestrane::console {

class BlockFileSink : public OutputSink, private BlockBuffer {
 public:
  static constexpr std::size_t blockSize = 512;

  BlockFileSink(const BlockFileSink&) = delete;
  BlockFileSink& operator=(const BlockFileSink&) = delete;

  // Nearly every piece of a sheet fits in what is left of the block: it is
  // copied in here, and false tells that the piece takes the longer way.
  bool tryHold(std::span<const std::uint8_t> bytes) {
    if (bytes.empty() || bytes.size() > blockSize - held_) return false;
    std::memcpy(block() + held_, bytes.data(), bytes.size());
    held_ += bytes.size();
    return true;
  }

  void write(std::span<const std::uint8_t> bytes) override;
  BlockBuffer* blockBuffer() override { return this; }
  // Before a wait the blocks held back are committed. A call on an ordinary
  // file, which is itself the file system's to answer, needs no commit.
  void prepareForWait(host::WaitKind kind) override {
    if (kind == host::WaitKind::watched) commitPending();
  }
  // Writes out the full blocks held back, as their own write-outs would have
  // done: a failure raises with its code under the label of the step whose
  // byte met that block full, keeping what was written before it and as much
  // of that block as the disk took; nothing held after it is kept.
  void commitPending() override;
  // Writes out what is held and closes the file, however the write-out ends.
  void close() override;

 protected:
  // `heldBack`: how many bytes of full blocks may wait to be written out
  // together (whole blocks, at least one). `cutFirst`: the old contents are
  // cut away at the first write-out.
  BlockFileSink(host::FileSystem& files, host::FileHandle file, std::size_t heldBack, bool cutFirst);

  // Writes bytes to the file as the file system's own call for this kind of
  // file does; `written` tells how much was stored even with a fault.
  virtual host::FileFault writeToFile(std::span<const std::uint8_t> bytes, std::size_t& written) = 0;

  host::FileSystem& files_;
  host::FileHandle file_;

 private:
  // The full block at the end of what is held back joins it, met by a byte
  // of the step `label`; when the blocks held back reach their limit, they
  // are handed over.
  void holdBackBlock(base::StepLabel label);
  void writeOutLastBlock();
  // Cuts the old contents if no write-out has taken place yet, raising a
  // failure under `label`.
  void cutIfPending(base::StepLabel label);
  struct WriteAnswer {
    host::FileFault fault = host::FileFault::none;
    std::size_t written = 0;
  };
  // Writes out `count` bytes of one block: what the disk does not take is
  // tried again until it takes nothing or fails. A failure raises under
  // `label`. `answered`: the answer to the block's first write, already
  // made. `closing`: the sink is being closed, where a termination request
  // that ended a wait has nothing left to end.
  void writeOutBlock(const std::uint8_t* bytes, std::size_t count, base::StepLabel label, bool closing = false,
                     const WriteAnswer* answered = nullptr);

  // BlockBuffer: the run is laid out in the block buffer behind the bytes
  // held, and written out from there in blocks.
  std::uint8_t* spaceBehindHeld(std::size_t size) override;
  void appendRun(std::size_t count, std::span<const StepStart> boundaries) override;

  // Room behind a full block for a run laid out in place (a record sheet).
  static constexpr std::size_t laidOutRoom = 3584;

  std::uint8_t* block() { return buffer_.data() + pendingBytes_; }

  bool cutPending_;
  // The full blocks held back (pendingBytes_, whole blocks, below
  // pendingLimit_) at the start of the buffer, each with the label of the
  // step whose byte met it full; behind them the block being filled (held_
  // bytes, at most blockSize); behind that the room for a run laid out in
  // place.
  std::size_t pendingLimit_;
  std::vector<std::uint8_t> buffer_;
  std::vector<base::StepLabel> pendingLabels_;
  std::size_t pendingBytes_ = 0;
  std::size_t held_ = 0;
};

// An ordinary KESTRANE.TXT: its old contents stay until the first write-out
// cuts them away, and its full blocks may be held back.
class OrdinaryFileSink final : public BlockFileSink {
 public:
  OrdinaryFileSink(host::FileSystem& files, host::FileHandle file, std::size_t heldBack)
      : BlockFileSink(files, file, heldBack, true) {}
  bool ordinaryFile() const override { return true; }

 private:
  host::FileFault writeToFile(std::span<const std::uint8_t> bytes, std::size_t& written) override {
    return files_.write(file_, bytes, written);
  }
};

// A FIFO or a device in the file's place: nothing to cut, each block as it
// fills, written through the waits.
class StreamFileSink final : public BlockFileSink {
 public:
  StreamFileSink(host::FileSystem& files, host::FileHandle file) : BlockFileSink(files, file, blockSize, false) {}

 private:
  host::FileFault writeToFile(std::span<const std::uint8_t> bytes, std::size_t& written) override {
    return files_.writeStream(file_, bytes, written);
  }
};

}  // namespace kestrane::console
