#include "terminal/render/render_cells.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "terminal/render/render_runs.h"

namespace terminal::render {
namespace {

// Writing through unchanged cells is tried for gaps up to this long: a
// relative move over fewer than 10 cells costs 3 or 4 bytes, so a longer
// run of even one-byte glyphs never wins.
constexpr int kMaxWriteThrough = 4;
// A move by one-byte controls (LF, BS, HT) is tried up to this many: a CSI
// move costs 3 or 4 bytes.
constexpr int kMaxSingleMoves = 3;
// A tab stop is set at a column that the cursor is moved to for this many of
// a frame's runs.
constexpr int kMinTabUses = 4;

using TabStops = std::bitset<ui::kScreenCols>;

// How many HTs take the cursor from column `from` to `to`: the tab stops
// after `from` up to `to`, which must have one; 0 when it has none or lies
// to the left.
int TabsTo(const TabStops& stops, int from, int to) {
  if (to <= from || !stops.test(static_cast<std::size_t>(to - 1))) return 0;
  int count = 0;
  for (int col = from + 1; col <= to; ++col) {
    count += stops.test(static_cast<std::size_t>(col - 1)) ? 1 : 0;
  }
  return count;
}

// The cheapest way along `row` from column `from` to `to` with the cursor
// already on that row, in the forms the terminal has; nothing when it has
// none. Writing through the cells between is an option when they are all in
// the colours in effect (`pen`, when known) and in the character set in
// effect (`alternate`); HTs, from here or after a CR, where the terminal's
// tab stops are known (`tabs`).
std::optional<std::string> HorizontalMove(const ui::CellGrid& cells, int row, int from, int to,
                                          const TerminalCaps& caps, const Pen* pen,
                                          std::optional<bool> alternate, const TabStops* tabs) {
  if (from == to) return std::string();
  std::optional<std::string> best;
  auto consider = [&best](std::string candidate) {
    if (!best || candidate.size() < best->size()) best = std::move(candidate);
  };
  if (to == 1) consider("\r");
  if (tabs != nullptr) {
    if (const int n = TabsTo(*tabs, from, to); n > 0 && n <= kMaxSingleMoves) {
      consider(std::string(static_cast<std::size_t>(n), '\t'));
    }
    if (const int n = TabsTo(*tabs, 1, to); n > 0 && n < kMaxSingleMoves) {
      std::string after_cr(static_cast<std::size_t>(n) + 1, '\t');
      after_cr[0] = '\r';
      consider(std::move(after_cr));
    }
  }
  if (caps.moves.hpa) consider(Csi(to, 'G'));
  if (to > from) {
    if (caps.moves.cuf) consider(Csi(to - from, 'C'));
    if (pen != nullptr && to - from <= kMaxWriteThrough) {
      std::string through;
      bool possible = true;
      for (int col = from; col < to && possible; ++col) {
        const ui::Cell& cell = cells[Index(col, row)];
        const Glyph glyph = GlyphFor(caps, cell.ch);
        possible = PenFor(cell.attr, caps.colors) == *pen &&
                   (!Shifts(caps) || alternate == glyph.alternate);
        through.append(glyph.bytes, glyph.size);
      }
      if (possible) consider(std::move(through));
    }
  } else {
    if (caps.moves.cub) consider(Csi(from - to, 'D'));
    if (caps.bs_left && from - to <= kMaxSingleMoves) {
      consider(std::string(static_cast<std::size_t>(from - to), '\b'));
    }
  }
  return best;
}

}  // namespace

void MoveTo(std::string& out, TerminalState& state, const ui::CellGrid& cells, int col, int row,
            const TerminalCaps& caps) {
  if (state.col == col && state.row == row) return;
  state.wrap_row = 0;
  std::string best = Cup(col, TerminalRow(caps, row));
  const bool vertical =
      row == state.row ||
      (row < state.row ? caps.moves.cuu
                       : caps.moves.cud || (caps.lf_down && row - state.row <= kMaxSingleMoves));
  if (state.col > 0 && state.row > 0 && vertical) {
    const Pen pen = PenFor(state.attr.value_or(0), caps.colors);
    std::string relative;
    if (row < state.row) relative = Csi(state.row - row, 'A');
    if (row > state.row) {
      // A line feed scrolls only on the bottom row, which a move down never
      // starts from.
      const int down = row - state.row;
      relative = caps.lf_down && down <= kMaxSingleMoves
                     ? std::string(static_cast<std::size_t>(down), '\n')
                     : Csi(down, 'B');
    }
    const std::optional<std::string> along =
        HorizontalMove(cells, row, state.col, col, caps, state.attr ? &pen : nullptr,
                       state.alternate, state.tab_stops ? &*state.tab_stops : nullptr);
    if (along) {
      relative += *along;
      if (relative.size() < best.size()) best = std::move(relative);
    }
  }
  out += best;
  state.col = col;
  state.row = row;
}

void SetCursor(std::string& out, ui::CursorShape shape, const TerminalCaps& caps,
               TerminalState& state) {
  if (state.cursor == shape) return;
  // Visibility levels: hidden, normal, very visible. With DECSCUSR both
  // visible shapes are the normal cursor in a shape of its own.
  auto level = [&caps](ui::CursorShape s) {
    if (s == ui::CursorShape::kHidden) return 0;
    if (s == ui::CursorShape::kLowerHalf && !caps.sets_cursor_shape) return 2;
    return 1;
  };
  if (!state.cursor || level(*state.cursor) != level(shape)) {
    switch (level(shape)) {
      case 0:
        out += caps.civis;
        break;
      case 1:
        out += caps.cnorm;
        break;
      default:
        out += caps.cvvis;
        break;
    }
  }
  if (caps.sets_cursor_shape && shape != ui::CursorShape::kHidden) {
    out += shape == ui::CursorShape::kUnderline ? "\033[4 q" : "\033[2 q";
    state.shape_sent = true;
  }
  state.cursor = shape;
}

namespace {

struct Run {
  int col;
  int row;
  int count;
};

// Room for a run a cell, on the stack and not filled in beforehand: a
// frame takes no memory of its own for them.
struct Runs {
  std::array<Run, ui::kScreenRows * ui::kScreenCols> items;
  std::size_t size = 0;
  void push_back(const Run& run) { items[size++] = run; }
  const Run* begin() const { return items.data(); }
  const Run* end() const { return items.data() + size; }
};

// The columns that get a tab stop when the cursor first comes to them.
using TabColumns = std::array<bool, ui::kScreenCols + 1>;

// The runs of cells of `cells` that differ from `shown`, row by row, as
// AppendChanges says.
void FindRuns(Runs& found, const ui::CellGrid& cells, const ui::CellGrid* shown,
              const RowSet* unknown, const TerminalCaps& caps, ui::RowSet differ) {
  for (int row = caps.first_row; row <= ui::kScreenRows; ++row) {
    const bool whole = shown == nullptr || (unknown != nullptr && (*unknown)[row]);
    if (!whole && (differ & ui::RowBit(row)) == 0) continue;  // the same, as the caller knows
    const ui::Cell* want = &cells[Index(1, row)];
    const ui::Cell* have = whole ? nullptr : &(*shown)[Index(1, row)];
    // Cells are two bytes and nothing else, so rows compare as bytes.
    static_assert(sizeof(ui::Cell) == 2);
    if (have != nullptr && std::memcmp(have, want, sizeof(ui::Cell) * ui::kScreenCols) == 0) {
      continue;  // the row as it stands
    }
    // Columns from 0 here.
    for (int col = 0; col < ui::kScreenCols;) {
      if (have != nullptr && have[col] == want[col]) {
        // Past unchanged cells four at a time.
        ++col;
        while (col + 4 <= ui::kScreenCols &&
               std::memcmp(have + col, want + col, 4 * sizeof(ui::Cell)) == 0) {
          col += 4;
        }
        continue;
      }
      const ui::Cell cell = want[col];
      // A run of the same cell up to the last one that changed; the cells
      // between that did not change are written over with what they hold.
      int count = 1;
      if (Repeats(caps, cell.ch) || Erases(caps, cell.ch)) {
        int c = col + 1;
        if (have == nullptr) {
          while (c < ui::kScreenCols && want[c] == cell) ++c;
          count = c - col;
        } else {
          for (; c < ui::kScreenCols && want[c] == cell; ++c) {
            if (have[c] != cell) count = c - col + 1;
          }
        }
      }
      found.push_back(Run{col + 1, row, count});
      col += count;
    }
  }
}

// The runs of `found` by colour: the colours in effect first, then in the
// order they first come.
void OrderByColour(Runs& sorted, const Runs& found, const ui::CellGrid& cells,
                   const TerminalState& state) {
  std::vector<std::uint8_t> order;
  if (state.attr) order.push_back(*state.attr);
  for (const Run& run : found) {
    const std::uint8_t attr = cells[Index(run.col, run.row)].attr;
    if (std::find(order.begin(), order.end(), attr) == order.end()) order.push_back(attr);
  }
  for (std::uint8_t attr : order) {
    for (const Run& run : found) {
      if (cells[Index(run.col, run.row)].attr == attr) sorted.push_back(run);
    }
  }
}

// A column that the cursor is moved to for several runs from further
// along a row than a BS or two gets a tab stop, where the terminal takes
// them, when the cursor first comes to it: two bytes, and from then on
// one HT takes the cursor there from the left or, after a CR, from the
// row's start. The terminal's own stops are cleared the first time; the
// backend puts the usual ones back at the end.
TabColumns PlanTabStops(const Runs& runs, const TerminalCaps& caps) {
  TabColumns tab_wanted{};
  // Fewer runs than that use no column enough.
  if (!caps.tabs || runs.size < static_cast<std::size_t>(kMinTabUses)) return tab_wanted;
  std::array<int, ui::kScreenCols + 1> moved_to{};
  int from = 1;
  for (const Run& run : runs) {
    const int distance = run.col > from ? run.col - from : from - run.col;
    if (distance > kMaxSingleMoves) ++moved_to[static_cast<std::size_t>(run.col)];
    from = run.col + run.count;
  }
  for (int col = 2; col <= ui::kScreenCols; ++col) {
    tab_wanted[static_cast<std::size_t>(col)] =
        moved_to[static_cast<std::size_t>(col)] >= kMinTabUses;
  }
  return tab_wanted;
}

// The cursor to the run (setting a tab stop there if planned), its colours,
// and its cells.
void WriteRun(std::string& out, const Run& run, const ui::CellGrid& cells, const TerminalCaps& caps,
              TerminalState& state, const TabColumns& tab_wanted) {
  const ui::Cell& cell = cells[Index(run.col, run.row)];
  // Straight on from the end of the row above: the glyph wraps there by
  // itself (a colour change on the way leaves the wrap pending).
  const bool wraps =
      caps.auto_margin && run.col == 1 && state.wrap_row != 0 && state.wrap_row == run.row - 1;
  if (wraps) {
    state.col = 1;
    state.row = run.row;
  } else {
    MoveTo(out, state, cells, run.col, run.row, caps);
    const auto tab = static_cast<std::size_t>(run.col - 1);
    if (tab_wanted[static_cast<std::size_t>(run.col)] &&
        !(state.tab_stops && state.tab_stops->test(tab))) {
      if (!state.tab_stops) {
        out += "\033[3g";
        state.tab_stops.emplace();
        state.tabs_changed = true;
      }
      out += "\033H";
      state.tab_stops->set(tab);
    }
  }
  if (state.attr != cell.attr) {
    const Pen pen = PenFor(state.attr.value_or(0), caps.colors);
    AppendSgr(out, state.attr ? &pen : nullptr, PenFor(cell.attr, caps.colors));
    state.attr = cell.attr;
  }
  AppendRun(out, cell, run.count, run.col, run.row, caps, state, wraps);
}

}  // namespace

void AppendChanges(std::string& out, const ui::CellGrid& cells, const ui::CellGrid* shown,
                   const RowSet* unknown, const TerminalCaps& caps, TerminalState& state,
                   bool by_colour, ui::RowSet differ, std::size_t limit) {
  if (out.size() >= limit) return;
  Runs found;
  FindRuns(found, cells, shown, unknown, caps, differ);
  const Runs* runs = &found;
  Runs sorted;
  if (by_colour) {
    OrderByColour(sorted, found, cells, state);
    runs = &sorted;
  }
  const TabColumns tab_wanted = PlanTabStops(*runs, caps);
  for (const Run& run : *runs) {
    if (out.size() >= limit) return;
    WriteRun(out, run, cells, caps, state, tab_wanted);
  }
}

void PlaceCursor(std::string& out, const ui::Screen& screen, const TerminalCaps& caps,
                 TerminalState& state) {
  const ui::CursorShape shape = screen.cursor_shape();
  if (shape != ui::CursorShape::kHidden) {
    MoveTo(out, state, screen.cells(), std::clamp(screen.cursor_col(), 1, ui::kScreenCols),
           std::clamp(screen.cursor_row(), caps.first_row, ui::kScreenRows), caps);
  }
  SetCursor(out, shape, caps, state);
}

}  // namespace terminal::render
