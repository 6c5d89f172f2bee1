// generator/: the display files, NAME.ASC and NAME.ANS: writing them, and
// reading one back as a caller sees it.
//
// A display file as a caller's terminal shows it: an ANSI terminal of 80
// columns in code page 437, as the board's callers have (an ANSI.SYS-like
// terminal), played on screens of a given height. Pure: bytes in, screens
// out, for --view to show one after another.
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
