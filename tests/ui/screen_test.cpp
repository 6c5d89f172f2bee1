#include "ui/screen.h"

#include <gtest/gtest.h>

#include "ui/cp437.h"

namespace {

using ui::Screen;

TEST(ScreenTest, WriteCenteredUsesColumnOfLengthRule) {
  struct Case {
    std::string text;
    int first_col;
  };
  const Case cases[] = {{"Written by Otto Brenvik", 28},  // (80 - 23) div 2
                        {"ab", 39},
                        {std::string(79, 'x'), 1},  // (80 - 79) div 2 = 0, at least 1
                        {std::string(80, 'y'), 1}};
  for (const auto& c : cases) {
    Screen s;
    s.FillScreen(0x07, '.');
    s.WriteCentered(25, 0x1B, c.text);
    EXPECT_EQ(s.At(c.first_col, 25).ch, static_cast<std::uint8_t>(c.text[0])) << c.text;
    EXPECT_EQ(s.At(c.first_col, 25).attr, 0x1B) << c.text;
    if (c.first_col > 1) {
      EXPECT_EQ(s.At(c.first_col - 1, 25).ch, '.') << c.text;
    }
  }
}

TEST(ScreenTest, RegionMakesWritesRelativeAndClipsThem) {
  Screen s;
  s.FillScreen(0x07, '.');
  s.SetRegion(ui::Rect{23, 9, 55, 17});
  s.WriteAt(1, 1, 0x1F, "AB");
  EXPECT_EQ(s.At(23, 9).ch, 'A');
  EXPECT_EQ(s.At(24, 9).attr, 0x1F);
  s.WriteAt(32, 2, 0x1F, "XYZ");  // runs past the right edge at column 55
  EXPECT_EQ(s.At(54, 10).ch, 'X');
  EXPECT_EQ(s.At(55, 10).ch, 'Y');
  EXPECT_EQ(s.At(56, 10).ch, '.');
  s.FillRect(0, 0, 100, 100, 0x1F, ' ');  // far outside: clipped, no crash
  EXPECT_EQ(s.At(22, 9).ch, '.');
  EXPECT_EQ(s.At(23, 17).ch, ' ');
  EXPECT_EQ(s.At(23, 18).ch, '.');
  s.SetTextAttr(0x4E);
  s.ClearRegion();
  EXPECT_EQ(s.cursor_col(), 23);
  EXPECT_EQ(s.cursor_row(), 9);
  s.ResetRegion();
  s.WriteAt(1, 1, 0x0F, "Q");
  EXPECT_EQ(s.At(1, 1).ch, 'Q');
}

TEST(ScreenTest, ConsoleWritesAdvanceTheCursorInTheTextColour) {
  Screen s;
  s.SetTextColor(0, 3);
  s.GotoXY(3, 2);
  s.Write("\xDA\xC4");
  EXPECT_EQ(s.At(3, 2), (ui::Cell{0xDA, 0x30}));
  EXPECT_EQ(s.At(4, 2), (ui::Cell{0xC4, 0x30}));
  EXPECT_EQ(s.cursor_col(), 5);
  s.GotoXY(79, 25);
  s.Write("abc");  // the last byte falls off the screen
  EXPECT_EQ(s.At(80, 25).ch, 'b');
  EXPECT_LE(s.cursor_col(), 80);
}

TEST(ScreenTest, SaveAndRestoreBringBackCellsCursorAndRegion) {
  Screen s;
  s.FillScreen(0x0F, 0xB0);
  s.SetRegion(ui::Rect{23, 9, 55, 17});
  s.GotoXY(2, 3);
  s.SetCursorShape(ui::CursorShape::kHidden);
  const ui::ScreenImage image = s.Save();
  s.ResetRegion();
  s.FillScreen(0x04, 0xDB);
  s.PlaceCursor(1, 1);
  s.SetCursorShape(ui::CursorShape::kLowerHalf);
  s.Restore(image);
  EXPECT_EQ(s.Save(), image);
  EXPECT_EQ(s.region(), (ui::Rect{23, 9, 55, 17}));
  EXPECT_EQ(s.cursor_col(), 24);
  EXPECT_EQ(s.cursor_row(), 11);
  EXPECT_EQ(s.At(80, 25), (ui::Cell{0xB0, 0x0F}));
}

// Each operation on a screen filled with '.' in 0x07 and its changes
// forgotten, and the rows it is to report changed.
TEST(ScreenTest, ChangedRowsAreTheRowsWhoseCellsChanged) {
  struct Case {
    const char* what;
    void (*change)(Screen&);
    ui::RowSet rows;
  };
  const Case cases[] = {
      {"the same bytes again", [](Screen& s) { s.WriteAt(1, 3, 0x07, ".."); }, 0},
      {"a write", [](Screen& s) { s.WriteAt(5, 3, 0x07, "x"); }, ui::RowBit(3)},
      {"a write clipped by the region",
       [](Screen& s) {
         s.SetRegion(ui::Rect{1, 2, 10, 4});
         s.WriteAt(9, 3, 0x1F, "abc");
         s.WriteAt(1, 9, 0x1F, "abc");
       },
       ui::RowBit(4)},
      {"a colour only", [](Screen& s) { s.PaintAttr(1, 24, 80, 25, 0x1E); },
       ui::RowBit(24) | ui::RowBit(25)},
      {"a fill", [](Screen& s) { s.FillRect(3, 10, 4, 12, 0x07, ' '); },
       ui::RowBit(10) | ui::RowBit(11) | ui::RowBit(12)},
      {"console output",
       [](Screen& s) {
         s.SetTextAttr(0x30);
         s.GotoXY(80, 7);
         s.Write("ab");
       },
       ui::RowBit(7)},
      {"the region cleared",
       [](Screen& s) {
         s.SetRegion(ui::Rect{1, 1, 80, 2});
         s.SetTextAttr(0x07);
         s.WriteAt(1, 2, 0x07, "y");
         s.SetTextAttr(0x70);
         s.ClearRegion();
       },
       ui::RowBit(1) | ui::RowBit(2)},
      {"the whole screen", [](Screen& s) { s.FillScreen(0x07, ' '); }, ui::kAllRows},
      {"a restore of the screen as it is", [](Screen& s) { s.Restore(s.Save()); }, 0},
      {"a restore of an image that differs in one row",
       [](Screen& s) {
         const ui::ScreenImage before = s.Save();
         s.WriteAt(1, 20, 0x07, "z");
         s.ClearChangedRows();
         s.Restore(before);
       },
       ui::RowBit(20)},
      {"a row changed and changed back",
       [](Screen& s) {
         s.WriteAt(1, 8, 0x07, "q");
         s.WriteAt(1, 8, 0x07, ".");
       },
       ui::RowBit(8)},
  };
  for (const Case& c : cases) {
    Screen s;
    EXPECT_EQ(s.changed_rows(), ui::kAllRows) << "a new screen";
    s.FillScreen(0x07, '.');
    s.ClearChangedRows();
    c.change(s);
    EXPECT_EQ(s.changed_rows(), c.rows) << c.what;
  }
}

TEST(Cp437Test, EveryByteRoundTripsThroughItsGlyph) {
  for (int b = 1; b < 256; ++b) {
    const char32_t cp = ui::Cp437ToUnicode(static_cast<std::uint8_t>(b));
    const auto back = ui::UnicodeToCp437(cp);
    ASSERT_TRUE(back.has_value()) << b;
    EXPECT_EQ(*back, b) << b;
  }
}

TEST(Cp437Test, KnownGlyphs) {
  const std::pair<std::uint8_t, char32_t> cases[] = {
      {0x08, U'\u25D8'}, {0x18, U'\u2191'}, {0x19, U'\u2193'}, {0x7F, U'\u2302'}, {0xB0, U'\u2591'},
      {0xB1, U'\u2592'}, {0xDB, U'\u2588'}, {0xDF, U'\u2580'}, {0xFE, U'\u25A0'}, {0xDD, U'\u258C'},
      {0xDE, U'\u2590'}, {0xC4, U'\u2500'}, {0xE1, U'\u00DF'}, {0x41, U'A'},      {0x00, U' '}};
  for (const auto& [byte, glyph] : cases) EXPECT_EQ(ui::Cp437ToUnicode(byte), glyph) << int(byte);
}

TEST(Cp437Test, CharactersOutsideTheCodePageAreRefused) {
  EXPECT_FALSE(ui::UnicodeToCp437(U'\u20AC').has_value());  // euro sign
  EXPECT_FALSE(ui::UnicodeToCp437(U'\u4E2D').has_value());
  EXPECT_EQ(ui::UnicodeToCp437(U'\u00E9'), std::optional<std::uint8_t>(0x82));
  EXPECT_EQ(ui::UnicodeToCp437(U' '), std::optional<std::uint8_t>(0x20));
}

}  // namespace
