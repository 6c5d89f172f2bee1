#include "app/shell.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <vector>

#include "support/frame.h"
#include "support/scratch_dir.h"
#include "support/scripted_backend.h"

namespace {

namespace key = ui::key;
using test_support::TempDirCwd;

struct ShellFixture : ::testing::Test {
  ShellFixture() : toolkit(backend), state(toolkit, [] { return os::CalendarDate{1994, 1, 5}; }) {
    backend.RecordFrames(true);
  }
  TempDirCwd dir;
  test_support::ScriptedBackend backend;
  ui::Toolkit toolkit;
  app::AppState state;
};

void ExpectDesktop(const ui::ScreenImage& frame) {
  const auto at = [&](int col, int row) { return test_support::CellAt(frame, col, row); };
  for (int row = 1; row <= 24; ++row) {
    for (int col : {1, 10, 21, 59, 80}) EXPECT_EQ(at(col, row), (ui::Cell{0xB0, 0x0F}));
  }
  const std::string status = "Written by Otto Brenvik";
  for (int col = 1; col <= 80; ++col) {
    const bool text = col >= 28 && col <= 50;
    const ui::Cell expected{static_cast<std::uint8_t>(text ? status[col - 28] : ' '),
                            static_cast<std::uint8_t>(text ? 0x1B : 0x15)};
    EXPECT_EQ(at(col, 25), expected) << col;
  }
}

TEST_F(ShellFixture, EscapeAtTheFirstMenuEndsWithTheFarewell) {
  backend.PushKey(key::kEsc);
  const app::ShellOutcome out = app::RunShell(state);
  EXPECT_EQ(out.exit_code, 0);
  EXPECT_TRUE(out.farewell);
  EXPECT_EQ(out.message, "Thanks for using Wren-Slate v1.00.g");
  EXPECT_EQ(state.menu_choice, 0);
  ExpectDesktop(backend.frames().front());
  const ui::Screen& s = toolkit.screen();
  EXPECT_EQ(s.Text(1, 1, 35), "Thanks for using Wren-Slate v1.00.g");
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      EXPECT_EQ(s.At(col, row).attr, 0x0F);
      if (row > 1 || col > 35) {
        EXPECT_EQ(s.At(col, row).ch, ' ');
      }
    }
  }
  EXPECT_EQ(s.cursor_col(), 36);
  EXPECT_EQ(s.cursor_row(), 1);
}

TEST_F(ShellFixture, QuitGives99AndTheConfigurationFileIsCreated) {
  backend.PushKey('q');
  const app::ShellOutcome out = app::RunShell(state);
  EXPECT_EQ(out.exit_code, 0);
  EXPECT_EQ(state.menu_choice, 99);
  EXPECT_EQ(test_support::ReadBytes("Wrenslt.CFG"), "The Lantern Hollow Board\r\n");
  EXPECT_EQ(state.bbs_name, "");
}

TEST_F(ShellFixture, AfterACommandTheMenuComesBackAsItWasLeft) {
  backend.PushKey(key::kDown);
  backend.PushKey(key::kDown);
  backend.PushKey(key::kDown);
  backend.PushKey(key::kEnter);  // Generate
  backend.PushKey(key::kEsc);    // cancels the dialog
  backend.PushKey(key::kEsc);
  app::RunShell(state);
  // frames: 0..3 the first run's waits, 4 the dialog's, 5 the wait after the
  // command.
  const auto& frames = backend.frames();
  ASSERT_GE(frames.size(), 6u);
  const ui::ScreenImage& back = frames[5];
  EXPECT_EQ(back.cells, frames[3].cells);
  EXPECT_EQ(test_support::CellAt(back, 26, 13).attr, 0x4F);  // Generate still highlighted
  EXPECT_EQ(back.region, (ui::Rect{23, 9, 55, 17}));
  EXPECT_EQ(state.dialog_mode, 0);
}

TEST(ShellCommandsTest, OnlyNewClearsTheBulletin) {
  // Each script starts with New and the three lines "abc", "", "def", and
  // ends with Quit.
  const struct {
    const char* what;
    std::vector<int> keys;  // after the three lines
    std::array<const char*, 3> lines;
  } cases[] = {
      {"Edit keeps the text", {'3', key::kEsc}, {"abc", "", "def"}},
      {"New clears it", {'1', key::kEsc}, {"", "", ""}},
      {"Load overwrites from line 1 and keeps the rest",
       {'2', 'O', 'N', 'E', '.', 'B', 'U', 'L', key::kEnter, key::kEsc},
       {"X", "", "def"}},
      {"a cancelled Load changes nothing", {'2', key::kEsc}, {"abc", "", "def"}},
  };
  for (const auto& c : cases) {
    TempDirCwd dir;
    test_support::WriteBytes("ONE.BUL", "X\r\n");
    test_support::ScriptedBackend backend;
    ui::Toolkit toolkit(backend);
    app::AppState state(toolkit, [] { return os::CalendarDate{1994, 1, 5}; });
    backend.PushKey('1');
    backend.PushText("abc");
    backend.PushKey(key::kEnter);
    backend.PushKey(key::kEnter);
    backend.PushText("def");
    backend.PushKey(key::kEsc);
    for (int k : c.keys) backend.PushKey(k);
    backend.PushKey('q');
    app::RunShell(state);
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(state.bulletin.Line(n), c.lines[n - 1]) << c.what;
    EXPECT_EQ(backend.pending(), 0u) << c.what;
  }
}

TEST_F(ShellFixture, DoubleClickOnLoadOpensTheChooserAndPicksNothing) {
  // The second click lands on the fifth entry of the chooser's file list.
  for (const char* name : {"A.BUL", "B.BUL", "C.BUL", "D.BUL", "E.BUL", "F.BUL"}) {
    test_support::WriteBytes(name, "loaded\r\n");
  }
  backend.PushDoubleClick(30, 11);  // Load a Bulletin
  backend.PushKey(key::kEsc);       // the chooser is still open
  backend.PushKey('q');
  app::RunShell(state);
  EXPECT_EQ(state.bulletin.Line(1), "");
  EXPECT_EQ(state.menu_choice, 99);
}

TEST_F(ShellFixture, FailedConfigurationEndsBeforeAnythingIsDrawn) {
  ASSERT_EQ(::mkdir("Wrenslt.CFG", 0755), 0);
  const app::ShellOutcome out = app::RunShell(state);
  EXPECT_EQ(out.exit_code, 5);
  EXPECT_FALSE(out.farewell);
  EXPECT_EQ(out.message,
            "wren-slate: Runtime error 5 at 0001:0020.\n"
            "wren-slate: File access denied (open): Wrenslt.CFG\n");
  EXPECT_EQ(backend.presents(), 0);
}

}  // namespace
