#include "terminal/render/terminal_renderer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace terminal {
namespace {

TerminalCaps Caps(int colors, bool sets_shape = false) {
  TerminalCaps caps;
  caps.colors = colors;
  caps.sets_cursor_shape = sets_shape;
  caps.civis = "<hide>";
  caps.cnorm = "<normal>";
  caps.cvvis = "<very>";
  return caps;
}

// A blank screen (light grey spaces), the cursor at (10, 5), and the state
// of a terminal that has shown it.
struct Shown {
  explicit Shown(const TerminalCaps& terminal_caps) : caps(terminal_caps) {
    screen.PlaceCursor(10, 5);
    RenderFrame(screen, caps, state);
  }
  std::string Next() { return RenderFrame(screen, caps, state); }

  TerminalCaps caps;
  ui::Screen screen;
  TerminalState state;
};

void Put(ui::Screen& screen, int col, int row, std::uint8_t attr, std::string_view text) {
  for (char c : text) screen.At(col++, row) = ui::Cell{static_cast<std::uint8_t>(c), attr};
}

struct FrameCase {
  const char* name;
  int colors;
  std::function<void(ui::Screen&)> change;
  std::string expected;
};

TEST(TerminalRendererTest, SendsOnlyWhatChanged) {
  const FrameCase cases[] = {
      {"nothing changed", 16, [](ui::Screen&) {}, ""},
      {"a key typed at the cursor in the colours in effect", 16,
       [](ui::Screen& s) {
         Put(s, 10, 5, 0x07, "x");
         s.PlaceCursor(11, 5);
       },
       "x"},
      {"a cell elsewhere: there and back", 16, [](ui::Screen& s) { Put(s, 40, 12, 0x07, "y"); },
       "\033[12;40Hy\033[5;10H"},
      {"only the foreground changes", 16, [](ui::Screen& s) { Put(s, 10, 5, 0x0F, "x"); },
       "\033[97mx\033[D"},
      {"only the background changes", 16, [](ui::Screen& s) { Put(s, 10, 5, 0x17, "x"); },
       "\033[44mx\033[D"},
      {"red and blue swap between DOS and ANSI", 16,
       [](ui::Screen& s) { Put(s, 10, 5, 0x41, "x"); }, "\033[34;41mx\033[D"},
      {"the blink bit is not a colour", 16, [](ui::Screen& s) { Put(s, 10, 5, 0x87, "x"); },
       "x\033[D"},
      {"bright with 8 colours is bold", 8, [](ui::Screen& s) { Put(s, 10, 5, 0x0E, "x"); },
       "\033[1;33mx\033[D"},
      {"an unchanged cell between two changed ones is written through", 16,
       [](ui::Screen& s) {
         Put(s, 10, 5, 0x07, "ab");
         Put(s, 13, 5, 0x07, "c");
         s.PlaceCursor(14, 5);
       },
       "ab c"},
      {"a long gap is jumped", 16,
       [](ui::Screen& s) {
         Put(s, 10, 5, 0x07, "a");
         Put(s, 20, 5, 0x07, "b");
         s.PlaceCursor(21, 5);
       },
       "a\033[9Cb"},
      {"an unchanged cell in other colours is jumped", 16,
       [](ui::Screen& s) {
         s.At(11, 5).attr = 0x07;  // unchanged; the next is in new colours
         Put(s, 10, 5, 0x1F, "a");
         Put(s, 12, 5, 0x1F, "b");
       },
       "\033[97;44ma\033[Cb\033[3D"},
      {"a glyph is UTF-8", 16,
       [](ui::Screen& s) {
         Put(s, 10, 5, 0x07, "\xDB\xB0");
         s.PlaceCursor(12, 5);
       },
       "\u2588\u2591"},
      {"the bottom-right cell is written with autowrap off", 16,
       [](ui::Screen& s) { Put(s, 80, 25, 0x07, "z"); }, "\033[25;80H\033[?7lz\033[?7h\033[5;10H"},
      {"the cursor moves alone", 16, [](ui::Screen& s) { s.PlaceCursor(10, 7); }, "\033[2B"},
      {"the cursor goes to the start of the next line", 16,
       [](ui::Screen& s) { s.PlaceCursor(1, 6); }, "\033[6H"},
      {"the cursor hidden", 16, [](ui::Screen& s) { s.SetCursorShape(ui::CursorShape::kHidden); },
       "<hide>"},
      {"the lower-half cursor", 16,
       [](ui::Screen& s) { s.SetCursorShape(ui::CursorShape::kLowerHalf); }, "<very>"},
  };
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.name);
    Shown shown(Caps(c.colors));
    c.change(shown.screen);
    EXPECT_EQ(shown.Next(), c.expected);
    EXPECT_EQ(shown.Next(), "") << "the same screen again";
  }
}

