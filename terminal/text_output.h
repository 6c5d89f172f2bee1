// terminal/: the terminal backend's parts (terminal_backend.h puts them
// together).
//
// Cells written as text for a pipe or a file, as less, man and git write to
// one: no cursor moves, no terminal modes. Pure but for LocaleGlyphs.
#pragma once

#include <span>
#include <string>

#include "terminal/description/terminal_glyphs.h"
#include "ui/screen.h"

namespace terminal {

// The glyphs of code page 437 in the environment's locale, for text that
// goes to no terminal: UTF-8, or the locale's own set with ASCII stand-ins
// (there is no line-drawing set to switch to); in the C locale ASCII.
GlyphSet LocaleGlyphs();

// `cells`, rows of 80 row by row, as lines of text: each cell its glyph,
// each row ended by "\n". With `colours` each run of an attribute opens
// with its SGR (ANSI's eight colours, bold for the bright foregrounds, as
// the board's callers' terminals show them) and a row that set one ends
// with a reset. Blank cells at a row's end (spaces on black) and blank rows
// at the end are left out.
void AppendCellRows(std::string& out, std::span<const ui::Cell> cells, const GlyphSet& glyphs,
                    bool colours);

}  // namespace terminal
