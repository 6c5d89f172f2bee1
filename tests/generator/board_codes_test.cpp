// Every board's coded file shows the cells of the .ANS: each is decoded by
// an independent decoder (board_decoders.h; libvterm itself for UTF-8) and
// compared, cell by cell, with the .ANS played on libvterm.
#include "generator/board_codes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "board_decoders.h"
#include "document/labels.h"
#include "generator/ansi_writer.h"
#include "generator/board_file_view.h"
#include "generator/board_outputs.h"
#include "generator/cell_grid.h"
#include "generator/display_file.h"
#include "rows.h"
#include "terminal/vterm_terminal.h"

namespace generator {
namespace {

const os::Clock kClock = [] { return os::CalendarDate{2027, 1, 4}; };

// The bytes up to the end-of-file mark, where the boards stop.
std::string_view BeforeEof(std::string_view bytes) { return bytes.substr(0, bytes.find('\x1A')); }

// The file played on libvterm, 24 rows at a time (every row of the
// program's files sets its own colours first, so a window may start
// anywhere), as a caller's terminal shows it.
SeenRows PlayedOnVterm(std::string_view bytes, bool utf8) {
  const std::vector<std::string> rows = SplitRows(std::string(BeforeEof(bytes)));
  SeenRows seen;
  for (std::size_t start = 0; start < rows.size(); start += 24) {
    test_support::VtermTerminal vt;
    const std::size_t count = std::min<std::size_t>(24, rows.size() - start);
    std::string chunk;
    for (std::size_t r = start; r < start + count; ++r) {
      for (const char c : rows[r]) {
        const auto b = static_cast<std::uint8_t>(c);
        if (utf8 || b < 0x80) {
          chunk += c;
        } else {
          ui::AppendCp437AsUtf8(chunk, b);
        }
      }
      chunk += "\r\n";
    }
    vt.Feed(chunk);
    const test_support::Shown shown = vt.Read();
    for (std::size_t r = 0; r < count; ++r) {
      std::vector<SeenCell> row;
      for (int col = 1; col <= ui::kScreenCols; ++col) {
        const test_support::ShownCell& c = shown.At(col, static_cast<int>(r) + 1);
        SeenCell cell{c.ch, c.fg, c.bg};
        if (c.bold && cell.fg >= 0 && cell.fg < 8) cell.fg += 8;
        row.push_back(cell);
      }
      seen.push_back(row);
    }
  }
  while (!seen.empty() && seen.back() == std::vector<SeenCell>(ui::kScreenCols)) seen.pop_back();
  return seen;
}

std::string Where(const SeenRows& got, const SeenRows& want) {
  if (got.size() != want.size()) {
    return std::to_string(got.size()) + " rows, expected " + std::to_string(want.size());
  }
  for (std::size_t r = 0; r < got.size(); ++r) {
    for (std::size_t c = 0; c < got[r].size(); ++c) {
      if (got[r][c] == want[r][c]) continue;
      return "row " + std::to_string(r + 1) + " column " + std::to_string(c + 1) + ": U+" +
             std::to_string(static_cast<unsigned>(got[r][c].ch)) + " fg " +
             std::to_string(got[r][c].fg) + " bg " + std::to_string(got[r][c].bg) +
             ", expected U+" + std::to_string(static_cast<unsigned>(want[r][c].ch)) + " fg " +
             std::to_string(want[r][c].fg) + " bg " + std::to_string(want[r][c].bg);
    }
  }
  return "";
}

struct Case {
  const char* name;
  std::string bbs_name;
  std::vector<std::string> lines;
  bool clear_screen = false;
};

std::vector<Case> Cases() {
  std::vector<std::string> hundred;
  for (int i = 1; i <= 100; ++i) hundred.push_back("Line " + std::to_string(i) + " of the news");
  return {
      {"Empty", "The Lantern Hollow Board", {}},
      {"OneLine", "The Lantern Hollow Board", {"Welcome, callers!"}, true},
      {"HundredLines", "Board", hundred},
      {"LongBoardName", std::string(70, 'N'), {"x"}},
      {"CodeLikeText",
       "|12Red @X4F Board @SYSOP@",
       {"Pipes: |05 |16 |23 |1F || | and |", "PCBoard: @X1F @X@ @CLS@ @",
        "Synchronet: @USER@ @NAME", "@", "|", "|0", "@X0"},
       true},
  };
}

document::Bulletin BulletinOf(const std::vector<std::string>& lines) {
  document::Bulletin bulletin;
  for (std::size_t i = 0; i < lines.size(); ++i) bulletin.lines[i] = lines[i];
  return bulletin;
}

TEST(BoardCodesTest, EveryCodedFileShowsTheCellsOfTheAnsFile) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const document::Bulletin bulletin = BulletinOf(c.lines);
    const std::string ans =
        AnsiBulletinBytes(bulletin, c.clear_screen, c.bbs_name,
                          document::DateLabel(document::LabelStyle::kAnsi, kClock));
    const SeenRows want = PlayedOnVterm(ans, false);
    ASSERT_EQ(want.size(), static_cast<std::size_t>(document::BulletinLineCount(bulletin) + 9));
    const CellGrid grid = CellsOfAnsi(ans);
    EXPECT_EQ(Where(DecodePipeCodes(PipeCodedBytes(grid)), want), "") << "pipe codes";
    EXPECT_EQ(Where(DecodeCtrlA(CtrlACodedBytes(grid, c.clear_screen)), want), "") << "Ctrl-A";
    EXPECT_EQ(Where(DecodeAtX(PcboardCodedBytes(grid, c.clear_screen)), want), "") << "@X";
    EXPECT_EQ(
        Where(PlayedOnVterm(AnsiCodedBytes(grid, Charset::kUtf8, c.clear_screen), true), want), "")
        << "UTF-8";
    EXPECT_EQ(
        Where(PlayedOnVterm(AnsiCodedBytes(grid, Charset::kCp437, c.clear_screen), false), want),
        "")
        << "ANSI";
  }
}

