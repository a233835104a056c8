#pragma once
// The destination of the record sheets: the screen ("SCRN:"), the printer
// ("PRN:") or the text file KESTRANE.TXT in the current directory.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/line_sink.h"
#include "host/file_system.h"
#include "host/printer.h"

namespace kestrane {

class OutputChannel final : public LineSink {
 public:
  enum class Kind { screen, printer, textFile };

  OutputChannel(Console& console, host::FileSystem& files, host::Printer& printer);
  OutputChannel(const OutputChannel&) = delete;
  OutputChannel& operator=(const OutputChannel&) = delete;

  // Opens the channel named by the destination name; a failure raises its
  // error code with the current step's label. A text file that is one of
  // `boardFiles` (a link to USERS.DAT, say) is refused with 75: the board's
  // files are never written.
  void openChannel(std::string_view destinationName, std::span<const host::FileHandle> boardFiles = {});

  void writeBytes(std::span<const std::uint8_t> bytes) override;
  void writeLineEnd() override;
  int lineWidth() const override;
  int column() const override;

  // Sends what the printer still holds (called before a key poll).
  void flushForKeyPoll();

  // Writes out what is held and closes. Closing a closed (or never opened)
  // channel does nothing.
  void closeChannel();

  bool isOpen() const { return open_; }
  Kind kind() const { return kind_; }

 private:
  // The text file: the bytes go into the block, which is written out
  // whenever a byte meets it full.
  void holdInBlocks(std::span<const std::uint8_t> bytes);
  // The printer: every byte but 26, as it comes.
  void sendToPrinter(std::span<const std::uint8_t> bytes);
  void writeOutBlock(bool closing = false);

  Console& console_;
  host::FileSystem& files_;
  host::Printer& printer_;
  Kind kind_ = Kind::screen;
  bool open_ = false;
  // Text file.
  host::FileHandle file_ = -1;
  bool cutPending_ = false;
  std::array<std::uint8_t, 512> block_{};
  std::size_t held_ = 0;
};

}  // namespace kestrane
