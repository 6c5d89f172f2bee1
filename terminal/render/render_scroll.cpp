#include "terminal/render/render_scroll.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace terminal::render {
namespace {

bool SameRow(const ui::CellGrid& a, int row_a, const ui::CellGrid& b, int row_b) {
  // Cells are two bytes and nothing else, so rows compare as bytes.
  static_assert(sizeof(ui::Cell) == 2);
  return std::memcmp(&a[Index(1, row_a)], &b[Index(1, row_b)],
                     sizeof(ui::Cell) * ui::kScreenCols) == 0;
}

int EqualCells(const ui::CellGrid& a, int row_a, const ui::CellGrid& b, int row_b) {
  // Each cell as the two bytes it is, which the compiler compares many at a
  // time (this runs for every row at every distance a scroll may move).
  const ui::Cell* const x = &a[Index(1, row_a)];
  const ui::Cell* const y = &b[Index(1, row_b)];
  int equal = 0;
  for (int col = 0; col < ui::kScreenCols; ++col) {
    std::uint16_t u = 0;
    std::uint16_t v = 0;
    std::memcpy(&u, x + col, sizeof u);
    std::memcpy(&v, y + col, sizeof v);
    equal += u == v ? 1 : 0;
  }
  return equal;
}

}  // namespace

std::optional<Scroll> FindScroll(const ui::CellGrid& shown, const ui::CellGrid& cells,
                                 const TerminalCaps& caps, ui::RowSet differ) {
  const bool up = caps.csr && (caps.indn || caps.ind);
  const bool down = caps.csr && (caps.rin || caps.ri);
  if (!up && !down) return std::nullopt;
  constexpr int kRows = ui::kScreenRows;
  // A scroll costs a dozen bytes and disturbs whole rows: not for a row or
  // two. The rows above first_row are not shown: none of them scrolls.
  int changed_rows = 0;
  for (int row = caps.first_row; row <= kRows; ++row) {
    changed_rows += (differ & ui::RowBit(row)) != 0 && !SameRow(cells, row, shown, row) ? 1 : 0;
  }
  if (changed_rows < 3) return std::nullopt;
  std::array<int, kRows + 1> same{};
  for (int row = 1; row <= kRows; ++row) {
    same[row] =
        (differ & ui::RowBit(row)) != 0 ? EqualCells(cells, row, shown, row) : ui::kScreenCols;
  }
  // Prefix sums, over the rows, of the cells gained by moving and of those
  // lost when a row is brought in blank.
  std::array<int, kRows + 1> lost{};
  for (int row = 1; row <= kRows; ++row) lost[row] = lost[row - 1] + same[row];
  constexpr int kMinGain = 24;
  std::optional<Scroll> best;
  int best_gain = kMinGain;
  for (int by = -(kRows - 2); by <= kRows - 2; ++by) {
    if (by == 0 || (by > 0 && !up) || (by < 0 && !down)) continue;
    const int n = by > 0 ? by : -by;
    // gained[row]: the cells right on `row` when it shows shown's row + by.
    std::array<int, kRows + 1> gained{};
    for (int row = 1; row <= kRows; ++row) {
      const int from = row + by;
      const int gain = from >= 1 && from <= kRows ? EqualCells(cells, row, shown, from) - same[row]
                                                  : -ui::kScreenCols;
      gained[row] = gained[row - 1] + gain;
    }
    // Up: top..bottom-n show what stood n rows lower, bottom-n+1..bottom
    // come in blank. Down: top+n..bottom move, top..top+n-1 are new. Either
    // way the gain is a part that depends on the top alone plus one that
    // depends on the bottom alone:
    //   up:   gained[bottom - n] - lost[bottom] + lost[bottom - n]  - gained[top - 1]
    //   down: gained[bottom]  - gained[top + n - 1] - lost[top + n - 1] + lost[top - 1]
    // so each top needs only the best bottom from top + n on (the first of
    // equals), and the scroll found is the first of the best in the order
    // of (by, top, bottom).
    auto bottom_part = [&](int bottom) {
      return by > 0 ? gained[bottom - n] - lost[bottom] + lost[bottom - n] : gained[bottom];
    };
    std::array<int, kRows + 2> best_bottom{};  // from `bottom` on: the first of the best
    best_bottom[kRows + 1] = 0;
    for (int bottom = kRows; bottom >= 1 + n; --bottom) {
      const int later = best_bottom[bottom + 1];
      best_bottom[bottom] = later != 0 && bottom_part(later) > bottom_part(bottom) ? later : bottom;
    }
    for (int top = caps.first_row; top + n <= kRows; ++top) {
      const int bottom = best_bottom[top + n];
      const int top_part =
          by > 0 ? -gained[top - 1] : -gained[top + n - 1] - lost[top + n - 1] + lost[top - 1];
      const int gain = bottom_part(bottom) + top_part;
      if (gain > best_gain) {
        best_gain = gain;
        best = Scroll{top, bottom, by};
      }
    }
  }
  return best;
}

