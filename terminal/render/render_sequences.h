// terminal/render/: the renderer's parts (terminal_renderer.h puts them
// together).
//
// The sequences a frame is made of, appended to it as they are made without
// a string of their own (a full frame has a few hundred of them), and the
// rules every strategy shares: how an attribute comes out in the terminal's
// colours, and which cells a repeat or an erase can write.
#pragma once

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>

#include "terminal/render/terminal_renderer.h"
#include "ui/cp437.h"
#include "ui/screen.h"

namespace terminal::render {

// What the SGR state of the terminal comes to for an attribute: ANSI colour
// numbers (-1 where colours are not sent), bold and reverse.
struct Pen {
  int fg = -1;
  int bg = -1;
  bool bold = false;
  bool reverse = false;
  bool operator==(const Pen&) const = default;
};

// DOS numbers the colour bits blue, green, red; ANSI red, green, blue.
inline int AnsiColor(int dos_color) {
  return (dos_color & 2) | ((dos_color & 1) << 2) | ((dos_color & 4) >> 2);
}

// The pen of attribute `attr` on a terminal of `colors` (16, 8, or 0).
inline Pen PenFor(std::uint8_t attr, int colors) {
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x07;
  Pen pen;
  if (colors >= 16) {
    pen.fg = ((fg & 8) != 0 ? 90 : 30) + AnsiColor(fg & 7);
    pen.bg = 40 + AnsiColor(bg);
  } else if (colors > 0) {
    pen.fg = 30 + AnsiColor(fg & 7);
    pen.bg = 40 + AnsiColor(bg);
    pen.bold = (fg & 8) != 0;
  } else {
    // As a monochrome display shows it.
    pen.bold = (fg & 8) != 0;
    pen.reverse = bg == 7;
  }
  return pen;
}

inline void AppendNumber(std::string& out, int value) {
  char digits[12];
  const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, static_cast<std::size_t>(end.ptr - digits));
}

inline std::size_t NumberSize(int value) {
  std::size_t size = value < 0 ? 2 : 1;
  for (value = value < 0 ? -value : value; value >= 10; value /= 10) ++size;
  return size;
}

// SGR from `from` (null: unknown) to `to`. Turning bold or reverse off goes
// through a reset, which every terminal knows.
void AppendSgr(std::string& out, const Pen* from, const Pen& to);

// CSI with a count that the terminal takes as 1 when left out.
inline void AppendCsi(std::string& out, int count, char final_byte) {
  out += "\033[";
  if (count != 1) AppendNumber(out, count);
  out += final_byte;
}

inline std::size_t CsiSize(int count) { return 3 + (count != 1 ? NumberSize(count) : 0); }

inline std::string Csi(int count, char final_byte) {
  std::string s;
  AppendCsi(s, count, final_byte);
  return s;
}

// The absolute move to (col, row), 1-based, its defaults left out.
std::string Cup(int col, int row);

// The terminal's row that shows the screen's `row`.
inline int TerminalRow(const TerminalCaps& caps, int row) { return row - caps.first_row + 1; }

// Where cell (col, row), 1-based, stands in a grid.
inline std::size_t Index(int col, int row) {
  return static_cast<std::size_t>((row - 1) * ui::kScreenCols + (col - 1));
}

// Rows of which the terminal's cells are not known: painted whole.
using RowSet = std::array<bool, ui::kScreenRows + 1>;

// What byte `ch` is sent as.
inline Glyph GlyphFor(const TerminalCaps& caps, std::uint8_t ch) {
  if (caps.glyphs) return caps.glyphs->glyphs[ch];
  const ui::Utf8Glyph utf8 = ui::Cp437ToUtf8(ch);
  return {
      {utf8.bytes[0], utf8.bytes[1], utf8.bytes[2]}, static_cast<std::uint8_t>(utf8.size), false};
}

// Whether the glyphs shift between the normal and the line-drawing set.
inline bool Shifts(const TerminalCaps& caps) { return caps.glyphs && caps.glyphs->uses_alternate; }

// Into the line-drawing set or out of it, unless the terminal is there.
inline void AppendShift(std::string& out, const TerminalCaps& caps, TerminalState& state,
                        bool alternate) {
  if (!Shifts(caps) || state.alternate == alternate) return;
  out += alternate ? caps.glyphs->alternate.enter : caps.glyphs->alternate.leave;
  state.alternate = alternate;
}

// The glyph in the set it is drawn in.
inline void AppendGlyph(std::string& out, const TerminalCaps& caps, TerminalState& state,
                        const Glyph& glyph) {
  AppendShift(out, caps, state, glyph.alternate);
  out.append(glyph.bytes, glyph.size);
}

inline bool Repeats(const TerminalCaps& caps, std::uint8_t ch) {
  return caps.rep && (caps.rep_multibyte || GlyphFor(caps, ch).size == 1);
}

// Erased cells are spaces in the background in effect. Without colours a
// background is reverse video, which erasing does not give.
inline bool ErasesInColour(const TerminalCaps& caps) { return caps.bce && caps.colors > 0; }

inline bool Erases(const TerminalCaps& caps, std::uint8_t ch) {
  return caps.ech && ErasesInColour(caps) && ch == ' ';
}

}  // namespace terminal::render
