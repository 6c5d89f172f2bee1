#include "terminal/render/render_runs.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "terminal/render/render_sequences.h"

namespace terminal::render {

void AppendRun(std::string& out, const ui::Cell& cell, int count, int col, int row,
               const TerminalCaps& caps, TerminalState& state, bool glyph_first) {
  const int last = col + count - 1;
  const Glyph glyph = GlyphFor(caps, cell.ch);
  const std::size_t plain = glyph.size * static_cast<std::size_t>(count);
  std::size_t repeat = SIZE_MAX;
  if (count >= 2 && Repeats(caps, cell.ch)) repeat = glyph.size + CsiSize(count - 1);
  // Erasing only where nothing repeats: the cells that a repeat writes are
  // the terminal's own, while erased ones are blank cells that some
  // terminals keep apart from written spaces (tmux keeps them without their
  // foreground, for every client).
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
  AppendShift(out, caps, state, glyph.alternate);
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

}  // namespace terminal::render
