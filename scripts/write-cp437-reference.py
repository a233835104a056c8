#!/usr/bin/env python3
"""Writes tests/testkit/cp437_reference.h: the character of every code page
437 byte, for the tests of the screen's glyphs.

Bytes 0x20 to 0xFF come from Python's own cp437 codec. The codec gives the
control characters for 0x00 to 0x1F and 0x7F; the screen shows the IBM PC's
glyphs there instead, the well-known ones written out below as characters.

Run from the top of the tree:  python3 scripts/write-cp437-reference.py
"""

import pathlib

# The PC's glyphs of the control bytes 0x01 to 0x1F, in order, and of 0x7F.
CONTROL_GLYPHS = "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
DELETE_GLYPH = "⌂"


def character(byte):
    if byte == 0x00:
        return "\0"
    if byte < 0x20:
        return CONTROL_GLYPHS[byte - 1]
    if byte == 0x7F:
        return DELETE_GLYPH
    return bytes([byte]).decode("cp437")


def c_string(text):
    return '"' + "".join("\\x%02X" % b for b in text.encode("utf-8")) + '"'


def main():
    assert len(CONTROL_GLYPHS) == 31
    lines = [
        "#pragma once",
        "// Written by scripts/write-cp437-reference.py; do not edit. The character",
        "// of every code page 437 byte: Python's cp437 codec for 0x20 to 0xFF, the",
        "// IBM PC's glyphs for the control bytes 0x01 to 0x1F and 0x7F.",
        "",
        "namespace kestrane::testkit {",
        "",
        "struct Cp437Reference {",
        "  char32_t character;",
        "  const char* utf8;",
        "};",
        "",
        "// clang-format off",
        "inline constexpr Cp437Reference cp437Reference[256] = {",
    ]
    for byte in range(256):
        ch = character(byte)
        shown = ch if byte not in (0x00, 0x5C, 0xFF) and ch.isprintable() else ""
        comment = "  // 0x%02X %s" % (byte, shown)
        lines.append("    {0x%04X, %s},%s" % (ord(ch), c_string(ch), comment.rstrip()))
    lines += ["};", "// clang-format on", "", "}  // namespace kestrane::testkit", ""]
    out = pathlib.Path(__file__).resolve().parent.parent / "tests/testkit/cp437_reference.h"
    out.write_text("\n".join(lines), encoding="utf-8")


if __name__ == "__main__":
    main()
