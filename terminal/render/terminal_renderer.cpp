#include "terminal/render/terminal_renderer.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "terminal/render/render_cells.h"
#include "terminal/render/render_overdraw.h"
#include "terminal/render/render_scroll.h"
#include "terminal/render/render_sequences.h"

namespace terminal {
namespace {

using render::AppendSgr;
using render::PenFor;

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
  state.row = caps.first_row;
  state.wrap_row = 0;
}

}  // namespace

std::string SgrFor(std::uint8_t attr, int colors) {
  std::string out;
  AppendSgr(out, nullptr, PenFor(attr, colors));
  return out;
}

std::string RenderFrame(const ui::Screen& screen, const TerminalCaps& caps, TerminalState& state,
                        ui::RowSet changed) {
  const ui::CellGrid& cells = screen.cells();
  const ui::CellGrid* shown = state.cells ? &*state.cells : nullptr;
  if (shown == nullptr) changed = ui::kAllRows;
  const bool any_overdrawn = render::HasOverdrawn(cells, shown, caps, changed);
  const std::optional<render::Scroll> scroll =
      shown != nullptr ? render::FindScroll(*shown, cells, caps, changed) : std::nullopt;
  auto start = [&](std::string& out, TerminalState& st) {
    if (shown == nullptr) {
      out.reserve(4096);  // a whole screen's bytes, about
      Clear(out, caps, st, cells[render::Index(1, caps.first_row)].attr,
            /*painted_whole=*/true);
    }
  };
  if (!any_overdrawn && !scroll) {
    // One frame to try (most of them: a key typed): drawn straight into the
    // state, which no other frame needs as it was. Where the terminal's
    // cells are not known, after a clear (see below).
    std::string out;
    start(out, state);
    render::AppendChanges(out, cells, shown, nullptr, caps, state, /*by_colour=*/false, changed);
    state.cells = cells;
    render::PlaceCursor(out, screen, caps, state);
    return out;
  }
  const std::optional<ui::CellGrid> overdrawn =
      any_overdrawn ? render::Overdrawn(cells, shown, caps, changed) : std::nullopt;
  // Of the frames tried, the shortest, with the state it leaves; of frames
  // as short, the one first in `rank`: painting in one go (0) and in two
  // (1), then scrolling the whole rows (2, 3) and only some columns of them
  // (4, 5). They are tried with the likely shortest first, and a frame stops
  // as soon as it can no longer be the one chosen.
  std::optional<std::string> best;
  int best_rank = 0;
  TerminalState best_state;
  auto limit = [&](int rank) -> std::size_t {
    if (!best) return SIZE_MAX;
    return best->size() + (rank < best_rank ? 1 : 0);
  };
  auto keep = [&](int rank, std::string out, TerminalState& st) {
    if (out.size() >= limit(rank)) return;
    st.cells = cells;
    render::PlaceCursor(out, screen, caps, st);
    if (out.size() < limit(rank)) {
      best = std::move(out);
      best_rank = rank;
      best_state = st;
    }
  };
  // In one go, and in two: the long runs straight through first, then what
  // they covered. Where the terminal's cells are not known, after a
  // clear: it blanks what lies beyond the 80 x 25 cells, every cell within
  // is painted. It clears on black in the first cell's foreground, which
  // then often needs no colours of its own.
  auto paint = [&](bool twice) {
    const int rank = twice ? 1 : 0;
    TerminalState st = state;
    std::string out;
    start(out, st);
    if (twice) {
      render::AppendChanges(out, *overdrawn, shown, nullptr, caps, st, /*by_colour=*/false, changed,
                            limit(rank));
      render::AppendChanges(out, cells, &*overdrawn, nullptr, caps, st, /*by_colour=*/true, changed,
                            limit(rank));
    } else {
      render::AppendChanges(out, cells, shown, nullptr, caps, st, /*by_colour=*/false, changed,
                            limit(rank));
    }
    keep(rank, std::move(out), st);
  };
  // Scrolling first and then painting row by row or colour by colour.
  auto scroll_and_paint = [&](int rank, const render::Scroll& candidate, bool by_colour) {
    TerminalState st = state;
    std::string out;
    ui::CellGrid scrolled = *shown;
    render::RowSet unknown{};
    render::AppendScroll(out, candidate, cells, caps, st, scrolled, unknown);
    // The rows of the block moved; the others stand as before.
    ui::RowSet moved = 0;
    for (int row = candidate.top; row <= candidate.bottom; ++row) moved |= ui::RowBit(row);
    render::AppendChanges(out, cells, &scrolled, &unknown, caps, st, by_colour, changed | moved,
                          limit(rank));
    keep(rank, std::move(out), st);
  };
  if (scroll) {
    if (std::optional<render::Scroll> narrow = render::NarrowScroll(*scroll, *shown, cells, caps)) {
      scroll_and_paint(4, *narrow, false);
      scroll_and_paint(5, *narrow, true);
    }
    scroll_and_paint(2, *scroll, false);
    scroll_and_paint(3, *scroll, true);
  }
  paint(false);
  if (overdrawn) paint(true);
  state = std::move(best_state);
  return std::move(*best);
}

std::string RenderSizeNotice(int rows, int cols, const TerminalCaps& caps, TerminalState& state,
                             std::string_view quit_text) {
  // Autowrap is off while it is written: a line as wide as the terminal at
  // its bottom would scroll it.
  std::string out;
  Clear(out, caps, state);
  out += "\033[?7l";
  std::string size = "Please make this terminal 80 x ";
  size += std::to_string(kLeastRows);
  size += " or larger (it is ";
  size += std::to_string(cols);
  size += " x ";
  size += std::to_string(rows);
  size += ").";
  const std::string paragraphs[] = {size, std::string(quit_text)};
  render::AppendShift(out, caps, state, false);
  // Each paragraph broken at spaces into lines of the width there is; a
  // word longer than a line, and lines past the bottom, are cut.
  int row = 0;
  auto put = [&](const std::string& line) {
    ++row;
    out += render::Cup(1, row);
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
  render::SetCursor(out, ui::CursorShape::kHidden, caps, state);
  return out;
}

}  // namespace terminal
