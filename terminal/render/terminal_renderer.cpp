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

// A frame where the terminal's cells are not known starts with a clear:
// it blanks what lies beyond the 80 x 25 cells, every cell within is
// painted. It clears on black in the first cell's foreground, which then
// often needs no colours of its own.
void StartFrame(std::string& out, const ui::CellGrid& cells, const ui::CellGrid* shown,
                const TerminalCaps& caps, TerminalState& state) {
  if (shown != nullptr) return;
  out.reserve(4096);  // a whole screen's bytes, about
  Clear(out, caps, state, cells[render::Index(1, caps.first_row)].attr, /*painted_whole=*/true);
}

// Of the frames tried, the shortest, with the state it leaves; of frames
// as short, the one first in `rank`: painting in one go (0) and in two
// (1), then scrolling the whole rows (2, 3) and only some columns of them
// (4, 5). They are tried with the likely shortest first, and a frame stops
// as soon as it can no longer be the one chosen.
class FrameChoice {
 public:
  FrameChoice(const ui::Screen& screen, const TerminalCaps& caps, const TerminalState& state,
              ui::RowSet changed)
      : screen_(screen),
        cells_(screen.cells()),
        caps_(caps),
        state_(state),
        shown_(state.cells ? &*state.cells : nullptr),
        changed_(changed) {}

  // In one go (`overdrawn` null), or in two: the long runs straight through
  // first (`overdrawn`), then what they covered.
  void Paint(const ui::CellGrid* overdrawn) {
    const int rank = overdrawn != nullptr ? 1 : 0;
    TerminalState st = state_;
    std::string out;
    StartFrame(out, cells_, shown_, caps_, st);
    if (overdrawn != nullptr) {
      render::AppendChanges(out, *overdrawn, shown_, nullptr, caps_, st, /*by_colour=*/false,
                            changed_, Limit(rank));
      render::AppendChanges(out, cells_, overdrawn, nullptr, caps_, st, /*by_colour=*/true,
                            changed_, Limit(rank));
    } else {
      render::AppendChanges(out, cells_, shown_, nullptr, caps_, st, /*by_colour=*/false, changed_,
                            Limit(rank));
    }
    Keep(rank, std::move(out), st);
  }

  // Scrolling first and then painting row by row or colour by colour.
  void ScrollAndPaint(int rank, const render::Scroll& candidate, bool by_colour) {
    TerminalState st = state_;
    std::string out;
    ui::CellGrid scrolled = *shown_;
    render::RowSet unknown{};
    render::AppendScroll(out, candidate, cells_, caps_, st, scrolled, unknown);
    // The rows of the block moved; the others stand as before.
    ui::RowSet moved = 0;
    for (int row = candidate.top; row <= candidate.bottom; ++row) moved |= ui::RowBit(row);
    render::AppendChanges(out, cells_, &scrolled, &unknown, caps_, st, by_colour, changed_ | moved,
                          Limit(rank));
    Keep(rank, std::move(out), st);
  }

  // The frame chosen; `state` becomes the state it leaves.
  std::string Take(TerminalState& state) {
    state = std::move(best_state_);
    return std::move(*best_);
  }

 private:
  std::size_t Limit(int rank) const {
    if (!best_) return SIZE_MAX;
    return best_->size() + (rank < best_rank_ ? 1 : 0);
  }

  void Keep(int rank, std::string out, TerminalState& st) {
    if (out.size() >= Limit(rank)) return;
    st.cells = cells_;
    render::PlaceCursor(out, screen_, caps_, st);
    if (out.size() < Limit(rank)) {
      best_ = std::move(out);
      best_rank_ = rank;
      best_state_ = st;
    }
  }

  const ui::Screen& screen_;
  const ui::CellGrid& cells_;
  const TerminalCaps& caps_;
  const TerminalState& state_;
  const ui::CellGrid* shown_;
  ui::RowSet changed_;
  std::optional<std::string> best_;
  int best_rank_ = 0;
  TerminalState best_state_;
};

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
  if (!any_overdrawn && !scroll) {
    // One frame to try (most of them: a key typed): drawn straight into the
    // state, which no other frame needs as it was.
    std::string out;
    StartFrame(out, cells, shown, caps, state);
    render::AppendChanges(out, cells, shown, nullptr, caps, state, /*by_colour=*/false, changed);
    state.cells = cells;
    render::PlaceCursor(out, screen, caps, state);
    return out;
  }
  const std::optional<ui::CellGrid> overdrawn =
      any_overdrawn ? render::Overdrawn(cells, shown, caps, changed) : std::nullopt;
  FrameChoice choice(screen, caps, state, changed);
  if (scroll) {
    if (std::optional<render::Scroll> narrow = render::NarrowScroll(*scroll, *shown, cells, caps)) {
      choice.ScrollAndPaint(4, *narrow, false);
      choice.ScrollAndPaint(5, *narrow, true);
    }
    choice.ScrollAndPaint(2, *scroll, false);
    choice.ScrollAndPaint(3, *scroll, true);
  }
  choice.Paint(nullptr);
  if (overdrawn) choice.Paint(&*overdrawn);
  return choice.Take(state);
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