// `scroll` narrowed to the columns that gain by it, where the terminal keeps
// left and right margins; nothing when that is the whole row.
std::optional<Scroll> NarrowScroll(const Scroll& scroll, const ui::CellGrid& shown,
                                   const ui::CellGrid& cells, const TerminalCaps& caps) {
  if (!caps.lr_margins) return std::nullopt;
  const int n = scroll.by > 0 ? scroll.by : -scroll.by;
  const int new_top = scroll.by > 0 ? scroll.bottom - n + 1 : scroll.top;
  const int new_bottom = new_top + n - 1;
  // The cells right after the scroll less those right before, column by
  // column; then the columns with the largest sum (Kadane's way).
  int best = 0;
  int best_left = 0;
  int best_right = 0;
  int sum = 0;
  int left = 1;
  for (int col = 1; col <= ui::kScreenCols; ++col) {
    int gain = 0;
    for (int row = scroll.top; row <= scroll.bottom; ++row) {
      const ui::Cell& want = cells[Index(col, row)];
      const int before = want == shown[Index(col, row)] ? 1 : 0;
      if (row >= new_top && row <= new_bottom) {
        gain -= before;
      } else {
        gain += (want == shown[Index(col, row + scroll.by)] ? 1 : 0) - before;
      }
    }
    if (sum <= 0) {
      sum = 0;
      left = col;
    }
    sum += gain;
    if (sum > best) {
      best = sum;
      best_left = left;
      best_right = col;
    }
  }
  if (best <= 0 || (best_left == 1 && best_right == ui::kScreenCols)) return std::nullopt;
  Scroll narrow = scroll;
  narrow.left = best_left;
  narrow.right = best_right;
  return narrow;
}

void AppendScroll(std::string& out, const Scroll& scroll, const ui::CellGrid& cells,
                  const TerminalCaps& caps, TerminalState& state, ui::CellGrid& shown,
                  RowSet& unknown) {
  const int n = scroll.by > 0 ? scroll.by : -scroll.by;
  const int new_top = scroll.by > 0 ? scroll.bottom - n + 1 : scroll.top;
  const int new_bottom = new_top + n - 1;
  const bool erase_known = ErasesInColour(caps);
  std::uint8_t blank = state.attr.value_or(0x07);
  if (erase_known) {
    // The colours of the spaces most of the new rows want.
    std::array<int, 256> spaces{};
    for (int row = new_top; row <= new_bottom; ++row) {
      for (int col = scroll.left; col <= scroll.right; ++col) {
        const ui::Cell& cell = cells[Index(col, row)];
        if (cell.ch == ' ') ++spaces[cell.attr];
      }
    }
    const auto most = std::max_element(spaces.begin(), spaces.end());
    if (*most > 0) blank = static_cast<std::uint8_t>(most - spaces.begin());
    const Pen pen = PenFor(state.attr.value_or(0), caps.colors);
    AppendSgr(out, state.attr ? &pen : nullptr, PenFor(blank, caps.colors));
    state.attr = blank;
  }
  const bool narrow = scroll.left != 1 || scroll.right != ui::kScreenCols;
  if (narrow) {
    out +=
        "\033[?69h\033[" + std::to_string(scroll.left) + ';' + std::to_string(scroll.right) + 's';
  }
  out += "\033[" + std::to_string(TerminalRow(caps, scroll.top)) + ';' +
         std::to_string(TerminalRow(caps, scroll.bottom)) + 'r';
  // IND and RI scroll only with the cursor between the margins.
  if (scroll.by > 0) {
    if (caps.indn) {
      out += Csi(n, 'S');
    } else {
      out += Cup(scroll.left, TerminalRow(caps, scroll.bottom));
      out.append(static_cast<std::size_t>(n), '\n');
    }
  } else if (caps.rin) {
    out += Csi(n, 'T');
  } else {
    out += Cup(scroll.left, TerminalRow(caps, scroll.top));
    for (int i = 0; i < n; ++i) out += "\033M";
  }
  // The margins back to the whole row, and the mode off, so that ESC [ s
  // means what it means elsewhere.
  if (narrow) out += "\033[s\033[?69l";
  out += "\033[r";
  state.col = 0;
  state.row = 0;
  state.wrap_row = 0;

  const ui::CellGrid before = shown;
  for (int row = scroll.top; row <= scroll.bottom; ++row) {
    const int from = row + scroll.by;
    for (int col = scroll.left; col <= scroll.right; ++col) {
      if (row >= new_top && row <= new_bottom) {
        shown[Index(col, row)] = ui::Cell{' ', blank};
      } else {
        shown[Index(col, row)] = before[Index(col, from)];
      }
    }
    if (row >= new_top && row <= new_bottom && !erase_known) unknown[row] = true;
  }
}

}  // namespace terminal::render
