// terminal/description/: the terminal backend's parts (terminal_backend.h puts
// them together).
//
// Glyphs: what the terminal is sent for each byte of code page 437, in the
// character set it is drawn in. Pure.
//
// In UTF-8 each byte is its own glyph, except on the Linux console, whose
// fonts (Debian's Lat15 and Uni2, the defaults) lack the half blocks
// ▀ ▄ ▌ ▐, the dark shade ▓, the inverse circle and bullet ◙ ◘ and the
// pointers ► ◄: there they are the nearest glyphs the fonts have (█, ▒, ●, ■,
// ▶, ◀).
//
// In another character set (a locale of ISO-8859-1, KOI8-R, ..., or a
// terminal that said it does not take UTF-8) each byte is, in this order of
// preference: the character set's own byte for the glyph; the terminal's
// line-drawing character for it (terminfo's acsc, entered with smacs and
// left with rmacs), double lines drawn as single ones; the same for a glyph
// near it (» for ►, the medium shade for the light one, the block for a half
// block); and last a plain ASCII stand-in (+ - | for the frames, letters
// without their accents, > < ^ v for the arrows). No byte of UTF-8 goes out.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "terminal/render/glyph_set.h"

namespace terminal {

// The character set the screen is drawn in.
struct Charset {
  bool utf8 = true;
  // Of a set of one byte a character: the character of each byte
  // 0x80..0xFF, 0 where the byte is none (a control, unassigned, or part of
  // a character of several bytes). Bytes 0x20..0x7E are ASCII's.
  std::array<char32_t, 128> high{};

  // The byte whose character is `cp`; nothing when the set has none.
  std::optional<std::uint8_t> ByteOf(char32_t cp) const;
};

// The glyphs of every byte in `charset` on a terminal with `acs`;
// `linux_console`: the terminal is the Linux console.
GlyphSet MakeGlyphs(const Charset& charset, const AlternateCharset& acs, bool linux_console);

}  // namespace terminal
