// What the renderer sends for each byte of code page 437: a glyph's bytes
// and whether it is in the terminal's line-drawing set. Plain data; the
// terminal's description makes it (terminal/description/terminal_glyphs.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace terminal {

// The terminal's line-drawing set, from its terminfo entry: acsc pairs each
// VT100 line-drawing character ('q' for ─, 'l' for ┌, ...) with the
// terminal's own; entered with smacs, left with rmacs, made ready with enacs.
struct AlternateCharset {
  std::string acsc;
  std::string enter;   // smacs
  std::string leave;   // rmacs
  std::string enable;  // enacs
};

// What one byte of code page 437 is sent as: `size` bytes of `bytes` (UTF-8
// takes up to 3 for the glyphs of the code page).
struct Glyph {
  char bytes[3];
  std::uint8_t size;
  bool alternate;  // sent in the line-drawing set
};

struct GlyphSet {
  std::array<Glyph, 256> glyphs{};  // by the byte of code page 437
  bool uses_alternate = false;      // some glyph is in the line-drawing set
  AlternateCharset alternate;
};

}  // namespace terminal
