// terminal/description/: the terminal backend's parts (terminal_backend.h puts
// them together).
//
// The terminal's terminfo entry, read through ncurses: the only code that
// touches curses. Only the entry is read; the screen is drawn by the
// renderer and nothing else writes to the terminal. Once loaded the entry
// stays loaded: WriteFarewell still asks it for the colours.
#pragma once

#include <string>

#include "terminal/description/terminal_description.h"

namespace terminal {

// Loads the entry of the terminal on standard output (TERM), unless one is
// loaded; false when there is none or it cannot be read.
bool LoadTerminfo();

// Why LoadTerminfo found none, to follow the terminal's name in a message.
std::string WhyNoTerminfo();

// The capabilities of the loaded entry.
TerminfoEntry ReadTerminfo();

// The number of colours of the loaded entry; 0 when it has none, or none is
// loaded.
int TerminfoColors();

}  // namespace terminal
