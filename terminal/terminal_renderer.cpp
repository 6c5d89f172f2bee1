#include "terminal/terminal_renderer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ui/cp437.h"

namespace terminal {
namespace {

// Writing through unchanged cells is tried for gaps up to this long: a
// relative move over fewer than 10 cells costs 3 or 4 bytes, so a longer
// run of even one-byte glyphs never wins.
constexpr int kMaxWriteThrough = 4;
// A move by one-byte controls (LF, BS) is tried up to this many: a CSI move
// costs 3 or 4 bytes.
constexpr int kMaxSingleMoves = 3;

// What the SGR state of the terminal comes to for an attribute: ANSI colour
// numbers (-1 where colours are not sent), bold and reverse.
struct Pen {
  int fg = -1;
  int bg = -1;
  bool bold = false;
  bool reverse = false;
  bool operator==(const Pen&) const = default;
};

// DOS numbers the colour bits blue, green, red; ANSI red, green, blue.
int AnsiColor(int dos_color) {
  return (dos_color & 2) | ((dos_color & 1) << 2) | ((dos_color & 4) >> 2);
}

Pen PenFor(std::uint8_t attr, int colors) {
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x07;
  Pen pen;
  if (colors >= 16) {
    pen.fg = ((fg & 8) != 0 ? 90 : 30) + AnsiColor(fg & 7);
    pen.bg = 40 + AnsiColor(bg);
  } else if (colors > 0) {
    pen.fg = 30 + AnsiColor(fg & 7);
    pen.bg = 40 + AnsiColor(bg);
    pen.bold = (fg & 8) != 0;
  } else {
    // As a monochrome display shows it.
    pen.bold = (fg & 8) != 0;
    pen.reverse = bg == 7;
  }
  return pen;
}

// The sequences are appended to the frame as they are made, without a
// string of their own: a full frame has a few hundred of them.

void AppendNumber(std::string& out, int value) {
  char digits[12];
  const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, static_cast<std::size_t>(end.ptr - digits));
}

std::size_t NumberSize(int value) {
  std::size_t size = value < 0 ? 2 : 1;
  for (value = value < 0 ? -value : value; value >= 10; value /= 10) ++size;
  return size;
}

// SGR from `from` (null: unknown) to `to`. Turning bold or reverse off goes
// through a reset, which every terminal knows.
void AppendSgr(std::string& out, const Pen* from, const Pen& to) {
  if (from != nullptr && *from == to) return;
  out += "\033[";
  bool first = true;
  auto param = [&out, &first](int value) {
    if (!first) out += ';';
    first = false;
    AppendNumber(out, value);
  };
  const bool reset = from == nullptr || (from->bold && !to.bold) || (from->reverse && !to.reverse);
  if (reset) {
    param(0);
    if (to.bold) param(1);
    if (to.reverse) param(7);
    if (to.fg >= 0) param(to.fg);
    if (to.bg >= 0) param(to.bg);
  } else {
    if (to.bold && !from->bold) param(1);
    if (to.reverse && !from->reverse) param(7);
    if (to.fg != from->fg) param(to.fg);
    if (to.bg != from->bg) param(to.bg);
  }
  out += 'm';
}

// CSI with a count that the terminal takes as 1 when left out.
void AppendCsi(std::string& out, int count, char final_byte) {
  out += "\033[";
  if (count != 1) AppendNumber(out, count);
  out += final_byte;
}

std::size_t CsiSize(int count) { return 3 + (count != 1 ? NumberSize(count) : 0); }

std::string Csi(int count, char final_byte) {
  std::string s;
  AppendCsi(s, count, final_byte);
  return s;
}

std::string Cup(int col, int row) {
  std::string s = "\033[";
  if (row != 1 || col != 1) s += std::to_string(row);
  if (col != 1) {
    s += ';';
    s += std::to_string(col);
  }
  s += 'H';
  return s;
}

std::size_t Index(int col, int row) {
  return static_cast<std::size_t>((row - 1) * ui::kScreenCols + (col - 1));
}

// The cheapest way along `row` from column `from` to `to` with the cursor
// already on that row, in the forms the terminal has; nothing when it has
// none. Writing through the cells between is an option when they are all in
// the colours in effect (`pen`, when known).
std::optional<std::string> HorizontalMove(const ui::CellGrid& cells, int row, int from, int to,
                                          const TerminalCaps& caps, const Pen* pen) {
  if (from == to) return std::string();
  std::optional<std::string> best;
  auto consider = [&best](std::string candidate) {
    if (!best || candidate.size() < best->size()) best = std::move(candidate);
  };
  if (to == 1) consider("\r");
  if (caps.moves.hpa) consider(Csi(to, 'G'));
  if (to > from) {
    if (caps.moves.cuf) consider(Csi(to - from, 'C'));
    if (pen != nullptr && to - from <= kMaxWriteThrough) {
      std::string through;
      bool possible = true;
      for (int col = from; col < to && possible; ++col) {
        const ui::Cell& cell = cells[Index(col, row)];
        possible = PenFor(cell.attr, caps.colors) == *pen;
        ui::AppendCp437AsUtf8(through, cell.ch);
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

// Moves the cursor to (col, row) unless it is there. The cells written
// through are those of `cells`, the frame being drawn.
void MoveTo(std::string& out, TerminalState& state, const ui::CellGrid& cells, int col, int row,
            const TerminalCaps& caps) {
  if (state.col == col && state.row == row) return;
  state.wrap_row = 0;
  std::string best = Cup(col, row);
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
        HorizontalMove(cells, row, state.col, col, caps, state.attr ? &pen : nullptr);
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

// Clears the whole terminal on black, the background of an empty DOS
// screen (on terminals that erase in the current background), in the
// foreground of `attr`, and puts the cursor at the top left.
void Clear(std::string& out, const TerminalCaps& caps, TerminalState& state,
           std::uint8_t attr = 0x07, bool painted_whole = false) {
  const auto blank = static_cast<std::uint8_t>(attr & 0x0F);
  AppendSgr(out, nullptr, PenFor(blank, caps.colors));
  out += "\033[H";
  // Nothing to erase where every cell of the terminal is painted next.
  if (!(painted_whole && caps.exact_size)) out += "\033[2J";
  state.attr = blank;
  state.col = 1;
  state.row = 1;
  state.wrap_row = 0;
}

// Rows of which the terminal's cells are not known: painted whole.
using RowSet = std::array<bool, ui::kScreenRows + 1>;

bool Repeats(const TerminalCaps& caps, std::uint8_t ch) {
  return caps.rep && (caps.rep_multibyte || ui::Cp437ToUtf8(ch).size == 1);
}

// Erased cells are spaces in the background in effect. Without colours a
// background is reverse video, which erasing does not give.
bool ErasesInColour(const TerminalCaps& caps) { return caps.bce && caps.colors > 0; }

bool Erases(const TerminalCaps& caps, std::uint8_t ch) {
  return caps.ech && ErasesInColour(caps) && ch == ' ';
}

// Writes `count` cells of `cell` from (col, row), where the cursor stands in
// the cell's colours: the glyphs one by one, the glyph and a repeat, or an
// erase, whichever is shortest.
void WriteRun(std::string& out, const ui::Cell& cell, int count, int col, int row,
              const TerminalCaps& caps, TerminalState& state, bool glyph_first) {
  const int last = col + count - 1;
  const ui::Utf8Glyph glyph = ui::Cp437ToUtf8(cell.ch);
  const std::size_t plain = glyph.size * static_cast<std::size_t>(count);
  std::size_t repeat = SIZE_MAX;
  if (count >= 2 && Repeats(caps, cell.ch)) repeat = glyph.size + CsiSize(count - 1);
  // Erasing only where nothing repeats: the cells that a repeat writes are
  // the terminal's own, while erased ones are blank cells that some
  // terminals keep apart (tmux's capture-pane shows them without colours).
  std::size_t erase = SIZE_MAX;
  if (count >= 2 && Erases(caps, cell.ch) && repeat == SIZE_MAX && !glyph_first) {
    // The cursor stays where the erase starts; moving on costs a few bytes.
    erase = CsiSize(count) + (last < ui::kScreenCols ? 4 : 0);
  }
  if (erase < plain && erase < repeat) {
    AppendCsi(out, count, 'X');
    state.wrap_row = 0;
    return;
  }
  // Autowrap off for the bottom-right cell, or the terminal might scroll.
  const bool corner = last == ui::kScreenCols && row == ui::kScreenRows;
  // Blanks to the end of the row can be erased there, on a terminal as wide
  // as the screen. Where nothing wraps on to the next row, that is no loss;
  // otherwise a move to the next row is likely to follow.
  if (last == ui::kScreenCols && caps.el && caps.auto_margin && ErasesInColour(caps) &&
      cell.ch == ' ' && !glyph_first) {
    const std::size_t to_end = 3 + (row < ui::kScreenRows ? 4 : 0);
    if (to_end < std::min(plain, repeat) + (corner ? 10 : 0)) {
      out += "\033[K";
      state.col = col;
      state.wrap_row = 0;
      return;
    }
  }
  if (corner) out += "\033[?7l";
  if (repeat < plain) {
    out.append(glyph.bytes, glyph.size);
    AppendCsi(out, count - 1, 'b');
  } else {
    for (int i = 0; i < count; ++i) out.append(glyph.bytes, glyph.size);
  }
  if (corner) out += "\033[?7h";
  if (last == ui::kScreenCols) {
    // At the right margin terminals differ on where the cursor stands;
    // they agree on where the next glyph goes.
    state.col = 0;
    state.row = 0;
    state.wrap_row = row < ui::kScreenRows ? row : 0;
  } else {
    state.col = last + 1;
    state.wrap_row = 0;
  }
}

// Writes the cells of `cells` that differ from `shown` (null: every cell),
// and every cell of the rows in `unknown`: row by row, or `by_colour`, all
// the cells of one colour before those of the next (after a scroll the
// changed cells are the same few columns of every row, in colours that
// alternate from row to row).
void Paint(std::string& out, const ui::CellGrid& cells, const ui::CellGrid* shown,
           const RowSet* unknown, const TerminalCaps& caps, TerminalState& state,
           bool by_colour = false) {
  struct Run {
    int col;
    int row;
    int count;
  };
  std::vector<Run> runs;
  runs.reserve(ui::kScreenRows * 8);
  for (int row = 1; row <= ui::kScreenRows; ++row) {
    const bool whole = shown == nullptr || (unknown != nullptr && (*unknown)[row]);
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
        ++col;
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
      runs.push_back(Run{col + 1, row, count});
      col += count;
    }
  }
  auto write = [&](const Run& run) {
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
    }
    if (state.attr != cell.attr) {
      const Pen pen = PenFor(state.attr.value_or(0), caps.colors);
      AppendSgr(out, state.attr ? &pen : nullptr, PenFor(cell.attr, caps.colors));
      state.attr = cell.attr;
    }
    WriteRun(out, cell, run.count, run.col, run.row, caps, state, wraps);
  };
  if (!by_colour) {
    for (const Run& run : runs) write(run);
    return;
  }
  // The colours in effect first, then in the order they first come.
  std::vector<std::uint8_t> order;
  if (state.attr) order.push_back(*state.attr);
  for (const Run& run : runs) {
    const std::uint8_t attr = cells[Index(run.col, run.row)].attr;
    if (std::find(order.begin(), order.end(), attr) == order.end()) order.push_back(attr);
  }
  for (std::uint8_t attr : order) {
    for (const Run& run : runs) {
      if (cells[Index(run.col, run.row)].attr == attr) write(run);
    }
  }
}

void PlaceCursor(std::string& out, const ui::Screen& screen, const TerminalCaps& caps,
                 TerminalState& state) {
  const ui::CursorShape shape = screen.cursor_shape();
  if (shape != ui::CursorShape::kHidden) {
    MoveTo(out, state, screen.cells(), std::clamp(screen.cursor_col(), 1, ui::kScreenCols),
           std::clamp(screen.cursor_row(), 1, ui::kScreenRows), caps);
  }
  SetCursor(out, shape, caps, state);
}

// Rows top..bottom moved by `by` rows: up when positive, down when negative;
// only columns left..right of them where those are not the whole row.
struct Scroll {
  int top = 0;
  int bottom = 0;
  int by = 0;
  int left = 1;
  int right = ui::kScreenCols;
};

int EqualCells(const ui::CellGrid& a, int row_a, const ui::CellGrid& b, int row_b) {
  int equal = 0;
  for (int col = 1; col <= ui::kScreenCols; ++col) {
    equal += a[Index(col, row_a)] == b[Index(col, row_b)] ? 1 : 0;
  }
  return equal;
}

// The scroll of one block of rows that leaves the most cells of `cells`
// right on a terminal showing `shown`, when that is a good many more than
// stand right already. The rows that a scroll brings in are counted as
// wrong.
std::optional<Scroll> FindScroll(const ui::CellGrid& shown, const ui::CellGrid& cells,
                                 const TerminalCaps& caps) {
  const bool up = caps.csr && (caps.indn || caps.ind);
  const bool down = caps.csr && (caps.rin || caps.ri);
  if (!up && !down) return std::nullopt;
  constexpr int kRows = ui::kScreenRows;
  std::array<int, kRows + 1> same{};
  int changed_rows = 0;
  for (int row = 1; row <= kRows; ++row) {
    same[row] = EqualCells(cells, row, shown, row);
    changed_rows += same[row] < ui::kScreenCols ? 1 : 0;
  }
  // A scroll costs a dozen bytes and disturbs whole rows: not for a row or
  // two.
  if (changed_rows < 3) return std::nullopt;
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
    for (int top = 1; top <= kRows; ++top) {
      for (int bottom = top + n; bottom <= kRows; ++bottom) {
        // Up: top..bottom-n show what stood n rows lower, bottom-n+1..bottom
        // come in blank. Down: top+n..bottom move, top..top+n-1 are new.
        const int moved_top = by > 0 ? top : top + n;
        const int moved_bottom = by > 0 ? bottom - n : bottom;
        const int new_top = by > 0 ? bottom - n + 1 : top;
        const int new_bottom = by > 0 ? bottom : top + n - 1;
        const int gain =
            gained[moved_bottom] - gained[moved_top - 1] - (lost[new_bottom] - lost[new_top - 1]);
        if (gain > best_gain) {
          best_gain = gain;
          best = Scroll{top, bottom, by};
        }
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

// Scrolls the terminal as `scroll` says and moves the rows of `shown` with
// it. The rows brought in hold spaces in the background in effect where the
// terminal erases so (bce); elsewhere they are added to `unknown`.
void EmitScroll(std::string& out, const Scroll& scroll, const ui::CellGrid& cells,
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
  out += "\033[" + std::to_string(scroll.top) + ';' + std::to_string(scroll.bottom) + 'r';
  // IND and RI scroll only with the cursor between the margins.
  if (scroll.by > 0) {
    if (caps.indn) {
      out += Csi(n, 'S');
    } else {
      out += Cup(scroll.left, scroll.bottom);
      out.append(static_cast<std::size_t>(n), '\n');
    }
  } else if (caps.rin) {
    out += Csi(n, 'T');
  } else {
    out += Cup(scroll.left, scroll.top);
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
// `cells` with each short stretch (kMaxOverdrawn cells at most) of a glyph
// that repeats taken into the long run of the same glyph in another colour
// right beside it: painted first, that run goes straight through, and the
// stretch is put right afterwards with its own colour, all such stretches of
// one colour together. Only the rows that differ from `shown` (null: all)
// are looked at; nothing when there is no such stretch.
std::optional<ui::CellGrid> Overdrawn(const ui::CellGrid& cells, const ui::CellGrid* shown,
                                      const TerminalCaps& caps) {
  constexpr int kMaxOverdrawn = 3;
  constexpr int kMinRun = 4;
  std::optional<ui::CellGrid> overdrawn;
  for (int row = 1; row <= ui::kScreenRows; ++row) {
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
}  // namespace

std::string SgrFor(std::uint8_t attr, int colors) {
  std::string out;
  AppendSgr(out, nullptr, PenFor(attr, colors));
  return out;
}

std::string RenderFrame(const ui::Screen& screen, const TerminalCaps& caps, TerminalState& state) {
  const ui::CellGrid& cells = screen.cells();
  const ui::CellGrid* shown = state.cells ? &*state.cells : nullptr;
  const std::optional<ui::CellGrid> overdrawn = Overdrawn(cells, shown, caps);
  // Of the frames tried, the shortest, with the state it leaves.
  std::optional<std::string> best;
  TerminalState best_state;
  auto keep = [&](std::string out, TerminalState& st) {
    st.cells = cells;
    PlaceCursor(out, screen, caps, st);
    if (!best || out.size() < best->size()) {
      best = std::move(out);
      best_state = st;
    }
  };
  // In one go, and in two: the long runs straight through first, then what
  // they covered. Where the terminal's cells are not known, after a
  // clear: it blanks what lies beyond the 80 x 25 cells, every cell within
  // is painted. It clears on black in the first cell's foreground, which
  // then often needs no colours of its own.
  for (bool twice : {false, true}) {
    if (twice && !overdrawn) continue;
    TerminalState st = state;
    std::string out;
    if (shown == nullptr) {
      out.reserve(4096);  // a whole screen's bytes, about
      Clear(out, caps, st, cells[0].attr, /*painted_whole=*/true);
    }
    if (twice) {
      Paint(out, *overdrawn, shown, nullptr, caps, st);
      Paint(out, cells, &*overdrawn, nullptr, caps, st, /*by_colour=*/true);
    } else {
      Paint(out, cells, shown, nullptr, caps, st);
    }
    keep(std::move(out), st);
  }
  // Scrolling (the whole rows, or only some columns of them) first and
  // then painting row by row or colour by colour.
  const std::optional<Scroll> scroll =
      shown != nullptr ? FindScroll(*shown, cells, caps) : std::nullopt;
  if (scroll) {
    std::vector<Scroll> scrolls{*scroll};
    if (std::optional<Scroll> narrow = NarrowScroll(*scroll, *shown, cells, caps)) {
      scrolls.push_back(*narrow);
    }
    for (const Scroll& candidate : scrolls) {
      for (bool by_colour : {false, true}) {
        TerminalState st = state;
        std::string out;
        ui::CellGrid scrolled = *shown;
        RowSet unknown{};
        EmitScroll(out, candidate, cells, caps, st, scrolled, unknown);
        Paint(out, cells, &scrolled, &unknown, caps, st, by_colour);
        keep(std::move(out), st);
      }
    }
  }
  state = std::move(best_state);
  return std::move(*best);
}

std::string RenderSizeNotice(int rows, int cols, const TerminalCaps& caps, TerminalState& state) {
  // Autowrap is off while it is written: a line as wide as the terminal at
  // its bottom would scroll it.
  std::string out;
  Clear(out, caps, state);
  out += "\033[?7l";
  std::string size = "Please make this terminal 80 x 25 or larger (it is ";
  size += std::to_string(cols);
  size += " x ";
  size += std::to_string(rows);
  size += ").";
  const std::string paragraphs[] = {size, kSizeNoticeQuitText};
  // Each paragraph broken at spaces into lines of the width there is; a
  // word longer than a line, and lines past the bottom, are cut.
  int row = 0;
  auto put = [&](const std::string& line) {
    ++row;
    out += Cup(1, row);
    out += line.substr(0, static_cast<std::size_t>(std::max(cols, 0)));
  };
  for (const std::string& notice : paragraphs) {
    std::string line;
    std::size_t start = 0;
    while (start < notice.size() && row < rows) {
      std::size_t end = notice.find(' ', start);
      if (end == std::string::npos) end = notice.size();
      const std::string word = notice.substr(start, end - start);
      start = end + 1;
      if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > cols) {
        put(line);
        line.clear();
      }
      line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty() && row < rows) put(line);
  }
  out += "\033[?7h";
  // The text ends somewhere on a line, and the cells are not the screen's.
  state.cells.reset();
  state.col = 0;
  state.row = 0;
  state.wrap_row = 0;
  SetCursor(out, ui::CursorShape::kHidden, caps, state);
  return out;
}

}  // namespace terminal
