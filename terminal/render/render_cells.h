// terminal/render/: the renderer's parts (terminal_renderer.h puts them
// together).
//
// The cell diff: the cells of the new screen that differ from those the
// terminal shows, in runs of one cell, and the cursor's moves between them,
// each the shortest of an absolute move, a relative one, a carriage return,
// one-byte controls (LF, BS, HT to the tab stops it sets) or writing
// through a few unchanged cells, in the forms the terminal has. Colours go
// out only where they differ from those in effect.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "terminal/render/render_sequences.h"
#include "terminal/render/terminal_renderer.h"
#include "ui/screen.h"

namespace terminal::render {

// Moves the cursor to (col, row) unless it is there. The cells written
// through are those of `cells`, the frame being drawn.
void MoveTo(std::string& out, TerminalState& state, const ui::CellGrid& cells, int col, int row,
            const TerminalCaps& caps);

// The cursor in `shape`, through the visibility the terminal has and, where
// it sets shapes, DECSCUSR.
void SetCursor(std::string& out, ui::CursorShape shape, const TerminalCaps& caps,
               TerminalState& state);

// The cursor at the screen's cell and in its shape.
void PlaceCursor(std::string& out, const ui::Screen& screen, const TerminalCaps& caps,
                 TerminalState& state);

// Writes the cells of `cells` that differ from `shown` (null: every cell),
// and every cell of the rows in `unknown` (null: none): row by row, or
// `by_colour`, all the cells of one colour before those of the next (after a
// scroll the changed cells are the same few columns of every row, in colours
// that alternate from row to row). Only the rows in `differ` are compared
// with `shown`; the others are known to stand right. Stops as soon as `out`
// holds `limit` bytes or more (from the start, too): a frame that long is of
// no use to the caller, and `state` is then not the terminal's.
void AppendChanges(std::string& out, const ui::CellGrid& cells, const ui::CellGrid* shown,
                   const RowSet* unknown, const TerminalCaps& caps, TerminalState& state,
                   bool by_colour = false, ui::RowSet differ = ui::kAllRows,
                   std::size_t limit = SIZE_MAX);

}  // namespace terminal::render
