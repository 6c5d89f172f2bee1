// terminal/render/: the renderer's parts (terminal_renderer.h puts them
// together).
//
// Paint-over stretches: where a short stretch of a glyph that repeats
// interrupts a long run of the same glyph in another colour, the run is
// painted straight through it first and the stretch put back afterwards.
#pragma once

#include <optional>

#include "terminal/render/terminal_renderer.h"
#include "ui/screen.h"

namespace terminal::render {

// `cells` with each short stretch (kMaxOverdrawn cells at most) of a glyph
// that repeats taken into the long run of the same glyph in another colour
// right beside it: painted first, that run goes straight through, and the
// stretch is put right afterwards with its own colour, all such stretches of
// one colour together. Only the rows that differ from `shown` (null: all)
// are looked at, of those in `differ`; nothing when there is no such
// stretch.
std::optional<ui::CellGrid> Overdrawn(const ui::CellGrid& cells, const ui::CellGrid* shown,
                                      const TerminalCaps& caps, ui::RowSet differ = ui::kAllRows);

// True when Overdrawn would give cells, found without making them (an
// optional grid costs a fill of its 4,000 bytes even empty).
bool HasOverdrawn(const ui::CellGrid& cells, const ui::CellGrid* shown, const TerminalCaps& caps,
                  ui::RowSet differ = ui::kAllRows);

}  // namespace terminal::render
