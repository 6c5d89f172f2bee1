#include "terminal/terminal_renderer.h"

#include <algorithm>
#include <cstddef>

#include "ui/cp437.h"

namespace terminal {
namespace {

// Writing through unchanged cells is tried for gaps up to this long: a
// relative move over fewer than 10 cells costs 3 or 4 bytes, so a longer
// run of even one-byte glyphs never wins.
constexpr int kMaxWriteThrough = 4;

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

void AddParam(std::string& params, int value) {
  if (!params.empty()) params += ';';
  params += std::to_string(value);
}

// SGR from `from` (null: unknown) to `to`. Turning bold or reverse off goes
// through a reset, which every terminal knows.
void AppendSgr(std::string& out, const Pen* from, const Pen& to) {
  if (from != nullptr && *from == to) return;
  std::string params;
  const bool reset = from == nullptr || (from->bold && !to.bold) || (from->reverse && !to.reverse);
  if (reset) {
    AddParam(params, 0);
    if (to.bold) AddParam(params, 1);
    if (to.reverse) AddParam(params, 7);
    if (to.fg >= 0) AddParam(params, to.fg);
    if (to.bg >= 0) AddParam(params, to.bg);
  } else {
    if (to.bold && !from->bold) AddParam(params, 1);
    if (to.reverse && !from->reverse) AddParam(params, 7);
    if (to.fg != from->fg) AddParam(params, to.fg);
    if (to.bg != from->bg) AddParam(params, to.bg);
  }
  out += "\033[";
  out += params;
  out += 'm';
}

// CSI with a count that the terminal takes as 1 when left out.
std::string Csi(int count, char final_byte) {
  std::string s = "\033[";
  if (count != 1) s += std::to_string(count);
  s += final_byte;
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
        AppendCp437AsUtf8(through, cell.ch);
      }
      if (possible) consider(std::move(through));
    }
  } else if (caps.moves.cub) {
    consider(Csi(from - to, 'D'));
  }
  return best;
}

// Moves the cursor to (col, row) unless it is there. The cells written
// through are those of `cells`, the frame being drawn.
void MoveTo(std::string& out, TerminalState& state, const ui::CellGrid& cells, int col, int row,
            const TerminalCaps& caps) {
  if (state.col == col && state.row == row) return;
  std::string best = Cup(col, row);
  const bool vertical = row == state.row || (row < state.row ? caps.moves.cuu : caps.moves.cud);
  if (state.col > 0 && state.row > 0 && vertical) {
    const Pen pen = PenFor(state.attr.value_or(0), caps.colors);
    std::string relative;
    if (row < state.row) relative = Csi(state.row - row, 'A');
    if (row > state.row) relative = Csi(row - state.row, 'B');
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

// Clears the whole terminal in light grey on black, the colours of an empty
// DOS screen (on terminals that erase in the current background), and puts
// the cursor at the top left.
void Clear(std::string& out, const TerminalCaps& caps, TerminalState& state) {
  constexpr std::uint8_t kBlank = 0x07;
  AppendSgr(out, nullptr, PenFor(kBlank, caps.colors));
  out += "\033[H\033[2J";
  state.attr = kBlank;
  state.col = 1;
  state.row = 1;
}

}  // namespace

void AppendCp437AsUtf8(std::string& out, std::uint8_t byte) {
  const char32_t cp = ui::Cp437ToUnicode(byte);
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    // Code page 437 lies wholly in the Basic Multilingual Plane.
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string RenderFrame(const ui::Screen& screen, const TerminalCaps& caps, TerminalState& state) {
  std::string out;
  const ui::CellGrid& cells = screen.cells();
  const bool full = !state.cells;
  if (full) {
    // The clear blanks what lies beyond the 80 x 25 cells; every cell
    // within is written below.
    Clear(out, caps, state);
  }
  for (int row = 1; row <= ui::kScreenRows; ++row) {
    for (int col = 1; col <= ui::kScreenCols; ++col) {
      const ui::Cell& cell = cells[Index(col, row)];
      if (!full && (*state.cells)[Index(col, row)] == cell) continue;
      MoveTo(out, state, cells, col, row, caps);
      const Pen pen = PenFor(state.attr.value_or(0), caps.colors);
      AppendSgr(out, state.attr ? &pen : nullptr, PenFor(cell.attr, caps.colors));
      state.attr = cell.attr;
      if (col == ui::kScreenCols && row == ui::kScreenRows) {
        // Autowrap off, or the terminal might scroll.
        out += "\033[?7l";
        AppendCp437AsUtf8(out, cell.ch);
        out += "\033[?7h";
      } else {
        AppendCp437AsUtf8(out, cell.ch);
      }
      if (col == ui::kScreenCols) {
        // At the right margin terminals differ on where the cursor stands.
        state.col = 0;
        state.row = 0;
      } else {
        ++state.col;
      }
    }
  }
  state.cells = cells;

  const ui::CursorShape shape = screen.cursor_shape();
  if (shape != ui::CursorShape::kHidden) {
    MoveTo(out, state, cells, std::clamp(screen.cursor_col(), 1, ui::kScreenCols),
           std::clamp(screen.cursor_row(), 1, ui::kScreenRows), caps);
  }
  SetCursor(out, shape, caps, state);
  return out;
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
  SetCursor(out, ui::CursorShape::kHidden, caps, state);
  return out;
}

}  // namespace terminal
