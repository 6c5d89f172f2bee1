#include "terminal/text_output.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/scratch_dir.h"

namespace terminal {
namespace {

// Rows of 80 cells from `rows`, each padded with spaces in `attr`.
std::vector<ui::Cell> Rows(const std::vector<std::string>& rows, std::uint8_t attr = 0x07) {
  std::vector<ui::Cell> cells;
  for (const std::string& row : rows) {
    for (std::size_t col = 0; col < ui::kScreenCols; ++col) {
      cells.push_back({static_cast<std::uint8_t>(col < row.size() ? row[col] : ' '), attr});
    }
  }
  return cells;
}

TEST(TextOutputTest, CellsAsLinesOfText) {
  const GlyphSet utf8 = MakeGlyphs(Charset{}, AlternateCharset{}, false);
  const GlyphSet ascii = MakeGlyphs(Charset{false, {}}, AlternateCharset{}, false);
  std::vector<ui::Cell> coloured = Rows({"ab", ""});
  coloured[1].attr = 0x1E;   // yellow on blue
  coloured[2].attr = 0x40;   // a space on red: kept
  coloured[80].attr = 0x4F;  // a space on red, alone on its row
  const struct {
    const char* what;
    std::vector<ui::Cell> cells;
    const GlyphSet& glyphs;
    bool colours;
    std::string text;
  } cases[] = {
      {"glyphs in UTF-8, blanks at the ends left out", Rows({"caf\x82 \xB3\xC4", "", "x", "", ""}),
       utf8, true, "caf\xC3\xA9 \xE2\x94\x82\xE2\x94\x80\n\nx\n"},
      {"ASCII stand-ins", Rows({"caf\x82 \xB3\xC4"}), ascii, true, "cafe |-\n"},
      {"colours as SGR, reset at the row's end", coloured, utf8, true,
       "a\033[0;1;33;44mb\033[0;30;41m \033[0m\n\033[0;1;37;41m \033[0m\n"},
      {"no colours: text only", coloured, utf8, false, "ab\n"},
      {"nothing but blanks", Rows({"", ""}), utf8, true, ""},
  };
  for (const auto& c : cases) {
    std::string out = "before\n";
    AppendCellRows(out, c.cells, c.glyphs, c.colours);
    EXPECT_EQ(out, "before\n" + c.text) << c.what;
  }
}

// `wren-slate --view` with standard output a pipe: every screen in turn as
// text, no prompt, no terminal modes, status 0.
TEST(TextOutputTest, ViewToAPipeWritesEveryScreen) {
  test_support::ScratchDir dir;
  std::string ans = "\033[2J\033[1;33;44mTop\033[0m\r\n";
  for (int n = 2; n <= 30; ++n) ans += "Row " + std::to_string(n) + "\r\n";
  test_support::WriteBytes(dir / "NEWS.ANS", ans);
  std::string rows;
  for (int n = 2; n <= 30; ++n) rows += "Row " + std::to_string(n) + "\n";
  // NO_COLOR leaves the colours out.
  for (const char* no_color : {"", "1"}) {
    SCOPED_TRACE(no_color);
    const std::string command = "cd '" + dir.path() + "' && LANG=C.UTF-8 NO_COLOR=" + no_color +
                                " '" + WREN_SLATE_PATH + "' --view NEWS.ANS </dev/null 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
      out.append(buffer, n);
    }
    const int status = ::pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << out;
    EXPECT_EQ(out, (*no_color != 0 ? "Top\n" : "\033[0;1;33;44mTop\033[0m\n") + rows);
  }
}

}  // namespace
}  // namespace terminal
