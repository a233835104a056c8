/*
 * Records what is sent to a sink or printer and plays back scripted keys, so tests can compare
 * plain strings.
 */
#include "testkit/fakes.h"

#include "base/failure.h"

namespace kestrane::testkit {

void RecordingSink::writeBytes(std::span<const std::uint8_t> data) {
  for (std::uint8_t b : data) {
    // Checked for each byte: with failAfter 3, a write of five records three before the error is
    // raised.
    if (failAfter && bytes.size() >= *failAfter) base::raiseError(failCode);
    bytes.push_back(static_cast<char>(b));
  }
}

void RecordingSink::writeLineEnd() {
  static constexpr std::uint8_t crlf[] = {13, 10};
  // Goes through writeBytes, so a failure can fall between the two bytes.
  writeBytes(crlf);
}

int RecordingSink::column() const {
  auto lastEnd = bytes.rfind('\n');
  std::size_t start = lastEnd == std::string::npos ? 0 : lastEnd + 1;
  // Counts from 1: after "AB\r\ncde" the column is 4.
  return static_cast<int>(bytes.size() - start) + 1;
}

std::optional<std::string> FakeKeyboard::pollKey() {
  ++polls;
  if (keys.empty()) {
    if (endWhenEmpty) return std::nullopt;
    // An empty string means no key yet; nullopt means input has ended.
    return std::string();
  }
  std::string key = keys.front();
  keys.pop_front();
  return key;
}

std::optional<std::string> FakeKeyboard::waitKey() {
  for (;;) {
    // Without this, an empty script would loop forever.
    if (keys.empty() && !endWhenEmpty) return std::string(1, '\x1b');  // nothing scripted: Esc
    auto key = pollKey();
    if (!key || !key->empty()) return key;
  }
}

host::PrinterFault FakePrinter::write(std::span<const std::uint8_t> bytes) {
  if (writeFault != host::PrinterFault::none) return writeFault;
  received.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return host::PrinterFault::none;
}

std::string screenRow(const host::ScreenImage& screen, int row) {
  // Rows count from 1.
  const auto& cells = screen.cells[static_cast<std::size_t>(row - 1)];
  return std::string(reinterpret_cast<const char*>(cells.data()), cells.size());
}

}  // namespace kestrane::testkit
