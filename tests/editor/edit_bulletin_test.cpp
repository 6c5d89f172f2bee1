#include "editor/edit_bulletin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/frame.h"
#include "support/scripted_backend.h"
#include "ui/keys.h"

namespace editor {
namespace {

namespace key = ui::key;

const os::Clock kJanuary5 = [] { return os::CalendarDate{1994, 1, 5}; };
constexpr const char* kBoard = "The Lantern Hollow Board";

std::string X(std::size_t n, char ch = 'x') { return std::string(n, ch); }

using test_support::CellAt;
using test_support::TextAt;

class EditorTest : public ::testing::Test {
 protected:
  EditorTest() { backend_.RecordFrames(true); }
  void SetLines(const std::vector<std::string>& head) {
    for (std::size_t i = 0; i < head.size(); ++i) bulletin_.lines[i] = head[i];
  }
  // Runs the editor over the queued events, then F10.
  void Run(std::string_view name = kBoard) {
    backend_.PushKey(key::kF10);
    EditBulletin(toolkit_, bulletin_, name, kJanuary5);
  }
  // The frame shown while the editor waited for the closing F10.
  const ui::ScreenImage& Last() const { return backend_.frames().back(); }
  // Line `n` of the window as shown in the last frame.
  std::string Row(int n) const { return TextAt(Last(), 9, 5 + n, 61); }
  std::string Padded(const std::string& text) const { return text + X(61 - text.size(), ' '); }
  void ExpectCursor(int col, int row) const {
    EXPECT_EQ(Last().cursor_col, col);
    EXPECT_EQ(Last().cursor_row, row);
  }
  const std::string& Line(int n) const { return bulletin_.Line(n); }

  test_support::ScriptedBackend backend_;
  ui::Toolkit toolkit_{backend_};
  document::Bulletin bulletin_;
};

// The page as it must look around the field and the labels.
ui::Cell PageCell(int col, int row) {
  const ui::Cell red{0xDB, 0x04};
  const ui::Cell shadow{0xB1, 0x40};
  auto edge = [&](std::uint8_t left, std::uint8_t tee, std::uint8_t right) {
    std::uint8_t ch = 0xC4;
    if (col == 3) ch = left;
    if (col == 5 || col == 74) ch = tee;
    if (col == 76) ch = right;
    return ui::Cell{ch, 0x30};
  };
  if (row == 2 && col >= 3 && col <= 76) return edge(0xDA, 0xC2, 0xBF);
  if (row == 23 && col >= 3 && col <= 76) return edge(0xC0, 0xC1, 0xD9);
  if (row >= 3 && row <= 22) {
    if (col == 3 || col == 5 || col == 74 || col == 76) return {0xB3, 0x30};
    if (col == 4 || col == 75) return {'o', 0x30};
    if (col >= 6 && col <= 73) return {' ', static_cast<std::uint8_t>(row % 2 == 1 ? 0x10 : 0x30)};
  }
  if ((row >= 3 && row <= 23 && (col == 77 || col == 78)) || (row == 24 && col >= 5 && col <= 78)) {
    return shadow;
  }
  return red;
}

void ExpectField(const ui::ScreenImage& image, std::uint8_t attr, int elevator_row) {
  for (int row = 6; row <= 21; ++row) {
    for (int col = 9; col <= 69; ++col) {
      ASSERT_EQ(CellAt(image, col, row).attr, attr) << col << "," << row;
    }
    std::uint8_t bar = 0xB0;
    if (row == 6) bar = 0x18;
    if (row == 21) bar = 0x19;
    if (row == elevator_row) bar = 0x08;
    EXPECT_EQ(CellAt(image, 70, row), (ui::Cell{bar, attr})) << "scroll bar row " << row;
  }
}

TEST_F(EditorTest, PaintsThePageLabelsAndAnEmptyField) {
  toolkit_.screen().FillScreen(0x5A, 'Q');
  Run();
  const ui::ScreenImage after = toolkit_.screen().Save();
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      const bool field = col >= 9 && col <= 70 && row >= 6 && row <= 21;
      const bool labels = row == 4 && col >= 9 && col <= 71;
      if (field || labels) continue;
      ASSERT_EQ(CellAt(after, col, row), PageCell(col, row)) << col << "," << row;
    }
  }
  const std::string title = "\xFE\xDD The Lantern Hollow Board \xDE\xFE";
  const std::string date = "\xFE\xDD January 5, 1994 \xDE\xFE";
  EXPECT_EQ(TextAt(after, 9, 4, 63), title + X(12, ' ') + date);
  for (int col = 9; col <= 71; ++col) {
    const bool gap = col >= 39 && col <= 50;
    EXPECT_EQ(CellAt(after, col, 4).attr, gap ? 0x30 : 0x1E) << col;
  }
  for (int row = 6; row <= 21; ++row) EXPECT_EQ(TextAt(after, 9, row, 61), X(61, ' '));
  ExpectField(Last(), 0x70, 7);  // while running
  ExpectField(after, 0x03, 7);   // after the run
  EXPECT_EQ(Last().cursor_col, 9);
  EXPECT_EQ(Last().cursor_row, 6);
  EXPECT_EQ(Last().cursor_shape, ui::CursorShape::kUnderline);
  EXPECT_EQ(toolkit_.field_colors, (ui::FieldColors{0x03, 0x70, 0x05, 0x05}));
  EXPECT_TRUE(toolkit_.mouse_shown());
  EXPECT_EQ(bulletin_, document::Bulletin{});
}

