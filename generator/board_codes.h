// generator/: the .ASC and .ANS display files and the Generate/Save dialog.
//
// The boards' own colour codes: each encoder turns the cells of a display
// file (generator/cell_grid.h) into the bytes of one package's display
// file, row by row, each row ended by CR LF. A row begins with its first
// cell's whole colour and ends by going back to light grey on black, so
// nothing bleeds into the next row; between, a code is written where the
// colour changes.
//
// Text that the board would read as a code is written so that it shows as
// typed, with the package's own codes: the character that starts a code is
// followed at once by a code that sets the colour already in effect, which
// changes nothing on the screen and leaves the character nothing to start a
// code with.
#pragma once

#include <string>

#include "generator/cell_grid.h"

namespace generator {

// Pipe codes, as Mystic, ENiGMA, WWIV and Renegade read them: "|00" to
// "|15" a foreground, "|16" to "|23" a background. A "|" of the text is
// followed by the foreground's code. (No clear-screen code: the packages
// have none in common.)
std::string PipeCodedBytes(const CellGrid& grid);

// Synchronet's Ctrl-A codes: Ctrl-A and K, B, G, C, R, M, Y, W for the
// foreground, H for high intensity, 0 to 7 for the background, N for
// normal, L to clear the screen. A Ctrl-A of the text is written as
// Ctrl-A A; an "@" (which starts an @-code) is followed by the foreground's
// code again.
std::string CtrlACodedBytes(const CellGrid& grid, bool clear_screen);

// PCBoard's @X codes: "@X", the background and the foreground as hex
// digits; "@CLS@" clears the screen. An "@" of the text is followed by the
// @X code of the colour in effect.
std::string PcboardCodedBytes(const CellGrid& grid, bool clear_screen);

enum class Charset { kCp437, kUtf8 };

// ANSI colour sequences, the characters in code page 437 or in UTF-8 (for
// the SSH and telnet clients of today); "ESC[2J" clears the screen.
std::string AnsiCodedBytes(const CellGrid& grid, Charset charset, bool clear_screen);

}  // namespace generator
