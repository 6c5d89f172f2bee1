#include "app/shell.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "generator/rows.h"
#include "support/ansi_columns.h"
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

// Rows 1 to 24 are sampled at five columns only, since the menu covers cells in the middle. Row 25
// is checked in full: the 23 characters of the text stand at columns 28 to 50, so column 28 shows
// status[0] and column 50 status[22].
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
  // The message has 35 characters, so the cursor rests just behind it.
  EXPECT_EQ(s.cursor_col(), 36);
  EXPECT_EQ(s.cursor_row(), 1);
}

TEST_F(ShellFixture, QuitGives99AndTheConfigurationFileIsCreated) {
  backend.PushKey('q');
  const app::ShellOutcome out = app::RunShell(state);
  EXPECT_EQ(out.exit_code, 0);
  EXPECT_EQ(state.menu_choice, 99);
  EXPECT_EQ(test_support::ReadBytes("Wrenslt.CFG"), "The Lantern Hollow Board\r\n");
  EXPECT_EQ(state.bbs_name, "The Lantern Hollow Board");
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
  EXPECT_EQ(state.dialog_mode, std::nullopt);
}

TEST(ShellCommandsTest, NewAndLoadReplaceTheBulletinEditKeepsIt) {
  // Each script starts with New and the three lines "abc", "", "def", and
  // ends with Quit.
  const struct {
    const char* what;
    std::vector<int> keys;  // after the three lines
    std::array<const char*, 3> lines;
  } cases[] = {
      {"Edit keeps the text", {'3', key::kEsc}, {"abc", "", "def"}},
      {"New clears it", {'1', key::kEsc}, {"", "", ""}},
      {"Load replaces all of it",
       {'2', 'O', 'N', 'E', '.', 'B', 'U', 'L', key::kEnter, key::kEsc},
       {"X", "", ""}},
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

TEST(ShellCommandsTest, UndoHistoryLastsAcrossVisitsAndSavesAndBeginsAnewAtNewAndLoad) {
  // Each script: New, "abc" typed, Esc; the command; then Edit and two undos.
  const int undo = key::AltLetter('U');
  const struct {
    const char* what;
    std::vector<int> keys;
    const char* line1;
    int beeps;  // of the two undos, those with nothing to take back
  } cases[] = {
      {"another visit takes back the typing", {}, "", 1},
      {"a Save does not end the history", {'5', 'S', key::kF10}, "", 1},
      {"New begins a new history", {'1', 'x', key::kEsc}, "", 1},
      {"Load begins a new history",
       {'2', 'O', 'N', 'E', '.', 'B', 'U', 'L', key::kEnter, key::kEsc},
       "X",
       2},
  };
  for (const auto& c : cases) {
    TempDirCwd dir;
    test_support::WriteBytes("ONE.BUL", "X\r\n");
    test_support::ScriptedBackend backend;
    ui::Toolkit toolkit(backend);
    app::AppState state(toolkit, [] { return os::CalendarDate{1994, 1, 5}; });
    backend.PushKey('1');
    backend.PushText("abc");
    backend.PushKey(key::kEsc);
    for (int k : c.keys) backend.PushKey(k);
    for (int k : {int{'3'}, undo, undo, key::kEsc, int{'q'}}) backend.PushKey(k);
    app::RunShell(state);
    EXPECT_EQ(state.bulletin.Line(1), c.line1) << c.what;
    EXPECT_EQ(backend.beeps(), c.beeps) << c.what;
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
  // 99 comes from 'q'. An Esc that reached the menu would have given 0, so the chooser took it.
  EXPECT_EQ(state.menu_choice, 99);
}

// The error window for a long path says what failed and shows both ends of
// the path, shortened in its middle, in a window narrower than the screen.
TEST_F(ShellFixture, TheErrorWindowShortensALongPathInItsMiddle) {
  test_support::WriteBytes("A.BUL", "a\r\n");
  const std::string name = "A-NAME-OF-NOTHING-THAT-GOES-ON-AND-ON-FOR-SOME-WAY.BUL";
  backend.PushKey('2');
  for (int i = 0; i < 3; ++i) backend.PushKey(key::kBackspace);
  backend.PushText(name);
  backend.PushKey(key::kEnter);
  backend.PushKey(key::kSpace);  // closes the error window
  backend.PushKey('q');
  app::RunShell(state);
  bool found = false;
  for (const ui::ScreenImage& frame : backend.frames()) {
    for (int row = 1; row <= 25 && !found; ++row) {
      const std::string line = test_support::TextAt(frame, 1, row, 80);
      const std::size_t at = line.find("Could not open /");
      if (at == std::string::npos) continue;
      found = true;
      const std::string shown = line.substr(at, line.find("  ", at) - at);
      EXPECT_LE(shown.size(), 60u) << line;
      EXPECT_NE(shown.find("..."), std::string::npos) << shown;
      EXPECT_TRUE(shown.ends_with("FOR-SOME-WAY.BUL")) << shown;
      EXPECT_GT(at, 7u) << "the window is narrower than the screen";
    }
  }
  EXPECT_TRUE(found);
}

TEST_F(ShellFixture, FailedConfigurationEndsBeforeAnythingIsDrawn) {
  // A directory under the file's name makes the open fail.
  ASSERT_EQ(::mkdir("Wrenslt.CFG", 0755), 0);
  const app::ShellOutcome out = app::RunShell(state);
  EXPECT_EQ(out.exit_code, 5);
  EXPECT_FALSE(out.farewell);
  EXPECT_EQ(out.message,
            "wren-slate: Runtime error 5 at 0001:0020.\n"
            "wren-slate: File access denied (open): Wrenslt.CFG\n");
  EXPECT_EQ(backend.presents(), 0);
}

// A short file loaded after a long bulletin, then saved under its own name:
// the file gets its own text back and nothing of the bulletin before it.
TEST_F(ShellFixture, LoadOverALongerBulletinGivesExactlyTheFile) {
  std::string big;
  for (int i = 1; i <= 8; ++i) big += "Paragraph " + std::to_string(i) + " of BIG.\r\n\r\n";
  test_support::WriteBytes("BIG.BUL", big);
  test_support::WriteBytes("SMALL.BUL", "The one line of SMALL.\r\n");
  for (const char* name : {"BIG.BUL", "SMALL.BUL"}) {
    backend.PushKey('2');
    for (int i = 0; i < 3; ++i) backend.PushKey(key::kBackspace);  // the "*.*"
    backend.PushText(name);
    backend.PushKey(key::kEnter);
    backend.PushKey(key::kF10);
  }
  backend.PushKey('5');
  backend.PushText("SMALL");
  backend.PushKey(key::kF10);
  backend.PushKey('q');
  const app::ShellOutcome out = app::RunShell(state);
  EXPECT_EQ(out.exit_code, 0);
  EXPECT_FALSE(out.rescue);
  document::Bulletin expected;
  expected.Line(1) = "The one line of SMALL.";
  EXPECT_EQ(state.bulletin, expected);
  EXPECT_EQ(test_support::ReadBytes("SMALL.BUL"), "The one line of SMALL.\r\n");
  // The editor showed it so: the field's other rows are empty.
  const ui::ScreenImage* editor = nullptr;
  for (const ui::ScreenImage& frame : backend.frames()) {
    if (test_support::TextAt(frame, 9, 6, 22) == "The one line of SMALL.") editor = &frame;
  }
  ASSERT_NE(editor, nullptr);
  for (int row = 7; row <= 21; ++row) {
    EXPECT_EQ(test_support::TextAt(*editor, 9, row, 61), std::string(61, ' ')) << row;
  }
}

// A file with more text than 100 lines hold: the editor that opens on it
// says how much was left out, until the first key.
TEST_F(ShellFixture, LoadTellsHowMuchTextDidNotFit) {
  std::string text;
  for (int i = 1; i <= 103; ++i) text += "line " + std::to_string(i) + "\r\n\r\n";
  test_support::WriteBytes("LONG.BUL", text);
  backend.PushKey('2');
  for (int i = 0; i < 3; ++i) backend.PushKey(key::kBackspace);  // the "*.*"
  backend.PushText("LONG.BUL");
  backend.PushKey(key::kEnter);
  backend.PushKey(key::kDown);
  backend.PushKey(key::kF10);
  backend.PushKey('q');
  app::RunShell(state);
  EXPECT_EQ(state.bulletin.Line(99), "line 50");
  EXPECT_EQ(state.bulletin.Line(100), "");
  // "line 51" to "line 103": 49 x 7 + 4 x 8 characters, and 52 x 4 bytes
  // of line ends between them.
  const std::string notice = " 583 bytes of text did not fit in 100 lines and were left out. ";
  const auto& frames = backend.frames();
  std::size_t shown = frames.size();
  for (std::size_t i = 0; i < frames.size(); ++i) {
    if (test_support::TextAt(frames[i], 9, 6, 6) == "line 1" && shown == frames.size()) shown = i;
  }
  ASSERT_LT(shown + 1, frames.size());
  EXPECT_NE(test_support::TextAt(frames[shown], 1, 25, 80).find(notice), std::string::npos)
      << test_support::TextAt(frames[shown], 1, 25, 80);
  EXPECT_EQ(test_support::TextAt(frames[shown + 1], 1, 25, 80), std::string(80, '\xDB'));
}

// UTF-8 in the configuration file and in a bulletin: the first editor
// screen says what code page 437 lacks in each, until the first key.
TEST_F(ShellFixture, LoadOfUtf8TellsHowManyCharactersBecameQuestionMarks) {
  test_support::WriteBytes("Wrenslt.CFG", "\xE2\x82\xAC Board\n");
  test_support::WriteBytes("UTF8.BUL", "Caf\xC3\xA9 \xE4\xB8\xAD\xE6\x96\x87\n");
  backend.PushKey('2');
  for (int i = 0; i < 3; ++i) backend.PushKey(key::kBackspace);  // the "*.*"
  backend.PushText("UTF8.BUL");
  backend.PushKey(key::kEnter);
  backend.PushKey(key::kDown);
  backend.PushKey(key::kF10);
  backend.PushKey('q');
  app::RunShell(state);
  EXPECT_EQ(state.bbs_name, "? Board");
  EXPECT_EQ(state.bulletin.Line(1), "Caf\x82 ??");
  const auto& frames = backend.frames();
  std::size_t shown = frames.size();
  for (std::size_t i = 0; i < frames.size() && shown == frames.size(); ++i) {
    if (test_support::TextAt(frames[i], 9, 6, 4) == "Caf\x82") shown = i;
  }
  ASSERT_LT(shown + 1, frames.size());
  const std::string bottom = test_support::TextAt(frames[shown], 1, 25, 80);
  EXPECT_NE(bottom.find(" Wrenslt.CFG: 1 character not in code page 437 was read as '?'. "),
            std::string::npos)
      << bottom;
  const std::string top = test_support::TextAt(frames[shown], 1, 1, 80);
  EXPECT_NE(top.find(" 2 characters not in code page 437 were read as '?'. "), std::string::npos)
      << top;
  EXPECT_EQ(test_support::TextAt(frames[shown + 1], 1, 25, 80), std::string(80, '\xDB'));
}

// The first frame, from `from` on, whose whole text holds `text`; the
// number of frames when none does.
std::size_t FirstFrameWith(const std::vector<ui::ScreenImage>& frames, const std::string& text,
                           std::size_t from = 0) {
  for (std::size_t i = from; i < frames.size(); ++i) {
    if (test_support::FrameText(frames[i]).find(text) != std::string::npos) return i;
  }
  return frames.size();
}

// `wren-slate NEWS.BUL`: the editor opens on the file as Load opens it, and
// Esc goes to the menu, which was drawn behind it; Save writes the file.
TEST_F(ShellFixture, AFileNamedAtStartOpensInTheEditorWithTheMenuBehind) {
  test_support::WriteBytes("NEWS.BUL", "Board news\nfor all\r\n");
  backend.PushKey(key::kEnd);
  backend.PushText(" today");
  backend.PushKey(key::kEsc);
  backend.PushKey('5');
  backend.PushText("NEWS");
  backend.PushKey(key::kF10);
  backend.PushKey('q');
  const app::ShellOutcome out = app::RunShell(state, "NEWS.BUL");
  EXPECT_FALSE(out.rescue.has_value());  // saved: nothing to rescue
  EXPECT_EQ(test_support::ReadBytes("NEWS.BUL"), "Board news for all today\r\n");
  const auto& frames = backend.frames();
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(test_support::TextAt(frames.front(), 9, 6, 22), "Board news for all    ");
  const std::size_t menu = FirstFrameWith(frames, "Load a Bulletin");
  ASSERT_LT(menu, frames.size());
  EXPECT_GT(menu, 0u);  // after the editor
}

// A name that is not there is a new bulletin; what cannot be read as one
// shows the error window over the menu, and the bulletin stays empty.
TEST_F(ShellFixture, AFileNamedAtStartThatIsMissingOrCannotBeRead) {
  {
    backend.PushText("typed");
    backend.PushKey(key::kEsc);
    backend.PushKey('q');
    app::RunShell(state, "FRESH.BUL");
    const auto& frames = backend.frames();
    ASSERT_FALSE(frames.empty());
    EXPECT_NE(test_support::TextAt(frames.front(), 1, 25, 80).find(" New file "),
              std::string::npos);
    EXPECT_EQ(state.bulletin.Line(1), "typed");
    EXPECT_FALSE(std::filesystem::exists("FRESH.BUL"));
  }
  std::filesystem::create_directory("DIR.BUL");
  test_support::WriteBytes("NEWS.ANS", "\x1b[2J");
  const struct {
    const char* name;
    const char* error;
  } cases[] = {
      {"DIR.BUL", "Error 5: File access denied"},
      {"NEWS.ANS", "It is a display file"},
      {"no/such/dir.BUL", "Error 3: Path not found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::ScriptedBackend scripted;
    scripted.RecordFrames(true);
    ui::Toolkit tk(scripted);
    app::AppState fresh(tk, [] { return os::CalendarDate{1994, 1, 5}; });
    scripted.PushKey(key::kEnter);  // the window
    scripted.PushKey('q');
    const app::ShellOutcome out = app::RunShell(fresh, c.name);
    EXPECT_EQ(out.exit_code, 0);
    const std::size_t shown = FirstFrameWith(scripted.frames(), c.error);
    ASSERT_LT(shown, scripted.frames().size());
    // The menu's title bar above the window.
    EXPECT_EQ(test_support::TextAt(scripted.frames()[shown], 30, 7, 18), "Wren-Slate v1.00.g");
    EXPECT_EQ(fresh.bulletin, document::Bulletin{});
  }
}

// Type on line 1 and on line 100, save, load it back: both lines come back.
TEST_F(ShellFixture, SaveKeepsTextBelowALongRunOfEmptyLines) {
  backend.PushKey('1');
  backend.PushText("top line");
  backend.PushKey(key::kCtrlPgDn);
  backend.PushText("line 100");
  backend.PushKey(key::kF10);
  backend.PushKey('5');
  backend.PushText("GAP");
  backend.PushKey(key::kF10);
  backend.PushKey('1');  // nothing unsaved: no rescue file
  backend.PushKey(key::kEsc);
  backend.PushKey('2');
  for (int i = 0; i < 3; ++i) backend.PushKey(key::kBackspace);
  backend.PushText("GAP.BUL");
  backend.PushKey(key::kEnter);
  backend.PushKey(key::kF10);
  backend.PushKey('q');
  const app::ShellOutcome out = app::RunShell(state);
  EXPECT_FALSE(out.rescue);
  EXPECT_FALSE(std::filesystem::exists("RESCUE.BUL"));
  EXPECT_EQ(state.bulletin.Line(1), "top line");
  EXPECT_EQ(state.bulletin.Line(100), "line 100");
  std::string bytes = "top line\r\n";
  for (int i = 2; i < 100; ++i) bytes += "\r\n";
  EXPECT_EQ(test_support::ReadBytes("GAP.BUL"), bytes + "line 100\r\n");
}

// What the first run and a board's name of 60 characters put in the
// editor's header row and in both display files.
TEST(ShellHeaderTest, TheBoardsNameInTheEditorAndBothFiles) {
  const std::string sixty = "The Sixty Character Board Name Of A Very Long-Winded Sysop!!";
  ASSERT_EQ(sixty.size(), 60u);
  const struct {
    const char* what;
    std::optional<std::string> configuration;  // nothing: the first run
    std::string name_shown;                    // of the name in both files
    std::string name_on_screen;                // and in the editor
  } cases[] = {
      {"first run", std::nullopt, "The Lantern Hollow Board", "The Lantern Hollow Board"},
      {"60 characters", sixty + "\r\n", sixty.substr(0, 33), sixty.substr(0, 35)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDirCwd dir;
    if (c.configuration) test_support::WriteBytes("Wrenslt.CFG", *c.configuration);
    test_support::ScriptedBackend backend;
    backend.RecordFrames(true);
    ui::Toolkit toolkit(backend);
    app::AppState state(toolkit, [] { return os::CalendarDate{1994, 1, 5}; });
    backend.PushKey('1');
    backend.PushText("Hello");
    backend.PushKey(key::kF10);
    backend.PushKey('4');
    backend.PushText("NEWS");
    backend.PushKey(key::kF10);
    backend.PushKey('q');
    ASSERT_EQ(app::RunShell(state).exit_code, 0);

    // The editor: the title from column 9, its name cut so that its
    // decoration and one space stand before the date label (21
    // characters), which ends at column 71 inside the frame.
    const ui::ScreenImage* editor = nullptr;
    for (const ui::ScreenImage& frame : backend.frames()) {
      if (test_support::TextAt(frame, 9, 6, 5) == "Hello") editor = &frame;
    }
    ASSERT_NE(editor, nullptr);
    const std::string title = "\xFE\xDD " + c.name_on_screen + " \xDE\xFE";
    const std::string date = "\xFE\xDD January 5, 1994 \xDE\xFE";
    const std::string row4 = test_support::TextAt(*editor, 9, 4, 63);
    EXPECT_EQ(row4.substr(42), date);
    EXPECT_EQ(row4.substr(0, title.size()), title);
    EXPECT_EQ(row4.substr(title.size(), 42 - title.size()), std::string(42 - title.size(), ' '));
    EXPECT_EQ(test_support::TextAt(*editor, 72, 4, 5), "  \xB3o\xB3");  // the frame

    // Both files: the name cut the same way, one space at least, the date
    // label whole, every row within the frame.
    const std::vector<std::string> ascii =
        generator::SplitRows(test_support::ReadBytes("NEWS.ASC"));
    const std::vector<std::string> ansi = generator::SplitRows(test_support::ReadBytes("NEWS.ANS"));
    for (const std::string& row : ascii) EXPECT_LE(row.size(), 77u);
    for (const std::string& row : ansi) EXPECT_EQ(test_support::VisibleColumns(row), 79u);
    const std::string ascii_header = ascii.at(2).substr(8, 61);
    const std::string ansi_header = test_support::VisibleText(ansi.at(3)).substr(8, 61);
    EXPECT_EQ(ascii_header.substr(0, 6 + c.name_shown.size()), "-= " + c.name_shown + " =-");
    EXPECT_EQ(ansi_header.substr(0, 6 + c.name_shown.size()),
              "\xFE\xDD " + c.name_shown + " \xDE\xFE");
    EXPECT_EQ(ascii_header.substr(39), " -= January 5, 1994 =-");
    EXPECT_EQ(ansi_header.substr(39), " \xFE\xDD January 5, 1994 \xDE\xFE");
  }
}

}  // namespace

namespace {

// Generate in the editor writes the files that the board's settings name;
// settings it cannot take are shown in the error window, and nothing is
// written.
TEST(ShellGenerateTest, GenerateWritesWhatTheBoardsSettingsName) {
  const struct {
    const char* configuration;
    std::vector<std::string> names;
    bool error_window;
  } cases[] = {
      {"Board\r\ntarget=plain,synchronet\r\nnames=lower\r\n",
       {"NEWS.ans", "NEWS.asc", "RESCUE.BUL", "Wrenslt.CFG", "synchronet"},
       false},
      {"Board\r\ntarget=mystic,plain\r\n",
       {"NEWS.ASC", "RESCUE.BUL", "Wrenslt.CFG", "plain"},
       false},
      {"Board\r\ntarget=mystic,telegard\r\n", {"RESCUE.BUL", "Wrenslt.CFG"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.configuration);
    TempDirCwd dir;
    test_support::WriteBytes("Wrenslt.CFG", c.configuration);
    test_support::ScriptedBackend backend;
    backend.RecordFrames(true);
    ui::Toolkit toolkit(backend);
    app::AppState state(toolkit, [] { return os::CalendarDate{1994, 1, 5}; });
    backend.PushKey('1');
    backend.PushText("Hello");
    backend.PushKey(key::kF10);
    backend.PushKey('4');
    backend.PushText("NEWS");
    backend.PushKey(key::kF10);
    if (c.error_window) backend.PushKey(key::kEnter);  // closes the error window
    backend.PushKey('q');
    app::RunShell(state);
    EXPECT_EQ(test_support::ScratchDir::NamesIn("."), c.names);
    bool shown = false;
    for (const ui::ScreenImage& frame : backend.frames()) {
      for (int row = 1; row <= 25; ++row) {
        if (test_support::TextAt(frame, 1, row, 80).find("unknown target 'telegard'") !=
            std::string::npos) {
          shown = true;
        }
      }
    }
    EXPECT_EQ(shown, c.error_window);
  }
}

}  // namespace
