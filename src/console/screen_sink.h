#pragma once
// The screen as a sink: the console takes the bytes and keeps the lines.

#include "console/console.h"
#include "console/output_sink.h"

namespace kestrane::console {

class ScreenSink final : public OutputSink {
 public:
  explicit ScreenSink(Console& console) : console_(console) {}
  void write(std::span<const std::uint8_t> bytes) override { console_.writeBytes(bytes); }
  void writeLineEnd() override { console_.writeLineEnd(); }
  int lineWidth() const override { return host::screenColumns; }
  int column() const override { return console_.column(); }
  void close() override {}

 private:
  Console& console_;
};

}  // namespace kestrane::console