// A title too long for the room before the date label loses the end of its
// name, never its decoration, and never reaches the frame (columns 74 to 76)
// or the shadow beyond it, however long the name.
TEST_F(EditorTest, ALongTitleIsCutBeforeTheDateLabel) {
  for (const std::size_t length :
       {std::size_t{37}, std::size_t{40}, std::size_t{66}, std::size_t{255}}) {
    SCOPED_TRACE(length);
    Run(std::string(length, 'N'));
    const ui::ScreenImage after = toolkit_.screen().Save();
    EXPECT_EQ(TextAt(after, 9, 4, 42), "\xFE\xDD " + X(35, 'N') + " \xDE\xFE ");
    EXPECT_EQ(TextAt(after, 51, 4, 21), "\xFE\xDD January 5, 1994 \xDE\xFE");
    for (int col = 72; col <= 73; ++col) EXPECT_EQ(CellAt(after, col, 4), (ui::Cell{' ', 0x30}));
    EXPECT_EQ(TextAt(after, 74, 4, 3), "\xB3o\xB3");
    EXPECT_EQ(CellAt(after, 74, 4).attr, 0x30);
    EXPECT_EQ(CellAt(after, 77, 4).attr, 0x40);  // the shadow
  }
  // 36 characters fill columns 9 to 71 with the date label: whole, touching.
  Run(std::string(36, 'N'));
  EXPECT_EQ(TextAt(toolkit_.screen().Save(), 9, 4, 63),
            "\xFE\xDD " + X(36, 'N') + " \xDE\xFE\xFE\xDD January 5, 1994 \xDE\xFE");
}

TEST_F(EditorTest, OpensWithParagraphsFilledAndShowsTheText) {
  SetLines({"Hello", "World", "", "Hello ", "World of text", "", "tail"});
  Run();
  EXPECT_EQ(Line(1), "HelloWorld");
  EXPECT_EQ(Line(2), "");
  EXPECT_EQ(Line(3), "Hello World of text");
  EXPECT_EQ(Line(4), "");
  EXPECT_EQ(Line(5), "tail");
  EXPECT_EQ(Row(1), Padded("HelloWorld"));
  EXPECT_EQ(Row(3), Padded("Hello World of text"));
  EXPECT_EQ(Row(5), Padded("tail"));
}

