#pragma once
// Small stand-ins for the host and the output channel, for unit tests.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "console/line_sink.h"
#include "host/clock.h"
#include "host/display.h"
#include "host/keyboard.h"
#include "host/printer.h"
#include "host/system_console.h"

namespace kestrane::testkit {

// Records every byte written; a line end is recorded as CR LF. With
// failAfter set, the byte that would make the recording longer than that
// raises `failCode` instead (as a full disk would), so tests can see exactly
// what stood on the channel when a failure struck.
class RecordingSink : public console::LineSink {
 public:
  std::string bytes;
  int width = 0;
  std::optional<std::size_t> failAfter;
  std::uint16_t failCode = 61;

  void writeBytes(std::span<const std::uint8_t> data) override;
  void writeLineEnd() override;
  int lineWidth() const override { return width; }
  int column() const override;
};

class FixedClock : public host::Clock {
 public:
  host::Date date{2026, 12, 23};
  int reads = 0;
  host::Date today() override {
    ++reads;
    return date;
  }
};

// Keys handed out one per poll; an empty string is a poll that finds nothing.
// When the queue is empty, polls return the empty text, or end the run if
// endWhenEmpty is set.
class FakeKeyboard : public host::Keyboard {
 public:
  std::deque<std::string> keys;
  bool endWhenEmpty = false;
  int polls = 0;

  std::optional<std::string> pollKey() override;
  std::optional<std::string> waitKey() override;
  void discardTyped() override {}
};

// Remembers the events the console reports, as a transcript: glyph bytes
// unchanged, '\n' for a new row, '\b' for cursor left, '\f' for a clear,
// '\a' for the bell.
class FakeDisplay : public host::Display {
 public:
  std::string events;
  int presents = 0;
  host::ScreenImage lastPresented;

  void shown(std::uint8_t byte) override { events.push_back(static_cast<char>(byte)); }
  void newRow() override { events.push_back('\n'); }
  void cursorLeft() override { events.push_back('\b'); }
  void cleared() override { events.push_back('\f'); }
  void bell() override { events.push_back('\a'); }
  void present(const host::ScreenImage& screen) override {
    ++presents;
    lastPresented = screen;
  }
};

class FakePrinter : public host::Printer {
 public:
  std::string received;
  bool opened = false, closed = false;
  host::PrinterFault openFault = host::PrinterFault::none;
  host::PrinterFault writeFault = host::PrinterFault::none;
  host::PrinterFault flushFault = host::PrinterFault::none;
  host::PrinterFault closeFault = host::PrinterFault::none;
  int flushes = 0;

  host::PrinterFault open() override {
    opened = true;
    return openFault;
  }
  host::PrinterFault write(std::span<const std::uint8_t> bytes) override;
  host::PrinterFault flush() override {
    ++flushes;
    return flushFault;
  }
  host::PrinterFault close() override {
    closed = true;
    return closeFault;
  }
};

// The text of a screen row, 80 bytes.
std::string screenRow(const host::ScreenImage& screen, int row);

}  // namespace kestrane::testkit

namespace kestrane::testkit {

class FakeSystemConsole : public host::SystemConsole {
 public:
  std::string written;
  bool isRedirected = true;
  void write(std::string_view bytes) override { written.append(bytes); }
  bool redirected() override { return isRedirected; }
};

}  // namespace kestrane::testkit
