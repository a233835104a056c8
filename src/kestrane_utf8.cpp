// kestrane-utf8: writes a listing of the program (KESTRANE.TXT, code page
// 437 with CR LF line ends) on standard output as UTF-8 that is safe to show
// on a terminal, every byte as the glyph the program's screen shows for it.
//
//   kestrane-utf8 [-c] [FILE]
//
// FILE, or standard input when none is given (or "-"). -c keeps the CR of
// each line end. Exit status: 0 when all was converted, 1 when the file
// could not be read or the output not written, 2 for a wrong argument.

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "utf8copy/listing_utf8.h"

namespace {

constexpr const char* me = "kestrane-utf8";

int usage() {
  std::fprintf(stderr, "usage: %s [-c] [FILE]\n", me);
  return 2;
}

int failed(const char* what, int error) {
  std::fprintf(stderr, "%s: %s: %s\n", me, what, std::strerror(error));
  return 1;
}

// Writes all of `text` to standard output; false with errno set on failure.
bool writeAll(std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = write(STDOUT_FILENO, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  bool keepCarriageReturns = false;
  const char* file = nullptr;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    const bool option = options && argument.size() > 1 && argument[0] == '-';
    if (option && argument == "--") {
      options = false;
    } else if (option && argument == "-c") {
      keepCarriageReturns = true;
    } else if (option || file != nullptr) {
      return usage();  // an unknown option, or a second file
    } else {
      file = argv[i];
    }
  }

  std::FILE* input = stdin;
  const char* inputName = "standard input";
  if (file != nullptr && std::string_view(file) != "-") {
    input = std::fopen(file, "rb");
    if (input == nullptr) return failed(file, errno);
    inputName = file;
  }

  kestrane::utf8copy::ListingToUtf8 converter(keepCarriageReturns);
  std::array<std::uint8_t, 65536> buffer{};
  std::string out;
  int status = 0;
  for (;;) {
    const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), input);
    out.clear();
    converter.convert(std::span(buffer.data(), got), out);
    if (got < buffer.size()) {
      if (std::ferror(input)) {
        status = failed(inputName, errno);
      } else {
        converter.finish(out);
      }
    }
    if (!writeAll(out)) return failed("standard output", errno);
    if (got < buffer.size()) break;
  }
  if (input != stdin) std::fclose(input);
  return status;
}