TEST_F(EditorTest, TypingAParagraphWrapsAtTheLastSpace) {
  backend_.PushText("The quick brown fox jumps over the lazy dog and keeps on running far away");
  backend_.PushText(" from home.");
  Run();
  EXPECT_EQ(Line(1), "The quick brown fox jumps over the lazy dog and keeps on ");
  EXPECT_EQ(Line(2), "running far away from home.");
  EXPECT_EQ(Line(3), "");
  EXPECT_EQ(Row(1), Padded(Line(1)));
  EXPECT_EQ(Row(2), Padded(Line(2)));
  ExpectCursor(9 + 27, 7);
  EXPECT_EQ(backend_.beeps(), 0);
}

TEST_F(EditorTest, EscKeepsTheEditsLikeF10) {
  backend_.PushText("Hi there");
  backend_.PushKey(key::kEsc);
  EditBulletin(toolkit_, bulletin_, kBoard, kJanuary5);
  EXPECT_EQ(Line(1), "Hi there");
  EXPECT_EQ(backend_.pending(), 0u);
  ExpectField(toolkit_.screen().Save(), 0x03, 7);
}

TEST_F(EditorTest, OverwriteReplacesAndInsertInserts) {
  SetLines({"abcdef"});
  for (int k : {key::kRight, key::kRight, int{'X'}, int{'Y'}}) backend_.PushKey(k);
  backend_.PushKey(key::kIns);
  backend_.PushKey('Z');
  Run();
  EXPECT_EQ(Line(1), "abXYZef");
  ExpectCursor(14, 6);
  EXPECT_EQ(Last().cursor_shape, ui::CursorShape::kLowerHalf);
}

TEST_F(EditorTest, SecondInsTurnsOverwriteBack) {
  SetLines({"abc"});
  for (int k : {key::kIns, key::kIns, int{'Z'}}) backend_.PushKey(k);
  Run();
  EXPECT_EQ(Line(1), "Zbc");
  EXPECT_EQ(Last().cursor_shape, ui::CursorShape::kUnderline);
}

TEST_F(EditorTest, InsertingIntoAFullLineSplitsIt) {
  std::string full;
  for (int i = 0; i < 12; ++i) full += "aaaa ";
  full += "b";  // 61 characters
  SetLines({full});
  backend_.PushKey(key::kIns);
  backend_.PushKey('Z');
  Run();
  EXPECT_EQ(Line(1), "Z" + full.substr(0, 60));
  EXPECT_EQ(Line(2), "b");
  ExpectCursor(10, 6);
}

TEST_F(EditorTest, EnterSplitsTheLineAtTheCursor) {
  SetLines({"Hello world", "", "next"});
  for (int i = 0; i < 6; ++i) backend_.PushKey(key::kRight);
  backend_.PushKey(key::kEnter);
  Run();
  EXPECT_EQ(Line(1), "Hello ");
  EXPECT_EQ(Line(2), "world");
  EXPECT_EQ(Line(3), "");
  EXPECT_EQ(Line(4), "next");
  EXPECT_EQ(Row(2), Padded("world"));
  ExpectCursor(9, 7);
}

TEST_F(EditorTest, EnterIsIgnoredOnTheLastTwoLines) {
  SetLines({"top"});
  bulletin_.Line(99) = "ninety nine";
  for (int k : {key::kCtrlPgDn, key::kUp, key::kRight, key::kEnter, key::kDown, key::kEnter}) {
    backend_.PushKey(k);
  }
  Run();
  EXPECT_EQ(Line(99), "ninety nine");
  EXPECT_EQ(Line(100), "");
  EXPECT_EQ(backend_.beeps(), 0);
}

TEST_F(EditorTest, BackspaceAtAParagraphStartJoinsItToTheOneAbove) {
  SetLines({"Hello", "", "World"});
  for (int k : {key::kDown, key::kDown, key::kBackspace}) backend_.PushKey(k);
  Run();
  EXPECT_EQ(Line(1), "HelloWorld");
  EXPECT_EQ(Line(2), "");
  ExpectCursor(14, 6);
}

