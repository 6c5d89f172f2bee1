// The cell diff: only the cells that changed, the cheapest move to each, the
// colours only where they change.
#include "terminal/render/render_cells.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "random_frames.h"

namespace terminal::render {
namespace {

struct Put {
  int col, row;
  ui::Cell cell;
};

TEST(RenderCellsTest, WritesTheChangedCellsWithTheCheapestMoves) {
  const TerminalCaps all =
      test_support::Described(16, false, false, false, true, false, false, false, false);
  TerminalCaps cup_only = all;
  cup_only.moves = {false, false, false, false, false};
  cup_only.lf_down = cup_only.bs_left = false;
  TerminalCaps rep = all;
  rep.rep = true;
  const struct {
    const char* name;
    const TerminalCaps& caps;
    std::vector<Put> puts;
    int unknown_row;  // a row painted whole; 0: none
    bool by_colour;
    const char* bytes;
  } cases[] = {
      {"nothing changed", all, {}, 0, false, ""},
      {"far: the absolute move", all, {{10, 5, {'x', 7}}}, 0, false, "\033[5;10Hx"},
      {"a row down, one-byte controls", all, {{1, 3, {'x', 7}}}, 0, false, "\n\nx"},
      {"a short gap is written through",
       all,
       {{10, 1, {'a', 7}}, {13, 1, {'b', 7}}},
       0,
       false,
       "\033[9Ca  b"},
      {"... not where its colours differ",
       all,
       {{10, 1, {'a', 7}}, {12, 1, {' ', 0x17}}, {15, 1, {'b', 7}}},
       0,
       false,
       "\033[9Ca \033[44m \033[2C\033[40mb"},
      {"only cup",
       cup_only,
       {{10, 1, {'a', 7}}, {20, 1, {'b', 7}}},
       0,
       false,
       "\033[1;10Ha\033[1;20Hb"},
      {"colours changed in part",
       all,
       {{2, 1, {'x', 0x1F}}, {3, 1, {'y', 0x17}}},
       0,
       false,
       " \033[97;44mx\033[37my"},
      // The colours in effect first, then the others in the order they come.
      {"by colour",
       all,
       {{1, 1, {'a', 0x1F}}, {1, 2, {'b', 7}}, {1, 3, {'c', 0x1F}}},
       0,
       true,
       "\nb\033[H\033[97;44ma\n\n\rc"},
      {"a row not known is painted whole", rep, {}, 2, false, "\n \033[79b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui::Screen before;
    ui::Screen after = before;
    for (const Put& put : c.puts) after.At(put.col, put.row) = put.cell;
    RowSet unknown{};
    if (c.unknown_row != 0) unknown[c.unknown_row] = true;
    TerminalState state;
    state.col = state.row = 1;
    state.attr = 0x07;
    std::string out;
    AppendChanges(out, after.cells(), &before.cells(), &unknown, c.caps, state, c.by_colour);
    EXPECT_EQ(out, c.bytes);
  }
}

TEST(RenderCellsTest, TheCursorComesLastInItsShape) {
  TerminalCaps caps =
      test_support::Described(16, false, false, false, true, false, false, false, false);
  caps.sets_cursor_shape = true;
  ui::Screen screen;
  screen.PlaceCursor(5, 1);
  const struct {
    ui::CursorShape shape;
    const char* bytes;
  } cases[] = {
      {ui::CursorShape::kUnderline, "\033[5G\033[?25h\033[4 q"},
      {ui::CursorShape::kLowerHalf, "\033[5G\033[?25h\033[2 q"},
      {ui::CursorShape::kHidden, "\033[?25l"},
  };
  for (const auto& c : cases) {
    screen.SetCursorShape(c.shape);
    TerminalState state;
    state.col = state.row = 1;
    std::string out;
    PlaceCursor(out, screen, caps, state);
    EXPECT_EQ(out, c.bytes);
    EXPECT_TRUE(state.shape_sent || c.shape == ui::CursorShape::kHidden);
  }
}

}  // namespace
}  // namespace terminal::render
