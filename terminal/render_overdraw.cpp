#include "terminal/render_overdraw.h"

#include <cstring>

#include "terminal/render_sequences.h"

namespace terminal::render {

std::optional<ui::CellGrid> Overdrawn(const ui::CellGrid& cells, const ui::CellGrid* shown,
                                      const TerminalCaps& caps) {
  constexpr int kMaxOverdrawn = 3;
  constexpr int kMinRun = 4;
  std::optional<ui::CellGrid> overdrawn;
  for (int row = caps.first_row; row <= ui::kScreenRows; ++row) {
    if (shown != nullptr && std::memcmp(&cells[Index(1, row)], &(*shown)[Index(1, row)],
                                        sizeof(ui::Cell) * ui::kScreenCols) == 0) {
      continue;
    }
    // The runs of one cell along the row: [start, end) each.
    auto run_end = [&](int start) {
      int end = start + 1;
      while (end <= ui::kScreenCols && cells[Index(end, row)] == cells[Index(start, row)]) ++end;
      return end;
    };
    int before_start = 0;  // the run before, 0 when none
    for (int start = 1; start <= ui::kScreenCols;) {
      const int end = run_end(start);
      const ui::Cell& cell = cells[Index(start, row)];
      if (end - start <= kMaxOverdrawn && Repeats(caps, cell.ch)) {
        const ui::Cell* into = nullptr;
        if (end <= ui::kScreenCols && run_end(end) - end >= kMinRun &&
            cells[Index(end, row)].ch == cell.ch) {
          into = &cells[Index(end, row)];
        } else if (before_start != 0 && start - before_start >= kMinRun &&
                   cells[Index(before_start, row)].ch == cell.ch) {
          into = &cells[Index(before_start, row)];
        }
        if (into != nullptr) {
          if (!overdrawn) overdrawn = cells;
          for (int col = start; col < end; ++col) (*overdrawn)[Index(col, row)] = *into;
        }
      }
      before_start = start;
      start = end;
    }
  }
  return overdrawn;
}

}  // namespace terminal::render