// Without colours an attribute shows as on a monochrome display: reverse
// video on a light grey background, bold for a bright foreground, normal
// video for every other colour.
TEST(TerminalRendererTest, WithoutColoursAttributesShowAsOnAMonochromeDisplay) {
  struct Case {
    std::uint8_t attr;
    const char* sgr;  // what follows from the blank screen's normal video
  } const cases[] = {
      {0x07, ""},           // normal
      {0x70, "\033[7m"},    // reverse: the menu's highlight, the active field
      {0x7F, "\033[1;7m"},  // bright on light grey
      {0x0F, "\033[1m"},    // bright
      {0x4F, "\033[1m"},    // white on red: bright, but no background
      {0x1E, "\033[1m"},    // yellow on blue
      {0x30, ""},           // black on cyan
      {0x20, ""},           // black on green: a button in its dialog
      {0x03, ""},           // cyan on black
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "attribute 0x" << std::hex << int{c.attr});
    Shown shown(Caps(0));
    Put(shown.screen, 10, 5, c.attr, "x");
    EXPECT_EQ(shown.Next(), std::string(c.sgr) + "x\033[D");
  }
}

// Only the cursor movements the description has go out: a terminal without
// hpa (a VT100) never sees ESC [ n G, one without relative moves gets cup.
TEST(TerminalRendererTest, MovesOnlyInTheFormsTheTerminalHas) {
  struct Case {
    const char* name;
    TerminalCaps::Moves moves;
    int col;
    int row;
    const char* expected;   // from the cursor at (10, 5)
    bool controls = false;  // LF and BS move the cursor
  } const cases[] = {
      {"column address", {}, 40, 5, "\033[40G"},
      {"no hpa: forward", {.hpa = false}, 40, 5, "\033[30C"},
      {"no hpa, no cuf: cup", {.hpa = false, .cuf = false}, 40, 5, "\033[5;40H"},
      {"no hpa, no cub: cup", {.hpa = false, .cub = false}, 3, 5, "\033[5;3H"},
      {"carriage return needs nothing", {.hpa = false, .cuf = false, .cub = false}, 1, 5, "\r"},
      {"up", {}, 10, 3, "\033[2A"},
      {"no cuu: cup", {.cuu = false}, 10, 3, "\033[3;10H"},
      {"no cud: cup", {.cud = false}, 10, 7, "\033[7;10H"},
      {"a line feed or two down", {}, 10, 7, "\n\n", true},
      {"four or more: CSI", {}, 10, 9, "\033[4B", true},
      {"no cud, four down: cup", {.cud = false}, 10, 9, "\033[9;10H", true},
      {"back spaces", {}, 8, 5, "\b\b", true},
      {"down and back", {}, 9, 6, "\n\b", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalCaps caps = Caps(16);
    caps.moves = c.moves;
    caps.lf_down = caps.bs_left = c.controls;
    Shown shown(caps);
    shown.screen.PlaceCursor(c.col, c.row);
    EXPECT_EQ(shown.Next(), c.expected);
  }

  // A frame that paints cells far apart on one row, on a VT100.
  TerminalCaps vt100 = Caps(0);
  vt100.moves.hpa = false;
  Shown shown(vt100);
  Put(shown.screen, 2, 5, 0x07, "a");
  Put(shown.screen, 70, 5, 0x07, "b");
  Put(shown.screen, 30, 9, 0x07, "c");
  const std::string frame = shown.Next();
  EXPECT_EQ(frame.find('G'), std::string::npos) << frame;
  EXPECT_EQ(frame, "\033[8Da\033[67Cb\033[9;30Hc\033[5;10H");
}

TEST(TerminalRendererTest, ColoursCarryOverAndTurnOffThroughAReset) {
  Shown shown(Caps(8));
  Put(shown.screen, 10, 5, 0x1E, "a");
  shown.screen.PlaceCursor(11, 5);
  EXPECT_EQ(shown.Next(), "\033[1;33;44ma");
  Put(shown.screen, 11, 5, 0x1E, "b");
  shown.screen.PlaceCursor(12, 5);
  EXPECT_EQ(shown.Next(), "b") << "no reset between frames";
  Put(shown.screen, 12, 5, 0x16, "c");
  shown.screen.PlaceCursor(13, 5);
  EXPECT_EQ(shown.Next(), "\033[0;33;44mc") << "bold off";
  Put(shown.screen, 13, 5, 0x1B, "d");
  shown.screen.PlaceCursor(14, 5);
  EXPECT_EQ(shown.Next(), "\033[1;36md");
}

TEST(TerminalRendererTest, CursorShapesWithDecscusr) {
  Shown shown(Caps(16, /*sets_shape=*/true));
  EXPECT_TRUE(shown.state.shape_sent);
  shown.screen.SetCursorShape(ui::CursorShape::kLowerHalf);
  EXPECT_EQ(shown.Next(), "\033[2 q") << "the same visibility, another shape";
  shown.screen.SetCursorShape(ui::CursorShape::kHidden);
  EXPECT_EQ(shown.Next(), "<hide>");
  shown.screen.SetCursorShape(ui::CursorShape::kUnderline);
  EXPECT_EQ(shown.Next(), "<normal>\033[4 q");
}

TEST(TerminalRendererTest, FirstFrameClearsAndPaintsEveryCell) {
  const TerminalCaps caps = Caps(16, true);
  ui::Screen screen;
  screen.FillScreen(0x4E, 0xB0);  // a yellow-on-red shade: 3 bytes a cell
  Put(screen, 1, 1, 0x07, "A");
  screen.PlaceCursor(5, 3);
  TerminalState state;
  const std::string out = RenderFrame(screen, caps, state);

  std::string expected = "\033[0;37;40m\033[H\033[2JA\033[93;41m";
  for (int row = 1; row <= ui::kScreenRows; ++row) {
    if (row > 1) expected += "\033[" + std::to_string(row) + "H";
    for (int col = row == 1 ? 2 : 1; col <= ui::kScreenCols; ++col) {
      if (col == ui::kScreenCols && row == ui::kScreenRows) expected += "\033[?7l";
      expected += "\u2591";
    }
  }
  expected += "\033[?7h\033[3;5H<normal>\033[4 q";
  EXPECT_EQ(out, expected);
  EXPECT_EQ(state.cells, screen.cells());
  EXPECT_EQ(RenderFrame(screen, caps, state), "");

  // A forgotten terminal (after a resize) is cleared and painted again.
  state.Forget();
  EXPECT_TRUE(state.shape_sent);
  EXPECT_EQ(RenderFrame(screen, caps, state), out);

  // On a terminal of exactly the screen's size every cell of it is painted:
  // nothing is left to erase.
  TerminalCaps exact = caps;
  exact.exact_size = true;
  TerminalState fresh;
  std::string unerased = expected;
  unerased.erase(unerased.find("\033[2J"), 4);
  EXPECT_EQ(RenderFrame(screen, exact, fresh), unerased);
  EXPECT_NE(RenderSizeNotice(24, 80, exact, fresh).find("\033[H\033[2J"), std::string::npos)
      << "the notice erases";
}

TEST(TerminalRendererTest, SizeNoticeFitsTheTerminalAndTheNextFrameRepaints) {
  const TerminalCaps caps = Caps(16);
  Shown shown(caps);
  const std::string notice = RenderSizeNotice(6, 20, caps, shown.state);
  EXPECT_EQ(notice,
            "\033[0;37;40m\033[H\033[2J\033[?7l"
            "\033[HPlease make this\033[2Hterminal 80 x 24 or\033[3Hlarger (it is 20 x\033[4H6)."
            "\033[5HPress Ctrl+Q to\033[6Hquit; unsaved text\033[?7h<hide>");
  EXPECT_EQ(RenderSizeNotice(2, 8, caps, shown.state),
            "\033[0;37;40m\033[H\033[2J\033[?7l\033[HPlease\033[2Hmake\033[?7h")
      << "cut to the rows there are";
  const std::string frame = shown.Next();
  EXPECT_EQ(frame.rfind("\033[0;37;40m\033[H\033[2J", 0), 0u);
  EXPECT_TRUE(frame.ends_with("\033[?7h\033[5;10H<normal>")) << "the cursor shown again";
}

// An xterm-256color description: repeat, erase, scroll region with SU/SD.
TerminalCaps XtermCaps() {
  TerminalCaps caps = Caps(16);
  caps.rep = caps.rep_multibyte = caps.ech = caps.bce = true;
  caps.csr = caps.ind = caps.ri = caps.indn = caps.rin = true;
  return caps;
}

// A change to the blank screen of `Shown`, on a terminal of `caps`, and the
// bytes that must show it.
struct ChangeCase {
  const char* name;
  TerminalCaps caps;
  std::function<void(ui::Screen&)> change;
  std::string expected;
};

void ExpectChanges(const std::vector<ChangeCase>& cases) {
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Shown shown(c.caps);
    c.change(shown.screen);
    EXPECT_EQ(shown.Next(), c.expected);
    EXPECT_EQ(shown.Next(), "");
  }
}

