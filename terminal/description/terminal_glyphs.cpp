#include "terminal/description/terminal_glyphs.h"

#include <string_view>

#include "ui/cp437.h"

namespace terminal {
namespace {

// A plain ASCII stand-in for each byte's glyph: the frames as + - = |, the
// letters without their accents, the arrows as > < ^ v, the shades as : and
// #, the half blocks (shadows and edges, which their colours show) as
// spaces.
constexpr std::string_view kAsciiStandIns =
    " oo****o#oomfdd*><|!PS-|^v><L-^v"  // 0x00..0x1F
    " !\"#$%&'()*+,-./0123456789:;<=>?"
    "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"
    "`abcdefghijklmnopqrstuvwxyz{|}~^"   // 0x7F: the house
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPf"   // 0x80..0x9F
    "aiounNao?--%%!<>:##|++++++|+++++"   // 0xA0..0xBF
    "++++-++++++++=+++++++++++++#    "   // 0xC0..0xDF
    "aBGpSsutFOOd8fen=+><()/~o..vn2# ";  // 0xE0..0xFF
static_assert(kAsciiStandIns.size() == 256);

// The VT100 line-drawing character of each glyph that the set draws.
struct AcsName {
  char32_t cp;
  char letter;
};
constexpr AcsName kAcsNames[] = {
    {0x250C, 'l'}, {0x2552, 'l'}, {0x2553, 'l'}, {0x2554, 'l'},  // ┌ ╒ ╓ ╔
    {0x2510, 'k'}, {0x2555, 'k'}, {0x2556, 'k'}, {0x2557, 'k'},  // ┐ ╕ ╖ ╗
    {0x2514, 'm'}, {0x2558, 'm'}, {0x2559, 'm'}, {0x255A, 'm'},  // └ ╘ ╙ ╚
    {0x2518, 'j'}, {0x255B, 'j'}, {0x255C, 'j'}, {0x255D, 'j'},  // ┘ ╛ ╜ ╝
    {0x251C, 't'}, {0x255E, 't'}, {0x255F, 't'}, {0x2560, 't'},  // ├ ╞ ╟ ╠
    {0x2524, 'u'}, {0x2561, 'u'}, {0x2562, 'u'}, {0x2563, 'u'},  // ┤ ╡ ╢ ╣
    {0x252C, 'w'}, {0x2564, 'w'}, {0x2565, 'w'}, {0x2566, 'w'},  // ┬ ╤ ╥ ╦
    {0x2534, 'v'}, {0x2567, 'v'}, {0x2568, 'v'}, {0x2569, 'v'},  // ┴ ╧ ╨ ╩
    {0x253C, 'n'}, {0x256A, 'n'}, {0x256B, 'n'}, {0x256C, 'n'},  // ┼ ╪ ╫ ╬
    {0x2500, 'q'}, {0x2550, 'q'},                                // ─ ═
    {0x2502, 'x'}, {0x2551, 'x'},                                // │ ║
    {0x2592, 'a'},                                               // ▒ checker board
    {0x2588, '0'},                                               // █ solid block
    {0x2666, '`'},                                               // ♦ diamond
    {0x00B0, 'f'},                                               // ° degree
    {0x00B1, 'g'},                                               // ± plus or minus
    {0x2264, 'y'},                                               // ≤
    {0x2265, 'z'},                                               // ≥
    {0x03C0, '{'},                                               // π
    {0x00A3, '}'},                                               // £
    {0x00B7, '~'},                                               // · bullet
    {0x2190, ','},                                               // ←
    {0x2192, '+'},                                               // →
    {0x2193, '.'},                                               // ↓
    {0x2191, '-'},                                               // ↑
};

// The VT100 line-drawing character that draws `cp` (ncurses' names: ACS_...);
// 0 for none. Double lines and their joints are drawn single, as the set
// has no others.
char AcsLetter(char32_t cp) {
  for (const AcsName& name : kAcsNames) {
    if (name.cp == cp) return name.letter;
  }
  return 0;
}

// Glyphs near `cp`, nearest first (0 ends them), tried where the set lacks
// `cp` itself.
std::array<char32_t, 2> Nearer(char32_t cp) {
  switch (cp) {
    case 0x2591:
      return {0x2592};  // ░: ▒
    case 0x2593:
      return {0x2588, 0x2592};  // ▓: █ ▒
    case 0x2580:
    case 0x2584:
    case 0x258C:
    case 0x2590:
      return {0x2588};  // ▀ ▄ ▌ ▐: █
    case 0x25A0:
      return {0x2588};  // ■: █
    case 0x25BA:
      return {0x00BB, 0x2192};  // ►: » →
    case 0x25C4:
      return {0x00AB, 0x2190};  // ◄: « ←
    case 0x25B2:
      return {0x2191};  // ▲: ↑
    case 0x25BC:
      return {0x2193};  // ▼: ↓
    case 0x2022:
    case 0x2219:
      return {0x00B7};  // • ∙: ·
    default:
      return {};
  }
}

// On the Linux console in UTF-8: the glyph its fonts have for `cp`.
char32_t LinuxConsoleGlyph(char32_t cp) {
  switch (cp) {
    case 0x2580:
    case 0x2584:
    case 0x258C:
    case 0x2590:
      return 0x2588;  // ▀ ▄ ▌ ▐: █
    case 0x2593:
      return 0x2592;  // ▓: ▒
    case 0x25D9:
      return 0x25CF;  // ◙: ●
    case 0x25D8:
      return 0x25A0;  // ◘: ■
    case 0x25BA:
      return 0x25B6;  // ►: ▶
    case 0x25C4:
      return 0x25C0;  // ◄: ◀
    default:
      return cp;
  }
}

Glyph Utf8(char32_t cp) {
  if (cp < 0x80) return {{static_cast<char>(cp)}, 1, false};
  if (cp < 0x800) {
    return {{static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F))}, 2, false};
  }
  return {{static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
           static_cast<char>(0x80 | (cp & 0x3F))},
          3,
          false};
}

