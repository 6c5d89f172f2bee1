// Scrolls: the block of rows that moved, found by comparing the screens,
// and the bytes that move it in a scroll region.
#include "terminal/render/render_scroll.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <random>
#include <string>

#include "random_frames.h"

namespace terminal::render {
namespace {

// A field of text between striped side columns; row r holds one letter of
// its own, row 0 none.
void FieldRow(ui::Screen& screen, int row, int text_row) {
  for (int col = 1; col <= ui::kScreenCols; ++col) {
    const bool side = col < 10 || col > 70;
    const auto letter = static_cast<std::uint8_t>(text_row == 0 ? ' ' : 'A' + text_row % 26);
    screen.At(col, row) = side ? ui::Cell{'|', 0x30} : ui::Cell{letter, 0x17};
  }
}

// The field's rows 3..20 moved by `by` (up when positive), the rows that
// come in blank.
ui::Screen Scrolled(int by) {
  ui::Screen screen;
  for (int row = 1; row <= ui::kScreenRows; ++row) {
    const bool moved = row >= 3 && row <= 20;
    const int from = moved ? row + by : row;
    FieldRow(screen, row, moved && (from < 3 || from > 20) ? 0 : from);
  }
  return screen;
}

TEST(RenderScrollTest, MovedRowsScrollInARegionInTheFormsTheTerminalHas) {
  // 16 colours, bce; each case gives the forms of scrolling.
  auto caps = [](bool ind, bool ri, bool indn, bool rin, bool margins = false) {
    TerminalCaps c = test_support::Described(16, false, false, false, true, ind, ri, indn, rin);
    c.lr_margins = margins;
    return c;
  };
  const struct {
    const char* name;
    TerminalCaps caps;
    int by;
    Scroll scroll;
    const char* bytes;
  } cases[] = {
      // The spaces that come in take the background most of them want.
      {"up, SU", caps(true, true, true, true), 1, {3, 20, 1}, "\033[44m\033[3;20r\033[S\033[r"},
      {"up, IND at the bottom",
       caps(true, false, false, false),
       1,
       {3, 20, 1},
       "\033[44m\033[3;20r\033[20H\n\033[r"},
      {"down, SD",
       caps(true, true, true, true),
       -2,
       {3, 20, -2},
       "\033[44m\033[3;20r\033[2T\033[r"},
      {"down, RI at the top",
       caps(false, true, false, false),
       -2,
       {3, 20, -2},
       "\033[44m\033[3;20r\033[3H\033M\033M\033[r"},
      {"up, between the side columns",
       caps(true, true, true, true, true),
       1,
       {3, 20, 1, 10, 70},
       "\033[44m\033[?69h\033[10;70s\033[3;20r\033[S\033[s\033[?69l\033[r"},
  };
  const ui::Screen before = Scrolled(0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ui::Screen after = Scrolled(c.by);
    std::optional<Scroll> scroll = FindScroll(before.cells(), after.cells(), c.caps);
    ASSERT_TRUE(scroll.has_value());
    if (std::optional<Scroll> narrow =
            NarrowScroll(*scroll, before.cells(), after.cells(), c.caps)) {
      scroll = narrow;
    }
    EXPECT_EQ(scroll->top, c.scroll.top);
    EXPECT_EQ(scroll->bottom, c.scroll.bottom);
    EXPECT_EQ(scroll->by, c.scroll.by);
    EXPECT_EQ(scroll->left, c.scroll.left);
    EXPECT_EQ(scroll->right, c.scroll.right);

    TerminalState state;
    state.attr = 0x07;
    ui::CellGrid shown = before.cells();
    RowSet unknown{};
    std::string out;
    AppendScroll(out, *scroll, after.cells(), c.caps, state, shown, unknown);
    EXPECT_EQ(out, c.bytes);
    // What the terminal shows now: the moved rows right, the rows brought
    // in blank in the background sent, across the scroll's columns.
    ui::CellGrid expected = after.cells();
    const int n = scroll->by > 0 ? scroll->by : -scroll->by;
    const int new_top = scroll->by > 0 ? scroll->bottom - n + 1 : scroll->top;
    for (int row = new_top; row < new_top + n; ++row) {
      for (int col = scroll->left; col <= scroll->right; ++col) {
        expected[Index(col, row)] = ui::Cell{' ', 0x17};
      }
    }
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(state.col, 0) << "the cursor is not known after a region was set";
  }
}

TEST(RenderScrollTest, NoScrollWithoutARegionOrForARowOrTwo) {
  const ui::Screen before = Scrolled(0);
  const TerminalCaps no_region =
      test_support::Described(16, false, false, false, true, false, false, false, false);
  EXPECT_FALSE(FindScroll(before.cells(), Scrolled(1).cells(), no_region));
  const TerminalCaps region =
      test_support::Described(16, false, false, false, true, true, true, true, true);
  ui::Screen two_rows = before;
  FieldRow(two_rows, 5, 6);
  FieldRow(two_rows, 6, 7);
  EXPECT_FALSE(FindScroll(before.cells(), two_rows.cells(), region));
}

// The scroll found against every block and distance tried one by one: the
// first, in the order of (by, top, bottom), of those that leave the most
// cells right, when that is more than 24 cells over what stands right.
std::optional<Scroll> EveryScrollTried(const ui::CellGrid& shown, const ui::CellGrid& cells,
                                       int first_row) {
  // right[row][from]: the cells right on `row` when it shows shown's `from`.
  std::array<std::array<int, ui::kScreenRows + 1>, ui::kScreenRows + 1> right{};
  for (int row = 1; row <= ui::kScreenRows; ++row) {
    for (int from = 1; from <= ui::kScreenRows; ++from) {
      for (int col = 1; col <= ui::kScreenCols; ++col) {
        right[row][from] += cells[Index(col, row)] == shown[Index(col, from)] ? 1 : 0;
      }
    }
  }
  std::optional<Scroll> best;
  int best_gain = 24;
  for (int by = -(ui::kScreenRows - 2); by <= ui::kScreenRows - 2; ++by) {
    const int n = by > 0 ? by : -by;
    for (int top = first_row; by != 0 && top <= ui::kScreenRows; ++top) {
      for (int bottom = top + n; bottom <= ui::kScreenRows; ++bottom) {
        int gain = 0;
        for (int row = top; row <= bottom; ++row) {
          const bool brought_in = by > 0 ? row > bottom - n : row < top + n;
          gain += (brought_in ? 0 : right[row][row + by]) - right[row][row];
        }
        if (gain > best_gain) {
          best_gain = gain;
          best = Scroll{top, bottom, by};
        }
      }
    }
  }
  return best;
}

TEST(RenderScrollTest, TheScrollFoundIsTheFirstOfTheBest) {
  const TerminalCaps caps =
      test_support::Described(16, false, false, false, true, true, true, true, true);
  std::mt19937 rng(21);
  auto pick = [&rng](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(rng);
  };
  int scrolls = 0;
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    // Few glyphs and colours, so that many blocks and distances tie.
    const int kinds = pick(1, 3);
    auto cell = [&] {
      return ui::Cell{static_cast<std::uint8_t>('a' + pick(0, kinds - 1)),
                      static_cast<std::uint8_t>(pick(0, 1))};
    };
    ui::CellGrid before{};
    for (ui::Cell& c : before) c = cell();
    ui::CellGrid after = before;
    const int top = pick(1, ui::kScreenRows);
    const int bottom = pick(top, ui::kScreenRows);
    const int by = pick(-4, 4);
    for (int row = top; row <= bottom; ++row) {
      const int from = row + by;
      for (int col = 1; col <= ui::kScreenCols; ++col) {
        after[Index(col, row)] =
            from >= 1 && from <= ui::kScreenRows ? before[Index(col, from)] : ui::Cell{};
      }
    }
    for (int i = pick(0, 150); i > 0; --i) after[static_cast<std::size_t>(pick(0, 1999))] = cell();
    TerminalCaps c = caps;
    c.first_row = pick(1, 2);
    int changed = 0;
    for (int row = c.first_row; row <= ui::kScreenRows; ++row) {
      changed +=
          std::equal(&before[Index(1, row)], &before[Index(1, row + 1)], &after[Index(1, row)]) ? 0
                                                                                                : 1;
    }
    const std::optional<Scroll> expected =
        changed < 3 ? std::nullopt : EveryScrollTried(before, after, c.first_row);
    const std::optional<Scroll> found = FindScroll(before, after, c);
    ASSERT_EQ(found.has_value(), expected.has_value());
    if (!found) continue;
    ++scrolls;
    EXPECT_EQ(found->top, expected->top);
    EXPECT_EQ(found->bottom, expected->bottom);
    EXPECT_EQ(found->by, expected->by);
  }
  EXPECT_GT(scrolls, 50);  // the rounds did test scrolls
}

TEST(RenderScrollTest, WithoutBceTheRowsBroughtInAreNotKnown) {
  const TerminalCaps caps =
      test_support::Described(16, false, false, false, false, true, true, true, true);
  const ui::Screen before = Scrolled(0);
  const ui::Screen after = Scrolled(1);
  TerminalState state;
  state.attr = 0x07;
  ui::CellGrid shown = before.cells();
  RowSet unknown{};
  std::string out;
  AppendScroll(out, Scroll{3, 20, 1}, after.cells(), caps, state, shown, unknown);
  EXPECT_EQ(out, "\033[3;20r\033[S\033[r");
  RowSet expected{};
  expected[20] = true;
  EXPECT_EQ(unknown, expected);
}

}  // namespace
}  // namespace terminal::render
