// generator/: the display files, NAME.ASC and NAME.ANS: writing them, and
// reading one back as a caller sees it.
//
// A display file as a caller's terminal shows it: an ANSI terminal of 80
// columns in code page 437, as the board's callers have (an ANSI.SYS-like
// terminal), played on screens of a given height. Pure: bytes in, screens
// out, for --view to show one after another.
//
// What is understood: every byte as its code page 437 glyph, except the
// controls CR, LF, BS, TAB, BEL and NUL (which show nothing), ESC, and 0x1A,
// which ends the text (what follows it is no part of the display: a SAUCE
// record, say); and the sequences ESC [ ... m (colours: 0, 1 and 22 bold
// for a bright foreground, 5 and 25 blink, 7 and 27 reverse, 30-37 and 39,
// 40-47 and 49), J (2: the screen cleared and the cursor home; 0 and 1:
// below and above the cursor), K (the row, from, up to, or all of it), H
// and f (the cursor's position), A, B, C, D (its moves), s and u (saved and
// restored). Other sequences are skipped. A glyph written in the 80th
// column leaves the cursor there, and the next glyph goes to column 1 of
// the row below (the wrap of VT100s and their heirs). Erasing fills with
// spaces in the colours in effect.
//
// Where the caller's terminal would scroll, the viewer's screen is full: the
// screen so far is one of the result, and the text goes on at the top of a
// blank one. ESC [ 2 J likewise starts a new screen, after the one it clears
// when anything is on it, so that the operator sees all that the caller
// does, a screen at a time.
#pragma once

#include <string_view>
#include <vector>

#include "ui/screen.h"

namespace generator {

// One screen of a display file: `rows` rows of 80 cells, row by row, in the
// screen model's cells (code page 437 byte, DOS attribute).
struct DisplayScreen {
  std::vector<ui::Cell> cells;
  const ui::Cell& At(int col, int row) const {
    return cells[static_cast<std::size_t>((row - 1) * ui::kScreenCols + col - 1)];
  }
};

// The screens that `bytes` fill on a terminal of 80 columns and `rows` rows
// (at least 1), in order; at least one, blank for an empty file.
std::vector<DisplayScreen> DisplayFileScreens(std::string_view bytes, int rows);

}  // namespace generator