TEST(TerminalRendererTest, RunsOfOneCellAreRepeatedOrErased) {
  TerminalCaps tmux = XtermCaps();
  tmux.rep_multibyte = false;
  TerminalCaps console = XtermCaps();
  console.rep = false;
  TerminalCaps no_bce = console;
  no_bce.bce = false;
  const std::string shades(10, '\xB0');
  ExpectChanges({
      {"a run of one glyph is the glyph and a repeat", XtermCaps(),
       [&](ui::Screen& s) { Put(s, 10, 5, 0x07, shades); }, "\u2591\033[9b\033[10G"},
      {"a short run is written out", XtermCaps(), [](ui::Screen& s) { Put(s, 10, 5, 0x07, "xx"); },
       "xx\033[2D"},
      {"an unchanged cell inside the run is repeated over", XtermCaps(),
       [](ui::Screen& s) {
         Put(s, 10, 5, 0x07, "xxxxx");
         Put(s, 16, 5, 0x07, "xxxx");
       },
       "xxxxx xxxx\033[10G"},
      {"where only one-byte glyphs repeat, a shade is written out", tmux,
       [&](ui::Screen& s) { Put(s, 10, 5, 0x07, shades + "xxxxxx"); },
       "\u2591\u2591\u2591\u2591\u2591\u2591\u2591\u2591\u2591\u2591x\033[5b\033[10G"},
      {"the bottom-right cell in a run: autowrap off around it", XtermCaps(),
       [&](ui::Screen& s) { Put(s, 71, 25, 0x07, shades); },
       "\033[25;71H\033[?7l\u2591\033[9b\033[?7h\033[5;10H"},
      {"where nothing repeats, blanks are erased in their colours", console,
       [](ui::Screen& s) { Put(s, 60, 5, 0x17, std::string(21, ' ')); },
       "\033[60G\033[44m\033[21X\033[10G"},
      {"where erasing is not in the current colours, blanks are written", no_bce,
       [](ui::Screen& s) { Put(s, 60, 5, 0x17, std::string(21, ' ')); },
       "\033[60G\033[44m                     \033[5;10H"},
      {"without the capabilities, cell by cell", Caps(16),
       [](ui::Screen& s) { Put(s, 10, 5, 0x07, "xxxxxxxx"); }, "xxxxxxxx\033[8D"},
  });
}

