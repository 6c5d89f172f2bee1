// Runs of one cell: the glyphs, the glyph and a repeat, an erase, or an
// erase to the end of the row, whichever is shortest.
#include "terminal/render/render_runs.h"

#include <gtest/gtest.h>

#include <string>

#include "random_frames.h"

namespace terminal::render {
namespace {

TEST(RenderRunsTest, EachRunTakesItsShortestForm) {
  // 16 colours, bce; each case turns on what it needs.
  const TerminalCaps none =
      test_support::Described(16, false, false, false, true, false, false, false, false);
  TerminalCaps rep = none;
  rep.rep = true;
  TerminalCaps rep_utf8 = rep;
  rep_utf8.rep_multibyte = true;
  TerminalCaps ech = none;
  ech.ech = true;
  TerminalCaps ech_rep = ech;
  ech_rep.rep = true;
  TerminalCaps el = none;
  el.el = true;
  TerminalCaps ech_no_bce = ech;
  ech_no_bce.bce = false;
  const struct {
    const char* name;
    const TerminalCaps& caps;
    ui::Cell cell;
    int count, col, row;
    bool glyph_first;
    const char* bytes;
    int col_after;  // 0: unknown (at the right margin)
    int wrap_row_after;
  } cases[] = {
      {"glyphs", none, {'a', 7}, 3, 1, 1, false, "aaa", 4, 0},
      {"repeat", rep, {'a', 7}, 10, 1, 1, false, "a\033[9b", 11, 0},
      {"two are shorter than a repeat", rep, {'a', 7}, 2, 1, 1, false, "aa", 3, 0},
      {"a glyph of three bytes repeats only where the terminal says",
       rep,
       {0xB0, 7},
       3,
       1,
       1,
       false,
       "\u2591\u2591\u2591",
       4,
       0},
      {"... and it says so", rep_utf8, {0xB0, 7}, 3, 1, 1, false, "\u2591\033[2b", 4, 0},
      // The cursor stays where an erase starts.
      {"erase", ech, {' ', 0x17}, 10, 5, 3, false, "\033[10X", 5, 0},
      {"no erase where spaces repeat", ech_rep, {' ', 0x17}, 10, 5, 3, false, " \033[9b", 15, 0},
      {"no erase for the glyph that wraps", ech, {' ', 0x17}, 10, 1, 3, true, "          ", 11, 0},
      {"no erase without bce", ech_no_bce, {' ', 0x17}, 10, 5, 3, false, "          ", 15, 0},
      {"to the end of the row", el, {' ', 0x17}, 10, 71, 3, false, "\033[K", 71, 0},
      {"to the end of a row, glyphs", none, {'-', 7}, 2, 79, 3, false, "--", 0, 3},
      {"the bottom right cell, autowrap off",
       none,
       {'x', 7},
       1,
       80,
       25,
       false,
       "\033[?7lx\033[?7h",
       0,
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalState state;
    state.col = c.col;
    state.row = c.row;
    state.attr = c.cell.attr;
    std::string out;
    AppendRun(out, c.cell, c.count, c.col, c.row, c.caps, state, c.glyph_first);
    EXPECT_EQ(out, c.bytes);
    EXPECT_EQ(state.col, c.col_after);
    EXPECT_EQ(state.wrap_row, c.wrap_row_after);
  }
}

}  // namespace
}  // namespace terminal::render
