// ui/: the text-mode toolkit: the screen model, keys and events, windows,
// menus and forms. It draws into the screen model and reads events from a
// Backend; it never talks to a terminal itself.
//
// Code page 437: every byte has a glyph, the control range included.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace ui {

// The Unicode code point that shows byte `b` (0x00 shows as a space).
char32_t Cp437ToUnicode(std::uint8_t b);

// The byte whose glyph is `cp`; nothing when code page 437 has no such glyph.
// Plain ASCII 0x20..0x7E maps to itself.
std::optional<std::uint8_t> UnicodeToCp437(char32_t cp);

// The UTF-8 of byte `b`'s glyph, 1 to 3 bytes.
struct Utf8Glyph {
  char bytes[3];
  std::size_t size;
};
Utf8Glyph Cp437ToUtf8(std::uint8_t b);
void AppendCp437AsUtf8(std::string& out, std::uint8_t b);

}  // namespace ui
