// generator/: the .ASC and .ANS display files and the Generate/Save dialog.
//
// The cells that a display file shows, row by row: what every board's coded
// file is made from, so that each shows the same characters in the same
// colours as the .ANS (generator/board_codes.h).
#pragma once

#include <string_view>
#include <vector>

#include "ui/screen.h"

namespace generator {

// Rows of cells (code page 437 byte, DOS attribute), each up to its last
// cell that is not a blank in the terminal's normal colours.
using CellGrid = std::vector<std::vector<ui::Cell>>;

// The cells that `ansi_bytes` fill on an 80-column terminal tall enough
// never to scroll (generator/display_file.h), without the blank rows below
// the last one written.
CellGrid CellsOfAnsi(std::string_view ansi_bytes);

}  // namespace generator
