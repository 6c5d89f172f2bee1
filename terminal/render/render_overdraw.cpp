#include "terminal/render/render_overdraw.h"

#include <cstring>

#include "terminal/render/render_sequences.h"

namespace terminal::render {
namespace {

constexpr int kMaxOverdrawn = 3;
constexpr int kMinRun = 4;

// Calls `take(row, start, end, into)` for each stretch [start, end) of a
// row that is to be taken into the run of `into`, row by row and from the
// left; stops when it returns false.
template <typename Take>
void ForEachStretch(const ui::CellGrid& cells, const ui::CellGrid* shown, const TerminalCaps& caps,
                    ui::RowSet differ, Take take) {
  for (int row = caps.first_row; row <= ui::kScreenRows; ++row) {
    if (shown != nullptr && ((differ & ui::RowBit(row)) == 0 ||
                             std::memcmp(&cells[Index(1, row)], &(*shown)[Index(1, row)],
                                         sizeof(ui::Cell) * ui::kScreenCols) == 0)) {
      continue;
    }
    // The runs of one cell along the row: [start, end) each, each end
    // found once.
    const ui::Cell* const line = &cells[Index(1, row)];
    auto at = [line](int col) -> const ui::Cell& { return line[col - 1]; };
    auto run_end = [&at](int start) {
      int end = start + 1;
      while (end <= ui::kScreenCols && at(end) == at(start)) ++end;
      return end;
    };
    int before_start = 0;  // the run before, 0 when none
    int end = run_end(1);
    for (int start = 1; start <= ui::kScreenCols;) {
      const int next_end = end <= ui::kScreenCols ? run_end(end) : end;
      const ui::Cell& cell = at(start);
      if (end - start <= kMaxOverdrawn) {
        const ui::Cell* into = nullptr;
        if (end <= ui::kScreenCols && next_end - end >= kMinRun && at(end).ch == cell.ch) {
          into = &at(end);
        } else if (before_start != 0 && start - before_start >= kMinRun &&
                   at(before_start).ch == cell.ch) {
          into = &at(before_start);
        }
        if (into != nullptr && Repeats(caps, cell.ch) && !take(row, start, end, *into)) return;
      }
      before_start = start;
      start = end;
      end = next_end;
    }
  }
}

}  // namespace

std::optional<ui::CellGrid> Overdrawn(const ui::CellGrid& cells, const ui::CellGrid* shown,
                                      const TerminalCaps& caps, ui::RowSet differ) {
  std::optional<ui::CellGrid> overdrawn;
  ForEachStretch(cells, shown, caps, differ, [&](int row, int start, int end, ui::Cell into) {
    if (!overdrawn) overdrawn = cells;
    for (int col = start; col < end; ++col) (*overdrawn)[Index(col, row)] = into;
    return true;
  });
  return overdrawn;
}

bool HasOverdrawn(const ui::CellGrid& cells, const ui::CellGrid* shown, const TerminalCaps& caps,
                  ui::RowSet differ) {
  bool any = false;
  ForEachStretch(cells, shown, caps, differ, [&any](int, int, int, ui::Cell) {
    any = true;
    return false;
  });
  return any;
}

}  // namespace terminal::render