TEST(TerminalRendererTest, ARowGoesOnWhereTheRowAboveEnded) {
  TerminalCaps wraps = XtermCaps();
  wraps.auto_margin = true;
  wraps.el = true;
  TerminalCaps wider = XtermCaps();  // wider than 80 columns, or no am
  wider.el = true;
  // The end of row 5, then row 6 from `col` on.
  auto across = [](int col) {
    return [col](ui::Screen& s) {
      Put(s, 75, 5, 0x07, "abcdef");
      Put(s, col, 6, 0x1F, "gh");
    };
  };
  ExpectChanges({
      {"the next glyph wraps by itself, a colour change on the way", wraps, across(1),
       "\033[75Gabcdef\033[97;44mgh\033[5;10H"},
      {"not where the cursor may stay in the 80th column", wider, across(1),
       "\033[75Gabcdef\033[6H\033[97;44mgh\033[5;10H"},
      {"not to another column of the next row", wraps, across(2),
       "\033[75Gabcdef\033[6;2H\033[97;44mgh\033[5;10H"},
      {"blanks to the bottom-right corner are erased, not written with autowrap off", wraps,
       [](ui::Screen& s) { Put(s, 70, 25, 0x17, std::string(11, ' ')); },
       "\033[25;70H\033[44m\033[K\033[5;10H"},
      {"where the row is wider than the screen, they are written", wider,
       [](ui::Screen& s) { Put(s, 70, 25, 0x17, std::string(11, ' ')); },
       "\033[25;70H\033[44m\033[?7l \033[10b\033[?7h\033[5;10H"},
  });
}

