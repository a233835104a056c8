/*
 * Drives a TranscriptDisplay by hand and checks both the text and the moment it reaches the sink:
 * at a present, at finish() or at destruction.
 */
#include "console/transcript_display.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrane::console {
namespace {

class StringPort final : public ByteSink {
 public:
  std::string sent;
  void send(std::string_view bytes) override { sent.append(bytes); }
};

TEST(TranscriptDisplay, WritesEventsAsPlainText) {
  StringPort port;
  TranscriptDisplay display(port);
  display.cleared();
  for (int b : {0x4F, 0x4B, 0xC4, 0x00, 0xFF}) display.shown(static_cast<std::uint8_t>(b));
  display.newRow();
  display.bell();
  display.shown('a');
  display.cursorLeft();
  display.shown('b');
  EXPECT_EQ(port.sent, "");  // held until a present
  display.present(host::ScreenImage{});
  // The bytes 0x00 and 0xFF give the two blanks, and the bell adds nothing.
  EXPECT_EQ(port.sent, "\fOK\u2500  \na\bb");
  display.shown('z');
  display.finish();
  EXPECT_EQ(port.sent, "\fOK\u2500  \na\bbz");
}

TEST(TranscriptDisplay, WritesOutAtTheEnd) {
  StringPort port;
  {
    // The inner scope destroys the display before the check, while port still exists to take the
    // last bytes.
    TranscriptDisplay display(port);
    display.shown('x');
    display.newRow();
  }
  EXPECT_EQ(port.sent, "x\n");
}

}  // namespace
}  // namespace kestrane::console
