// --view NAME.ANS (or .ASC, or another board's file): a display file shown
// on the operator's terminal as a caller's 80-column code page 437 ANSI
// terminal shows it (generator/display_file.h), a board's codes turned into
// the ANSI the board sends (generator/board_file_view.h), a screen of 24
// rows at a time (23 on a terminal of 24 rows, which does not show the
// screen's row 1, so that no row of the file goes unseen), with a prompt on
// the 25th row: a key shows the next screen, PgUp, Up, b or Backspace the
// one before, Q or Esc ends the view, and a key on the last screen ends it
// too. The terminal is then restored as the program found it, its colours
// included.
#pragma once

#include <string>
#include <string_view>

#include "ui/toolkit.h"

namespace app {

// The rows of a screen of the file on a display that shows the screen
// from `first_row_shown` on; the row below them holds the prompt.
int ViewRows(int first_row_shown);
// The most of a file that is read: far more than any display file, and
// little enough to hold in memory.
inline constexpr std::size_t kViewMaxBytes = 4 << 20;

// The bytes of `path`, up to kViewMaxBytes. Throws os::FileError.
std::string ReadDisplayFile(const std::string& path);

// Shows `bytes`, the display file `name`, screen by screen until the
// operator leaves. Throws ui::Interrupted as the toolkit's waits do.
void ViewDisplayFile(ui::Toolkit& toolkit, std::string_view name, std::string_view bytes);

// The prompt below screen `index` (0-based) of `count`.
std::string ViewPrompt(std::string_view name, std::size_t index, std::size_t count);

}  // namespace app