TEST_F(EditorTest, BackspaceAtALineStartGoesUpThenDeletesThere) {
  SetLines({X(58) + " ", "ab cdefgh"});
  for (int k : {key::kDown, key::kBackspace}) backend_.PushKey(k);
  backend_.PushKey(key::kBackspace);
  Run();
  // The space went; the first word below now fits and runs into the line.
  EXPECT_EQ(Line(1), X(58) + "ab ");
  EXPECT_EQ(Line(2), "cdefgh");
  ExpectCursor(9 + 58, 6);
}

TEST_F(EditorTest, BackspaceDoesNothingAtTheVeryStart) {
  SetLines({"abc"});
  backend_.PushKey(key::kBackspace);
  Run();
  EXPECT_EQ(Line(1), "abc");
  ExpectCursor(9, 6);
}

TEST_F(EditorTest, DelOnAnEmptyLineRemovesItAndGoesToTheLineAbove) {
  SetLines({"One", "", "", "Two"});
  backend_.PushKey(key::kDown);
  backend_.PushKey(key::kDel);
  Run();
  EXPECT_EQ(Line(1), "One");
  EXPECT_EQ(Line(2), "");
  EXPECT_EQ(Line(3), "Two");
  ExpectCursor(12, 6);
}

TEST_F(EditorTest, DelOnAnEmptyLineOnTheTopRowStaysThere) {
  SetLines({"", "Two", "", "Three"});
  backend_.PushKey(key::kDel);
  Run();
  EXPECT_EQ(Line(1), "Two");
  EXPECT_EQ(Line(3), "Three");
  ExpectCursor(9, 6);
}

TEST_F(EditorTest, DelRemovesTheCharacterUnderTheCursor) {
  SetLines({"abcd"});
  for (int k : {key::kRight, key::kDel, key::kEnd, key::kDel}) backend_.PushKey(k);
  Run();
  EXPECT_EQ(Line(1), "acd");
  ExpectCursor(12, 6);
}

TEST_F(EditorTest, FirstSpaceOfALineMovesTheWordUpUnlessOnTheTopRow) {
  struct Case {
    const char* name;
    int line_above;  // the line holding the paragraph that the word may join
    std::vector<int> keys;
    int word_line;  // where "abc " ends up
  };
  const std::vector<Case> cases = {
      {"below the top row", 1, {key::kDown}, 1},
      {"on the top row", 16, {key::kPgDn}, 17},
  };
  for (const auto& c : cases) {
    document::ClearBulletin(bulletin_);
    bulletin_.Line(c.line_above) = X(50) + " ";
    for (int k : c.keys) backend_.PushKey(k);
    backend_.PushText("abc ");
    Run();
    EXPECT_EQ(Line(c.word_line), c.word_line == c.line_above ? X(50) + " abc " : "abc ") << c.name;
  }
}

// Each key re-wraps from its own line: the line above the cursor for Del and
// for a line made too long in overwrite mode, the cursor line when insert
// mode made it too long. Where the re-wrap starts, and whether there is one,
// shows in whether the line above takes the first word of the cursor line.
TEST_F(EditorTest, ReWrapStartsOnTheLineTheKeyNames) {
  struct Case {
    const char* name;
    std::vector<std::string> before;
    std::vector<int> keys;
    std::string typed;
    std::vector<std::string> after;
  };
  std::vector<int> six_rights(6, key::kRight);
  std::vector<int> split_then_end = six_rights;
  split_then_end.insert(split_then_end.end(), {key::kEnter, key::kEnd});
  const std::vector<Case> cases = {
      {"Del re-wraps from the line above",
       {X(57) + " ", "abc efg"},
       {key::kDown, key::kDel},
       "",
       {X(57) + " bc ", "efg"}},
      {"insert mode re-wraps from the cursor line",
       {X(58) + " ", "abcd " + X(56, 'y')},
       {key::kDown, key::kRight, key::kIns},
       " ",
       {X(58) + " ", "a bcd ", X(56, 'y')}},
      // Enter leaves "Hello " short; the line that then grows takes it back.
      {"overwrite mode re-wraps from the line above",
       {"Hello world " + X(40)},
       split_then_end,
       X(16, 'z'),
       {"Hello world ", X(40) + X(16, 'z')}},
      {"a space that is not the first of its line re-wraps nothing",
       {"Hello world foo"},
       split_then_end,
       " ",
       {"Hello ", "world foo "}},
  };
  for (const auto& c : cases) {
    document::ClearBulletin(bulletin_);
    SetLines(c.before);
    for (int k : c.keys) backend_.PushKey(k);
    backend_.PushText(c.typed);
    Run();
    for (std::size_t i = 0; i < c.after.size(); ++i) {
      EXPECT_EQ(Line(static_cast<int>(i) + 1), c.after[i]) << c.name << ", line " << i + 1;
    }
    EXPECT_EQ(Line(static_cast<int>(c.after.size()) + 1), "") << c.name;
  }
}

