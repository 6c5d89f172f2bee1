#include "app/main_menu.h"

#include <gtest/gtest.h>

#include "support/frame.h"
#include "support/scripted_backend.h"

namespace {

using ui::Event;
using ui::EventKind;
namespace key = ui::key;
using test_support::CellAt;

constexpr int kRowOf[] = {0, 9, 10, 11, 12, 13, 14, 15, 16};  // menu line -> screen row

struct MenuFixture : ::testing::Test {
  MenuFixture() : toolkit(backend), state(toolkit, [] { return os::CalendarDate{}; }) {
    state.main_menu = app::BuildMainMenu();
    toolkit.screen().FillScreen(0x0F, 0xB0);
  }
  unsigned Run() { return app::RunMainMenu(state); }
  const ui::Screen& screen() const { return toolkit.screen(); }

  test_support::ScriptedBackend backend;
  ui::Toolkit toolkit;
  app::AppState state;
};

TEST_F(MenuFixture, FirstRunDrawsTheWindowCellForCell) {
  backend.PushKey(key::kEsc);
  EXPECT_EQ(Run(), 0u);
  const ui::Screen& s = screen();
  for (int col = 22; col <= 56; ++col) {
    EXPECT_EQ(s.At(col, 6), (ui::Cell{0xDF, 0x17})) << col;
    EXPECT_EQ(s.At(col, 8), (ui::Cell{'_', 0x17})) << col;
  }
  EXPECT_EQ(s.Text(30, 7, 18), "Wren-Slate v1.00.g");
  for (int col = 30; col <= 47; ++col) EXPECT_EQ(s.At(col, 7).attr, 0x1E) << col;
  EXPECT_EQ(s.At(29, 7), (ui::Cell{' ', 0x1F}));
  EXPECT_EQ(s.At(48, 7), (ui::Cell{' ', 0x1F}));
  const char* items[] = {" 1   New Bulletin          ", " 2   Load a Bulletin       ",
                         " 3   Edit Bulletin         ", " 4   Generate ANSI/ASCII   ",
                         " 5   Save Bulletin         "};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(s.Text(26, 10 + i, 26), std::string(items[i], 26));
  EXPECT_EQ(s.Text(26, 16, 26), std::string(" Q   Quit                 "));
  // New Bulletin is highlighted, its hot key in yellow on red.
  EXPECT_EQ(s.At(26, 10).attr, 0x4F);
  EXPECT_EQ(s.At(27, 10).attr, 0x4E);
  EXPECT_EQ(s.At(51, 10).attr, 0x4F);
  EXPECT_EQ(s.At(52, 10).attr, 0x1F);
  EXPECT_EQ(s.At(27, 11).attr, 0x1E);
  EXPECT_EQ(s.At(28, 11).attr, 0x1F);
  EXPECT_EQ(s.At(27, 16).attr, 0x1E);
  // Blank lines, margins and the empty bottom row are white on blue.
  for (int col = 23; col <= 55; ++col) {
    EXPECT_EQ(s.At(col, 9), (ui::Cell{' ', 0x1F}));
    EXPECT_EQ(s.At(col, 15), (ui::Cell{' ', 0x1F}));
    EXPECT_EQ(s.At(col, 17), (ui::Cell{' ', 0x1F}));
  }
  EXPECT_EQ(s.At(22, 12), (ui::Cell{' ', 0x1F}));
  EXPECT_EQ(s.At(56, 12), (ui::Cell{' ', 0x1F}));
  // The shadow keeps the desktop's characters in light grey on black.
  for (int row = 7; row <= 17; ++row) {
    EXPECT_EQ(s.At(57, row), (ui::Cell{0xB0, 0x07})) << row;
    EXPECT_EQ(s.At(58, row), (ui::Cell{0xB0, 0x07})) << row;
  }
  EXPECT_EQ(s.At(57, 6), (ui::Cell{0xB0, 0x0F}));
  EXPECT_EQ(s.At(59, 10), (ui::Cell{0xB0, 0x0F}));
  for (int col = 24; col <= 58; ++col) EXPECT_EQ(s.At(col, 18), (ui::Cell{0xB0, 0x07})) << col;
  EXPECT_EQ(s.At(23, 18), (ui::Cell{0xB0, 0x0F}));
  EXPECT_EQ(s.At(24, 19), (ui::Cell{0xB0, 0x0F}));
  // The run leaves the writing region on the interior and the cursor hidden.
  EXPECT_EQ(s.region(), (ui::Rect{23, 9, 55, 17}));
  EXPECT_EQ(s.cursor_shape(), ui::CursorShape::kHidden);
}

TEST_F(MenuFixture, KeysChooseAndMoveTheHighlight) {
  const struct {
    const char* what;
    std::vector<int> keys;
    unsigned code;
    int highlighted;
  } cases[] = {
      {"hot key 3", {'3'}, 3, 4},
      {"q anywhere", {key::kDown, key::kDown, 'q'}, 99, 8},
      {"Q", {'Q'}, 99, 8},
      {"Enter on first item", {key::kEnter}, 1, 2},
      {"Escape keeps the highlight", {key::kDown, key::kEsc}, 0, 3},
      {"Down skips the blank line",
       {key::kDown, key::kDown, key::kDown, key::kDown, key::kDown, key::kEnter},
       99,
       8},
      {"Down from Quit wraps to New", {key::kEnd, key::kDown, key::kEnter}, 1, 2},
      {"Up from New wraps to Quit", {key::kUp, key::kEnter}, 99, 8},
      {"Up from Quit skips the blank line", {key::kEnd, key::kUp, key::kEnter}, 5, 6},
      {"Home", {key::kEnd, key::kHome, key::kEnter}, 1, 2},
      {"Home from a middle item", {key::kDown, key::kDown, key::kHome, key::kEnter}, 1, 2},
      {"Left and Right do nothing", {key::kDown, key::kLeft, key::kRight, key::kEnter}, 2, 3},
      {"other keys do nothing", {'x', '6', '0', key::kF10, key::kTab, ' ', key::kEnter}, 1, 2},
  };
  for (const auto& c : cases) {
    test_support::ScriptedBackend b;
    ui::Toolkit tk(b);
    app::AppState st(tk, [] { return os::CalendarDate{}; });
    st.main_menu = app::BuildMainMenu();
    for (int k : c.keys) b.PushKey(k);
    EXPECT_EQ(app::RunMainMenu(st), c.code) << c.what;
    EXPECT_EQ(st.main_menu.highlighted(), c.highlighted) << c.what;
    EXPECT_EQ(tk.screen().At(26, kRowOf[c.highlighted]).attr, 0x4F) << c.what;
    EXPECT_EQ(b.pending(), 0u) << c.what;
  }
}

TEST_F(MenuFixture, MovingTheHighlightRedrawsOnlyTheTwoItems) {
  backend.RecordFrames(true);
  backend.PushKey(key::kDown);
  backend.PushKey(key::kEsc);
  Run();
  const auto& before = backend.frames()[0].cells;
  const auto& after = backend.frames()[1].cells;
  int changed_rows = 0;
  for (int row = 1; row <= 25; ++row) {
    bool changed = false;
    for (int col = 1; col <= 80; ++col) {
      const auto i = static_cast<std::size_t>((row - 1) * 80 + col - 1);
      if (!(before[i] == after[i])) changed = true;
    }
    changed_rows += changed ? 1 : 0;
  }
  EXPECT_EQ(changed_rows, 2);
  EXPECT_EQ(screen().At(26, 10).attr, 0x1F);
  EXPECT_EQ(screen().At(26, 11).attr, 0x4F);
}

// A display without colours: only the highlighted item is in reverse video
// (0x70, its hot key bright), with a marker on each side; the rest is normal
// video with bright hot keys, and the cursor is left as it was.
TEST(MonochromeMenuTest, OnlyTheHighlightIsReverseVideoBetweenMarkers) {
  test_support::ScriptedBackend backend;
  backend.SetMonochrome(true);
  ui::Toolkit toolkit(backend);
  app::AppState state(toolkit, [] { return os::CalendarDate{}; });
  state.main_menu = app::BuildMainMenu();
  toolkit.screen().FillScreen(0x0F, 0xB0);
  backend.RecordFrames(true);
  backend.PushKey(key::kDown);
  backend.PushKey(key::kEsc);
  EXPECT_EQ(app::RunMainMenu(state), 0u);
  for (int frame = 0; frame < 2; ++frame) {
    SCOPED_TRACE(frame == 0 ? "New Bulletin highlighted" : "after Down");
    const ui::ScreenImage& image = backend.frames()[static_cast<std::size_t>(frame)];
    const int lit = frame == 0 ? 10 : 11;
    for (int row = 10; row <= 16; ++row) {
      if (row == 15) continue;  // the blank line
      SCOPED_TRACE(row);
      const bool on = row == lit;
      EXPECT_EQ(CellAt(image, 25, row),
                (ui::Cell{on ? std::uint8_t{0x10} : std::uint8_t{' '}, 0x07}));
      EXPECT_EQ(CellAt(image, 52, row),
                (ui::Cell{on ? std::uint8_t{0x11} : std::uint8_t{' '}, 0x07}));
      EXPECT_EQ(CellAt(image, 26, row).attr, on ? 0x70 : 0x07);
      EXPECT_EQ(CellAt(image, 27, row).attr, on ? 0x7F : 0x0F) << "the hot key";
      EXPECT_EQ(CellAt(image, 51, row).attr, on ? 0x70 : 0x07);
    }
    EXPECT_EQ(CellAt(image, 24, 12), (ui::Cell{' ', 0x07}));
    EXPECT_EQ(CellAt(image, 30, 7).attr, 0x0F) << "the title";
    EXPECT_EQ(image.cursor_shape, ui::CursorShape::kUnderline);
  }
}

TEST_F(MenuFixture, F1BeepsAndKeepsTheHighlight) {
  backend.PushKey(key::kDown);
  backend.PushKey(key::kF1);
  backend.PushKey(key::kEnter);
  EXPECT_EQ(Run(), 2u);
  EXPECT_EQ(backend.beeps(), 1);
}

TEST_F(MenuFixture, MousePressDragAndReleaseChoose) {
  backend.Push(Event::Mouse(EventKind::kMouseDown, 30, 10));
  backend.Push(Event::Mouse(EventKind::kMouseDrag, 30, 11));
  backend.Push(Event::Mouse(EventKind::kMouseDrag, 40, 15));  // blank line: highlight stays
  backend.Push(Event::Mouse(EventKind::kMouseDrag, 40, 13));
  backend.Push(Event::Mouse(EventKind::kMouseUp, 40, 13));
  EXPECT_EQ(Run(), 4u);
  EXPECT_EQ(state.main_menu.highlighted(), 5);
}

// A terminal may never report the release (the pointer left its window):
// a key ends the press or the drag and acts as usual, and a release that
// comes later chooses nothing.
TEST(MainMenuTest, AKeyEndsAPressThatHasNoRelease) {
  const struct {
    const char* what;
    int press_col, press_row;
    std::vector<Event> then;
    unsigned code;
  } cases[] = {
      {"q on a held item", 30, 12, {Event::Key('q')}, 99},
      {"Esc on a held item", 30, 12, {Event::Key(key::kEsc)}, 0},
      {"a hot key on a held item", 30, 12, {Event::Key('2')}, 2},
      {"Enter chooses the item pressed", 30, 12, {Event::Key(key::kEnter)}, 3},
      {"q while the window is dragged", 30, 6, {Event::Key('q')}, 99},
      {"a later release chooses nothing",
       30,
       12,
       {Event::Key(key::kDown), Event::Mouse(EventKind::kMouseUp, 30, 12), Event::Key(key::kEnter)},
       4},
      {"a later drag moves nothing",
       30,
       6,
       {Event::Key(key::kDown), Event::Mouse(EventKind::kMouseDrag, 35, 9),
        Event::Key(key::kEnter)},
       2},
  };
  for (const auto& c : cases) {
    test_support::ScriptedBackend b;
    ui::Toolkit tk(b);
    app::AppState st(tk, [] { return os::CalendarDate{}; });
    st.main_menu = app::BuildMainMenu();
    b.Push(Event::Mouse(EventKind::kMouseDown, c.press_col, c.press_row));
    for (const Event& e : c.then) b.Push(e);
    EXPECT_EQ(app::RunMainMenu(st), c.code) << c.what;
    EXPECT_EQ(b.pending(), 0u) << c.what;
    EXPECT_EQ(st.main_menu.place().left, 22) << c.what;  // the window did not move
  }
}

TEST_F(MenuFixture, ClicksOffTheItemsDoNothing) {
  for (const auto& [col, row] :
       {std::pair{40, 9}, {40, 15}, {40, 7}, {40, 8}, {40, 17}, {10, 10}, {60, 12}}) {
    backend.PushClick(col, row);
  }
  backend.PushClick(30, 12);
  EXPECT_EQ(Run(), 3u);
}

TEST_F(MenuFixture, TopRowDragsTheWindowWithinTheScreen) {
  backend.Push(Event::Mouse(EventKind::kMouseDown, 30, 6));
  backend.Push(Event::Mouse(EventKind::kMouseDrag, 33, 8));
  backend.Push(Event::Mouse(EventKind::kMouseUp, 33, 8));
  backend.Push(Event::Mouse(EventKind::kMouseDown, 33, 8));
  backend.Push(Event::Mouse(EventKind::kMouseDrag, 200, 200));  // pinned to the corner
  backend.Push(Event::Mouse(EventKind::kMouseUp, 200, 200));
  backend.PushKey(key::kEsc);
  Run();
  const ui::Screen& s = screen();
  // 35 x 12 window in the bottom right corner: columns 46-80, rows 14-25.
  EXPECT_EQ(s.At(46, 14), (ui::Cell{0xDF, 0x17}));
  EXPECT_EQ(s.At(80, 14), (ui::Cell{0xDF, 0x17}));
  EXPECT_EQ(s.Text(50, 18, 12), " 1   New Bul");
  EXPECT_EQ(s.At(45, 14), (ui::Cell{0xB0, 0x0F}));
  // The old place shows the desktop again.
  EXPECT_EQ(s.At(22, 6), (ui::Cell{0xB0, 0x0F}));
  EXPECT_EQ(s.At(57, 10), (ui::Cell{0xB0, 0x0F}));
  EXPECT_EQ(s.region(), (ui::Rect{47, 17, 79, 25}));
  EXPECT_EQ(s.cursor_shape(), ui::CursorShape::kHidden);
}

// On 25 rows the window may go onto row 1, the top of the screen. (On 24
// rows the pointer never reports row 1: tests/tmux/test_24_rows.sh.)
TEST_F(MenuFixture, TheWindowIsDraggedOntoRowOne) {
  backend.Push(Event::Mouse(EventKind::kMouseDown, 30, 6));
  backend.Push(Event::Mouse(EventKind::kMouseDrag, 1, 1));
  backend.Push(Event::Mouse(EventKind::kMouseUp, 1, 1));
  backend.PushKey(key::kEsc);
  Run();
  EXPECT_EQ(state.main_menu.place(), (ui::Rect{1, 1, 35, 12}));
  EXPECT_EQ(screen().At(1, 1), (ui::Cell{0xDF, 0x17}));
  EXPECT_EQ(screen().Text(30, 13, 10), std::string(10, '\xB0'));
}

TEST_F(MenuFixture, LaterRunDrawsNothingAndStartsOnTheLastChoice) {
  backend.PushKey('4');
  EXPECT_EQ(Run(), 4u);
  const ui::ScreenImage saved = toolkit.screen().Save();
  toolkit.screen().ResetRegion();
  toolkit.screen().FillScreen(0x04, 0xDB);  // a command drew over everything
  toolkit.screen().Restore(saved);
  backend.PushKey(key::kEnter);
  EXPECT_EQ(Run(), 4u);
  EXPECT_EQ(toolkit.screen().Save().cells, saved.cells);
}

}  // namespace