// A run of one glyph with a short stretch of it in another colour, as a
// window's shadow on a shaded desktop: the run goes straight through, and
// the stretches follow, all of one colour together.
TEST(TerminalRendererTest, ShortStretchesInARunArePutRightAfterIt) {
  TerminalCaps caps = XtermCaps();
  caps.lf_down = caps.bs_left = true;
  Shown shown(caps);
  for (int row = 5; row <= 7; ++row) {
    Put(shown.screen, 20, row, 0x0F, std::string(20, '\xB0'));
    Put(shown.screen, 25, row, 0x07, "\xB0\xB0");
  }
  EXPECT_EQ(shown.Next(),
            "\033[20G\033[97m\u2591\033[19b\n\033[20G\u2591\033[19b\n\033[20G\u2591\033[19b"
            "\033[5;25H\033[37m\u2591\u2591\n\b\b\u2591\u2591\n\b\b\u2591\u2591\033[5;10H");
  EXPECT_EQ(shown.Next(), "");
  // A stretch alone goes back by a column move; where the way back is
  // longer (a row far below was painted after it), it is written in line.
  Put(shown.screen, 30, 10, 0x0F, std::string(6, '\xB0'));
  Put(shown.screen, 31, 10, 0x07, "\xB0");
  EXPECT_EQ(shown.Next(), "\033[10;30H\033[97m\u2591\033[5b\033[5D\033[37m\u2591\033[5;10H");
  Put(shown.screen, 30, 12, 0x0F, std::string(6, '\xB0'));
  Put(shown.screen, 31, 12, 0x07, "\xB0");
  Put(shown.screen, 5, 20, 0x0F, "x");
  EXPECT_EQ(shown.Next(),
            "\033[12;30H\033[97m\u2591\033[37m\u2591\033[97m\u2591\033[3b\033[20;5Hx\033[5;10H");
}

