// Paint-over stretches: a short stretch inside a long run of its glyph in
// another colour is taken into the run, to be put back afterwards.
#include "terminal/render/render_overdraw.h"

#include <gtest/gtest.h>

#include <optional>

#include "random_frames.h"

namespace terminal::render {
namespace {

TEST(RenderOverdrawTest, AShortStretchBesideALongRunOfItsGlyphIsTakenIntoIt) {
  const TerminalCaps rep =
      test_support::Described(16, true, false, false, true, false, false, false, false);
  const TerminalCaps rep_utf8 =
      test_support::Described(16, true, true, false, true, false, false, false, false);
  const TerminalCaps no_rep =
      test_support::Described(16, false, false, false, true, false, false, false, false);
  const struct {
    const char* name;
    const TerminalCaps& caps;
    std::uint8_t glyph;
    int run_before;  // cells of the glyph in 0x07 before the stretch
    int stretch;     // cells of the glyph in 0x1F
    int run_after;   // and after it, to the end of the row when 0
    std::uint8_t after_glyph;
    bool taken;
  } cases[] = {
      {"into the run after", rep, '-', 2, 2, 20, '-', true},
      {"into the run before", rep, '-', 20, 3, 2, '-', true},
      {"at the end of the row", rep, '-', 77, 3, 0, '-', true},
      {"too long a stretch", rep, '-', 20, 4, 20, '-', false},
      {"runs too short", rep, '-', 3, 2, 3, '-', false},
      {"another glyph beside", rep, '-', 2, 2, 20, '=', false},
      {"no repeat", no_rep, '-', 20, 2, 20, '-', false},
      {"a glyph of three bytes, repeated as one", rep, 0xC4, 20, 2, 20, 0xC4, false},
      {"... and as three", rep_utf8, 0xC4, 20, 2, 20, 0xC4, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui::Screen screen;
    const int first = c.run_before + 1;
    const int last = c.run_before + c.stretch;
    const int end = c.run_after == 0 ? ui::kScreenCols : last + c.run_after;
    for (int col = 1; col <= end; ++col) {
      const bool in_stretch = col >= first && col <= last;
      const std::uint8_t glyph = col > last ? c.after_glyph : c.glyph;
      screen.At(col, 4) = ui::Cell{glyph, static_cast<std::uint8_t>(in_stretch ? 0x1F : 0x07)};
    }
    const std::optional<ui::CellGrid> overdrawn = Overdrawn(screen.cells(), nullptr, c.caps);
    ASSERT_EQ(overdrawn.has_value(), c.taken);
    EXPECT_EQ(HasOverdrawn(screen.cells(), nullptr, c.caps), c.taken);
    if (!overdrawn) continue;
    ui::Screen expected = screen;
    for (int col = first; col <= last; ++col) expected.At(col, 4) = ui::Cell{c.glyph, 0x07};
    EXPECT_EQ(*overdrawn, expected.cells());
    // A row the terminal shows already is not looked at.
    EXPECT_FALSE(Overdrawn(screen.cells(), &screen.cells(), c.caps));
    EXPECT_FALSE(HasOverdrawn(screen.cells(), &screen.cells(), c.caps));
  }
}

}  // namespace
}  // namespace terminal::render
