// terminal/render/: the renderer's parts (terminal_renderer.h puts them
// together).
//
// Runs: `count` cells of one glyph in one colour, written as the glyphs one
// by one, as the glyph and a repeat (REP, CSI n b), as an erase (ECH,
// CSI n X) or, at the end of a row, as an erase to its end (EL, CSI K),
// whichever is shortest in the forms the terminal has.
#pragma once

#include <string>

#include "terminal/render/terminal_renderer.h"
#include "ui/screen.h"

namespace terminal::render {

// Writes `count` cells of `cell` from (col, row), where the cursor stands in
// the cell's colours, and moves `state` past them. `glyph_first`: the first
// glyph lands where the row above ended (the terminal wraps it there by
// itself), so it must be a glyph, not an erase.
void AppendRun(std::string& out, const ui::Cell& cell, int count, int col, int row,
               const TerminalCaps& caps, TerminalState& state, bool glyph_first);

}  // namespace terminal::render