// Every line full, so none takes words from the next: the line numbers show.
void NumberedLines(document::Bulletin& bulletin) {
  for (int n = 1; n <= 100; ++n) {
    std::string text = std::to_string(1000 + n).substr(1);
    bulletin.Line(n) = text + X(58, '.');
  }
}

struct MoveCase {
  const char* name;
  std::vector<ui::Event> events;
  int top;
  int line;
  int col;
};

ui::Event K(int code) { return ui::Event::Key(code); }
ui::Event Click(int col, int row) { return ui::Event::Mouse(ui::EventKind::kMouseDown, col, row); }

TEST_F(EditorTest, MovesTheCursorAndTheWindow) {
  const std::vector<MoveCase> cases = {
      {"start", {}, 1, 1, 1},
      {"PgDn", {K(key::kPgDn)}, 17, 17, 1},
      {"PgDn stops at the last window",
       {K(key::kPgDn), K(key::kPgDn), K(key::kPgDn), K(key::kPgDn), K(key::kPgDn), K(key::kPgDn),
        K(key::kPgDn)},
       85,
       85,
       1},
      {"PgDn then PgUp", {K(key::kPgDn), K(key::kPgUp)}, 1, 1, 1},
      {"Ctrl+PgDn", {K(key::kCtrlPgDn)}, 85, 100, 1},
      {"Ctrl+PgDn then PgUp", {K(key::kCtrlPgDn), K(key::kPgUp)}, 69, 84, 1},
      {"Ctrl+PgUp", {K(key::kCtrlPgDn), K(key::kEnd), K(key::kCtrlPgUp)}, 1, 1, 1},
      {"End", {K(key::kEnd)}, 1, 1, 62},
      {"Home", {K(key::kEnd), K(key::kHome)}, 1, 1, 1},
      {"Right past the end", {K(key::kEnd), K(key::kRight)}, 1, 2, 1},
      {"Right", {K(key::kRight), K(key::kRight)}, 1, 1, 3},
      {"Left at column 1", {K(key::kDown), K(key::kLeft)}, 1, 1, 62},
      {"Left at line 1 column 1", {K(key::kLeft)}, 1, 1, 1},
      {"Up at line 1", {K(key::kUp)}, 1, 1, 1},
      {"Down at line 100", {K(key::kCtrlPgDn), K(key::kDown)}, 85, 100, 1},
      {"Down scrolls at the bottom row", std::vector<ui::Event>(17, K(key::kDown)), 3, 18, 1},
      {"Up scrolls at the top row", {K(key::kPgDn), K(key::kUp), K(key::kUp)}, 15, 15, 1},
      {"click in the text", {Click(20, 10)}, 1, 5, 12},
      {"click on the up arrow", {K(key::kDown), K(key::kDown), Click(70, 6)}, 1, 2, 1},
      {"click on the down arrow", {Click(70, 21)}, 1, 2, 1},
      {"click below the up arrow", {K(key::kPgDn), Click(70, 7)}, 1, 1, 1},
      {"click above the down arrow", {Click(70, 20)}, 85, 100, 1},
      {"click on the track", {Click(70, 13)}, 40, 40, 1},
      {"click on the first track cell", {Click(70, 8)}, 7, 7, 1},
      {"click on the last track cell", {Click(70, 19)}, 79, 79, 1},
      {"click outside the field", {Click(5, 5), Click(71, 10), Click(30, 22)}, 1, 1, 1},
      {"second click of a double click begun before the editor",
       {ui::Event::Mouse(ui::EventKind::kMouseDown, 20, 10, true)},
       1,
       1,
       1},
      {"double click in the text",
       {Click(20, 10), ui::Event::Mouse(ui::EventKind::kMouseDown, 20, 10, true)},
       1,
       5,
       12},
      {"mouse release and drag do nothing",
       {ui::Event::Mouse(ui::EventKind::kMouseUp, 20, 10),
        ui::Event::Mouse(ui::EventKind::kMouseDrag, 20, 12)},
       1,
       1,
       1},
  };
  for (const auto& c : cases) {
    NumberedLines(bulletin_);
    for (const auto& e : c.events) backend_.Push(e);
    Run();
    const int top = std::stoi(TextAt(Last(), 9, 6, 3));
    EXPECT_EQ(top, c.top) << c.name;
    EXPECT_EQ(top + Last().cursor_row - 6, c.line) << c.name;
    EXPECT_EQ(Last().cursor_col - 8, c.col) << c.name;
  }
}