// The codes that the files are made of, one row each: what the decoders
// above would take just as well from other codes is held to the packages'
// own spelling here.
TEST(BoardCodesTest, RowsAreWrittenInThePackagesOwnCodes) {
  const CellGrid grid = {{{'A', 0x1E}, {'|', 0x1E}, {'@', 0x07}, {0x01, 0x4F}}};
  EXPECT_EQ(PipeCodedBytes(grid), "|14|17A||14|07|16@|15|20\x01|07|16\r\n");
  EXPECT_EQ(CtrlACodedBytes(grid, true),
            "\x01L\x01N\x01Y\x01H\x01"
            "4A|\x01N\x01W@\x01W\x01W\x01H\x01"
            "1\x01"
            "A\x01N\r\n");
  EXPECT_EQ(PcboardCodedBytes(grid, true), "@CLS@@X1EA|@X07@@X07@X4F\x01@X07\r\n");
  EXPECT_EQ(AnsiCodedBytes({{{0xB3, 0x1E}}}, Charset::kUtf8, true),
            "\x1b[2J\x1b[0;1;33;44m\xE2\x94\x82\x1b[0m\r\n");
}

}  // namespace
}  // namespace generator

namespace generator {
namespace {

// --view shows each board's file as the .ANS shows: the codes are told by
// the file's name and bytes.
TEST(BoardFileViewTest, EachBoardsFileIsShownAsTheAnsFile) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const document::Bulletin bulletin = BulletinOf(c.lines);
    const auto screens = [](std::string_view bytes) {
      return DisplayFileScreens(bytes, 120).front().cells;
    };
    const std::string ans =
        AnsiBulletinBytes(bulletin, c.clear_screen, c.bbs_name,
                          document::DateLabel(document::LabelStyle::kAnsi, kClock));
    for (const Target target :
         {Target::kSynchronet, Target::kMystic, Target::kWwiv, Target::kPcboard, Target::kUtf8}) {
      OutputSettings settings;
      settings.targets = {target};
      settings.lower_case = target == Target::kWwiv;
      for (const OutputBytes& o :
           BoardOutputs("d/NEWS", bulletin, c.clear_screen, c.bbs_name, kClock, settings)) {
        EXPECT_TRUE(screens(AnsiOfBoardFile(o.path, o.bytes)) == screens(ans)) << o.path;
      }
    }
  }
}

}  // namespace
}  // namespace generator
