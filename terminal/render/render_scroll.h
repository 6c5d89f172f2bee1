// terminal/render/: the renderer's parts (terminal_renderer.h puts them
// together).
//
// Scrolls: when a block of rows moved up or down (a text field scrolled),
// found by comparing the rows of the old and the new screen, the terminal
// scrolls them in a scroll region (DECSTBM with SU/SD, or IND/RI), narrowed
// to columns where it keeps left and right margins (DECLRMM, DECSLRM); the
// cell diff then puts right what the scroll got wrong.
#pragma once

#include <optional>
#include <string>

#include "terminal/render/render_sequences.h"
#include "terminal/render/terminal_renderer.h"
#include "ui/screen.h"

namespace terminal::render {

// Rows top..bottom moved by `by` rows: up when positive, down when negative;
// only columns left..right of them where those are not the whole row.
struct Scroll {
  int top = 0;
  int bottom = 0;
  int by = 0;
  int left = 1;
  int right = ui::kScreenCols;
};

// The scroll of one block of rows that leaves the most cells of `cells`
// right on a terminal showing `shown`, when that is a good many more than
// stand right already. The rows that a scroll brings in are counted as
// wrong. The rows not in `differ` are known to stand right.
std::optional<Scroll> FindScroll(const ui::CellGrid& shown, const ui::CellGrid& cells,
                                 const TerminalCaps& caps, ui::RowSet differ = ui::kAllRows);

// `scroll` narrowed to the columns that gain by it, where the terminal keeps
// left and right margins; nothing when that is the whole row.
std::optional<Scroll> NarrowScroll(const Scroll& scroll, const ui::CellGrid& shown,
                                   const ui::CellGrid& cells, const TerminalCaps& caps);

// Scrolls the terminal as `scroll` says and moves the rows of `shown` with
// it. The rows brought in hold spaces in the background in effect where the
// terminal erases so (bce); elsewhere they are added to `unknown`.
void AppendScroll(std::string& out, const Scroll& scroll, const ui::CellGrid& cells,
                  const TerminalCaps& caps, TerminalState& state, ui::CellGrid& shown,
                  RowSet& unknown);

}  // namespace terminal::render