Glyph Byte(char c, bool alternate) { return {{c}, 1, alternate}; }

// The terminal's character for VT100 line-drawing character `letter`, by
// its acsc; 0 when it has none.
char Acs(const AlternateCharset& acs, char letter) {
  if (letter == 0 || acs.enter.empty() || acs.leave.empty()) return 0;
  for (std::size_t i = 0; i + 1 < acs.acsc.size(); i += 2) {
    if (acs.acsc[i] == letter) return acs.acsc[i + 1];
  }
  return 0;
}

}  // namespace

std::optional<std::uint8_t> Charset::ByteOf(char32_t cp) const {
  if (cp >= 0x20 && cp < 0x7F) return static_cast<std::uint8_t>(cp);
  if (cp == 0) return std::nullopt;
  for (std::size_t i = 0; i < high.size(); ++i) {
    if (high[i] == cp) return static_cast<std::uint8_t>(0x80 + i);
  }
  return std::nullopt;
}

GlyphSet MakeGlyphs(const Charset& charset, const AlternateCharset& acs, bool linux_console) {
  GlyphSet set;
  set.alternate = acs;
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    const char32_t cp = ui::Cp437ToUnicode(byte);
    Glyph& glyph = set.glyphs[byte];
    if (charset.utf8) {
      glyph = Utf8(linux_console ? LinuxConsoleGlyph(cp) : cp);
      continue;
    }
    // The set's own character, or the line-drawing one, for the glyph or
    // one near it.
    std::optional<Glyph> found;
    auto look = [&](char32_t candidate) {
      if (found) return;
      if (const std::optional<std::uint8_t> own = charset.ByteOf(candidate)) {
        found = Byte(static_cast<char>(*own), false);
      } else if (const char drawn = Acs(acs, AcsLetter(candidate)); drawn != 0) {
        found = Byte(drawn, true);
      }
    };
    look(cp);
    for (const char32_t near : Nearer(cp)) {
      if (near != 0) look(near);
    }
    glyph = found ? *found : Byte(kAsciiStandIns[byte], false);
    set.uses_alternate = set.uses_alternate || glyph.alternate;
  }
  return set;
}

}  // namespace terminal