TEST_F(EditorTest, ColumnIsLimitedToOnePastTheLineEnd) {
  SetLines({X(61), "ab", X(61)});
  for (int k : {key::kEnd, key::kDown}) backend_.PushKey(k);
  backend_.Push(Click(60, 6));
  backend_.Push(Click(60, 7));
  Run();
  ExpectCursor(11, 7);
}

TEST_F(EditorTest, ElevatorFollowsTheCursorLine) {
  const std::vector<std::pair<int, int>> line_to_row = {{1, 7},   {7, 7},   {8, 8},   {50, 14},
                                                        {92, 19}, {93, 20}, {100, 20}};
  for (const auto& [line, row] : line_to_row) {
    for (int i = 1; i < line; ++i) backend_.PushKey(key::kDown);
    Run();
    ExpectField(Last(), 0x70, row);
  }
}

TEST_F(EditorTest, TypingBeyondColumn61OnLine100IsIgnored) {
  bulletin_.Line(100) = X(60);
  for (int k : {key::kCtrlPgDn, key::kEnd, int{'y'}, int{'z'}}) backend_.PushKey(k);
  Run();
  EXPECT_EQ(Line(100), X(60) + "y");
  EXPECT_EQ(backend_.beeps(), 0);
}

TEST_F(EditorTest, AnEditThatWouldPushTextOffLine100IsRefused) {
  struct Case {
    const char* name;
    std::vector<int> keys;  // the last key is the one refused
  };
  const std::vector<Case> cases = {
      {"Enter", {key::kRight, key::kEnter}},
      {"a split running down to line 100", {key::kIns, int{'a'}}},
      {"insert on a full line 100", {key::kCtrlPgDn, key::kIns, int{'a'}}},
  };
  for (const auto& c : cases) {
    NumberedLines(bulletin_);
    const document::Bulletin before = bulletin_;
    for (int k : c.keys) backend_.PushKey(k);
    const int beeps = backend_.beeps();
    Run();
    EXPECT_EQ(bulletin_, before) << c.name;
    EXPECT_EQ(backend_.beeps(), beeps + 1) << c.name;
    const auto& frames = backend_.frames();
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames[frames.size() - 2], frames.back()) << c.name;
  }
}

TEST_F(EditorTest, AnEditThatPushesOnlyAnEmptyLineOffIsCarriedOut) {
  NumberedLines(bulletin_);
  bulletin_.Line(100) = "";
  bulletin_.Line(99) = "last";
  for (int k : {key::kRight, key::kEnter}) backend_.PushKey(k);
  Run();
  EXPECT_EQ(Line(1), "0");
  EXPECT_EQ(Line(2), "01" + X(58, '.'));
  EXPECT_EQ(Line(100), "last");
  EXPECT_EQ(backend_.beeps(), 0);
}

}  // namespace
}  // namespace editor