// Rows 5 to 20 hold lines of text that differ, white on blue.
void PutLines(ui::Screen& screen, int first_line) {
  for (int row = 5; row <= 20; ++row) {
    const int line = first_line + row - 5;
    std::string text = "line " + std::to_string(line) + " ";
    while (text.size() < 40) text += static_cast<char>('a' + (line * 7 + text.size()) % 26);
    Put(screen, 10, row, 0x1F, text);
  }
}

TEST(TerminalRendererTest, MovedRowsAreScrolledInARegion) {
  TerminalCaps ind_only = XtermCaps();
  ind_only.indn = ind_only.rin = false;
  ind_only.bce = ind_only.ech = false;
  struct ScrollCase {
    const char* name;
    TerminalCaps caps;
    int first_line;  // of the new frame; the shown one starts at line 10
    std::string starts;
  };
  const ScrollCase cases[] = {
      {"up by one with SU", XtermCaps(), 11, "\033[37;40m\033[5;20r\033[S\033[r\033[20;10H"},
      {"down by two with SD", XtermCaps(), 8, "\033[37;40m\033[5;20r\033[2T\033[r\033[5;10H"},
      {"up with IND at the region's bottom", ind_only, 11, "\033[5;20r\033[20H\n\033[r\033[20;10H"},
      {"down with RI at the region's top", ind_only, 9, "\033[5;20r\033[5H\033M\033[r\033[5;10H"},
  };
  for (const ScrollCase& c : cases) {
    SCOPED_TRACE(c.name);
    Shown shown(c.caps);
    PutLines(shown.screen, 10);
    shown.Next();
    PutLines(shown.screen, c.first_line);
    const std::string out = shown.Next();
    EXPECT_EQ(out.substr(0, c.starts.size()), c.starts) << out;
    // Only the rows brought in are painted: a line of 40 and a few moves.
    EXPECT_LT(out.size(), 2u * 100) << out;
    EXPECT_EQ(shown.Next(), "");
  }
  // Columns striped in colours that alternate from row to row on both sides
  // of the text: where the terminal keeps left and right margins, only the
  // text between them scrolls and the stripes are left alone.
  TerminalCaps margins = XtermCaps();
  margins.lr_margins = true;
  for (const TerminalCaps& caps : {margins, XtermCaps()}) {
    SCOPED_TRACE(caps.lr_margins ? "with margins" : "without");
    Shown shown(caps);
    for (int row = 5; row <= 20; ++row) {
      const std::uint8_t stripe = row % 2 == 0 ? 0x30 : 0x10;
      Put(shown.screen, 5, row, stripe, "     ");
      Put(shown.screen, 50, row, stripe, "     ");
    }
    PutLines(shown.screen, 10);
    shown.Next();
    PutLines(shown.screen, 11);
    const std::string out = shown.Next();
    if (caps.lr_margins) {
      // Columns 16 to 49: where the lines differ from one another.
      EXPECT_EQ(
          out.rfind("\033[97;44m\033[?69h\033[16;49s\033[5;20r\033[S\033[s\033[?69l\033[r", 0), 0u)
          << out;
      EXPECT_LT(out.size(), 100u) << "the new line alone: " << out;
    } else {
      EXPECT_EQ(out.find("\033[?69h"), std::string::npos) << out;
      EXPECT_GT(out.size(), 200u) << "the stripes repainted: " << out;
    }
    EXPECT_EQ(shown.Next(), "");
  }

  Shown plain(Caps(16));
  PutLines(plain.screen, 10);
  plain.Next();
  PutLines(plain.screen, 11);
  EXPECT_EQ(plain.Next().find("\033[r"), std::string::npos)
      << "no scroll region where there is none";
}

}  // namespace
}  // namespace terminal
