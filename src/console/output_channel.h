#pragma once
// The destination of the record sheets, the output: the screen ("SCRN:"),
// the printer ("PRN:") or the text file KESTRANE.TXT in the current directory.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "console/console.h"
#include "console/destination.h"
#include "console/line_sink.h"
#include "host/file_system.h"
#include "host/printer.h"

namespace kestrane {

// Where the channel goes. The screen and the printer need nothing more than
// their destination; the text file comes with the host path that the look-up
// of KESTRANE.TXT in the current directory found, and whether nothing stood
// there (the file is then created).
struct ChannelTarget {
  ChannelTarget(Destination screenOrPrinter) : destination(screenOrPrinter) {}
  ChannelTarget(std::string filePath, bool missing)
      : destination(Destination::textFile), hostPath(std::move(filePath)), create(missing) {}

  Destination destination;
  std::string hostPath;  // the text file only
  bool create = false;
};

class OutputChannel final : public LineSink, private BlockBuffer {
 public:
  OutputChannel(Console& console, host::FileSystem& files, host::Printer& printer);
  OutputChannel(const OutputChannel&) = delete;
  OutputChannel& operator=(const OutputChannel&) = delete;

  // Opens the channel for the target; a failure raises its error code with
  // the current step's label. A text file that is one of `boardFiles` (a
  // link to USERS.DAT, say) is refused with 75: the board's files are never
  // written.
  void openChannel(const ChannelTarget& target, std::span<const host::FileHandle> boardFiles = {});

  void writeBytes(std::span<const std::uint8_t> bytes) override;
  void writeLineEnd() override;
  int lineWidth() const override;
  int column() const override;
  // The text file takes runs laid out in place in its block.
  BlockBuffer* blockBuffer() override;

  // Sends what the printer still holds (called before a key poll).
  void flushForKeyPoll();

  // Writes out what is held and closes. Closing a closed (or never opened)
  // channel does nothing.
  void closeChannel();

  bool isOpen() const { return open_; }
  // The sheets go into an ordinary KESTRANE.TXT, where nothing waits for the
  // operator or for another program between them.
  bool toOrdinaryFile() const { return open_ && destination_ == Destination::textFile && ordinaryFile_; }
  Destination destination() const { return destination_; }

 private:
  // The text file: the bytes go into the block, which is written out
  // whenever a byte meets it full.
  void holdInBlocks(std::span<const std::uint8_t> bytes);
  // The printer: every byte but 26, as it comes.
  void sendToPrinter(std::span<const std::uint8_t> bytes);
  // `closing`: the channel is being closed, where a termination request that
  // ended a wait has nothing left to end.
  void writeOutBlock(bool closing = false);
  // A failed send to the printer raises its code and is remembered, so the
  // close that follows reports nothing more.
  void checkPrinterSend(host::PrinterFault fault);

  // Writes `count` bytes out to the file, cutting the old contents first if
  // no write-out has taken place yet.
  void writeOut(const std::uint8_t* bytes, std::size_t count, bool closing = false);

  // BlockBuffer: the run is laid out in the block buffer behind the bytes
  // held, and written out from there in blocks of 512 bytes.
  std::uint8_t* spaceBehindHeld(std::size_t size) override;
  void appendRun(std::size_t count, std::span<const StepStart> boundaries) override;

  static constexpr std::size_t blockSize = 512;
  // Room behind a full block for a run laid out in place (a record sheet).
  static constexpr std::size_t laidOutRoom = 3584;

  Console& console_;
  host::FileSystem& files_;
  host::Printer& printer_;
  Destination destination_ = Destination::screen;
  bool open_ = false;
  // Text file.
  host::FileHandle file_ = -1;
  bool ordinaryFile_ = false;
  bool cutPending_ = false;
  // The block (held_ bytes, at most blockSize) at the start of the buffer;
  // behind it the room for a run laid out in place.
  std::array<std::uint8_t, blockSize + laidOutRoom> block_{};
  std::size_t held_ = 0;
  // Printer.
  bool printerFailed_ = false;
};

}  // namespace kestrane
