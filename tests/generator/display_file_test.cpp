#include "generator/display_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/bulletin.h"
#include "document/labels.h"
#include "generator/ansi_writer.h"
#include "generator/ascii_writer.h"

namespace generator {
namespace {

// A screen's rows as text, one string a row, trailing spaces dropped.
std::vector<std::string> Rows(const DisplayScreen& screen, int rows) {
  std::vector<std::string> text;
  for (int row = 1; row <= rows; ++row) {
    std::string line;
    for (int col = 1; col <= ui::kScreenCols; ++col) {
      line += static_cast<char>(screen.At(col, row).ch);
    }
    line.erase(line.find_last_not_of(' ') + 1);
    text.push_back(line);
  }
  return text;
}

TEST(DisplayFileTest, TextAndControlsAsAnAnsiTerminalPlacesThem) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::vector<std::string>> screens;  // 3 rows each
  };
  const std::string eighty(80, 'x');
  const Case cases[] = {
      {"empty", "", {{"", "", ""}}},
      {"CR LF rows", "one\r\ntwo\r\nthree", {{"one", "two", "three"}}},
      {"LF keeps the column", "ab\ncd", {{"ab", "  cd", ""}}},
      {"BS, TAB", "abc\bX\tY", {{"abX     Y", "", ""}}},
      {"the fourth row starts a screen", "1\r\n2\r\n3\r\n4", {{"1", "2", "3"}, {"4", "", ""}}},
      {"a row end after the last row starts nothing", "1\r\n2\r\n3\r\n", {{"1", "2", "3"}}},
      {"80 columns then CR LF: no empty row", eighty + "\r\nnext", {{eighty, "next", ""}}},
      {"the 81st glyph wraps", eighty + "z", {{eighty, "z", ""}}},
      {"ESC[2J after text: a new screen", "old\x1b[2Jnew", {{"old", "", ""}, {"new", "", ""}}},
      {"ESC[2J first: one screen", "\x1b[2Jnew", {{"new", "", ""}}},
      {"0x1A ends the text", "shown\x1a\x1b[2Jhidden", {{"shown", "", ""}}},
      {"cursor moves",
       "\x1b[2;5Hb\x1b[1;1Ha\x1b[3Cc\x1b[Bd\x1b[2De\x1b[Af",
       {{"a   cf", "    ed", ""}}},
      {"saved and restored", "ab\x1b[s\x1b[3;1Hz\x1b[uc", {{"abc", "", "z"}}},
      {"erase in row", "abcdef\x1b[3D\x1b[K\r\nabcdef\x1b[3D\x1b[1K", {{"abc", "    ef", ""}}},
      {"unknown sequences skipped", "a\x1b[?25lb\x1b[5nc\x1b(Bd", {{"abc(Bd", "", ""}}},
      {"glyphs of the control range", "\x01\x02\x10\x1f", {{"\x01\x02\x10\x1f", "", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<DisplayScreen> screens = DisplayFileScreens(c.bytes, 3);
    ASSERT_EQ(screens.size(), c.screens.size());
    for (std::size_t i = 0; i < screens.size(); ++i) EXPECT_EQ(Rows(screens[i], 3), c.screens[i]);
  }
}

TEST(DisplayFileTest, ColoursAreTheDosAttributesOfTheSgr) {
  struct Case {
    const char* what;
    std::string bytes;
    std::uint8_t attr;  // of the cell of the last glyph
  };
  const Case cases[] = {
      {"default", "a", 0x07},
      {"red on blue: the colour bits swapped", "\x1b[31;44ma", 0x14},
      {"bold is the bright foreground", "\x1b[1;37;44ma", 0x1F},
      {"22 ends bold", "\x1b[1;33m\x1b[22ma", 0x06},
      {"0 resets all", "\x1b[1;5;7;32;41m\x1b[0ma", 0x07},
      {"missing parameters are 0", "\x1b[1;36m\x1b[ma", 0x07},
      {"blink", "\x1b[5;30;46ma", 0xB0},
      {"reverse swaps, bold brightens the shown foreground", "\x1b[1;7;34;47ma", 0x1F},
      {"39 and 49", "\x1b[32;43m\x1b[39;49ma", 0x07},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<DisplayScreen> screens = DisplayFileScreens(c.bytes, 2);
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(screens[0].At(1, 1).attr, c.attr);
  }
  // Erasing fills in the colours in effect.
  const DisplayScreen erased = DisplayFileScreens("\x1b[44m\x1b[2J\x1b[K", 2)[0];
  EXPECT_EQ(erased.At(80, 2), (ui::Cell{' ', 0x17}));
  EXPECT_EQ(erased.At(1, 1), (ui::Cell{' ', 0x17}));
}

// The program's own display files, 100 lines: every row in place, one
// screen after another, the box's code page 437 bytes as written.
TEST(DisplayFileTest, TheProgramsOwnFilesFillScreensRowByRow) {
  document::Bulletin bulletin;
  for (int n = 1; n <= document::kBulletinLines; ++n) {
    bulletin.Line(n) = "line " + std::to_string(n);
  }
  const os::Clock clock = [] { return os::CalendarDate{1994, 1, 5}; };
  using document::LabelStyle;
  for (const std::string& bytes :
       {AnsiBulletinBytes(bulletin, true, "Night Owl",
                          document::DateLabel(LabelStyle::kAnsi, clock)),
        AsciiBulletinBytes(bulletin, "Night Owl",
                           document::DateLabel(LabelStyle::kAscii, clock))}) {
    std::vector<std::string> rows;
    for (std::size_t at = 0; at < bytes.size();) {
      const std::size_t end = bytes.find("\r\n", at);
      rows.push_back(bytes.substr(at, end - at));
      at = end + 2;
    }
    const std::vector<DisplayScreen> screens = DisplayFileScreens(bytes, 24);
    ASSERT_EQ(screens.size(), (rows.size() + 23) / 24);
    std::vector<std::string> shown;
    for (const DisplayScreen& screen : screens) {
      for (const std::string& row : Rows(screen, 24)) shown.push_back(row);
    }
    shown.resize(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      std::string visible;  // the row without its escape sequences
      for (std::size_t k = 0; k < rows[i].size(); ++k) {
        if (rows[i][k] == '\x1b') {
          k = rows[i].find_first_of("mJ", k);
          continue;
        }
        visible += rows[i][k];
      }
      visible.erase(visible.find_last_not_of(' ') + 1);
      EXPECT_EQ(shown[i], visible) << "row " << i + 1;
    }
  }
}

}  // namespace
}  // namespace generator
