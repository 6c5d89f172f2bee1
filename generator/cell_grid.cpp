#include "generator/cell_grid.h"

#include <algorithm>

#include "generator/display_file.h"

namespace generator {

CellGrid CellsOfAnsi(std::string_view ansi_bytes) {
  const int rows = static_cast<int>(std::count(ansi_bytes.begin(), ansi_bytes.end(), '\n')) + 1;
  const DisplayScreen screen = DisplayFileScreens(ansi_bytes, rows).front();
  CellGrid grid;
  for (int row = 1; row <= rows; ++row) {
    std::vector<ui::Cell> cells;
    int last = 0;
    for (int col = 1; col <= ui::kScreenCols; ++col) {
      if (!(screen.At(col, row) == ui::Cell{})) last = col;
    }
    for (int col = 1; col <= last; ++col) cells.push_back(screen.At(col, row));
    grid.push_back(std::move(cells));
  }
  while (!grid.empty() && grid.back().empty()) grid.pop_back();
  return grid;
}

}  // namespace generator
