// Pasted text in the editor: how a paste becomes the editor's text, and how
// it goes in at the cursor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/edit_bulletin.h"
#include "editor/paste_text.h"
#include "support/frame.h"
#include "support/scripted_backend.h"
#include "ui/keys.h"

namespace editor {
namespace {

namespace key = ui::key;
constexpr char kSub = ui::Event::kPasteSubstitute;
const os::Clock kJanuary5 = [] { return os::CalendarDate{1994, 1, 5}; };

TEST(EditorPasteText, LineEndsBecomeSpacesOrParagraphEnds) {
  const struct {
    const char* what;
    std::string paste;
    std::string text;
    int substituted;
  } cases[] = {
      {"a line end between words is a space", "down on Sunday\nfor a disk",
       "down on Sunday for a disk", 0},
      {"unless a space stands before it", "Sunday \nfor", "Sunday for", 0},
      {"an empty line ends the paragraph", "one\n\ntwo", "one\n\ntwo", 0},
      {"two empty lines stay two", "one\n\n\ntwo", "one\n\n\ntwo", 0},
      {"a blank line is an empty line", "one\n  \t\ntwo", "one\n\ntwo", 0},
      {"blank lines around the text are left out", "\n \nmiddle\n\n\n", "middle", 0},
      {"indentation of the first line stays", "  indented\nnext", "  indented next", 0},
      {"Tab a space, control codes left out", "a\tb\x1B[Ac\x01", "a b[Ac", 0},
      {"characters unknown become ?", "caf" + std::string(1, kSub) + "!", "caf?!", 1},
      {"only blanks", "  \n\t\n", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const PastedText pasted = EditorPasteText(c.paste);
    EXPECT_EQ(pasted.text, c.text);
    EXPECT_EQ(pasted.substituted, c.substituted);
  }
}

class EditorPasteTest : public ::testing::Test {
 protected:
  EditorPasteTest() { backend_.RecordFrames(true); }
  void SetLines(const std::vector<std::string>& head) {
    for (std::size_t i = 0; i < head.size(); ++i) bulletin_.lines[i] = head[i];
  }
  void Run() {
    backend_.PushKey(key::kF10);
    EditBulletin(toolkit_, bulletin_, "Board", kJanuary5);
  }
  std::vector<std::string> Head(std::size_t n) const {
    return {bulletin_.lines.begin(), bulletin_.lines.begin() + static_cast<std::ptrdiff_t>(n)};
  }
  const ui::ScreenImage& Last() const { return backend_.frames().back(); }
  std::string BottomRow() const { return test_support::TextAt(Last(), 1, 25, 80); }

  test_support::ScriptedBackend backend_;
  ui::Toolkit toolkit_{backend_};
  document::Bulletin bulletin_;
};

TEST_F(EditorPasteTest, APasteGoesInAtTheCursorAsTypingWould) {
  const std::string sunday =
      "The board will be down on Sunday\rfor a disk upgrade. Please read the new rules\r"
      "before you post.";
  const struct {
    const char* what;
    std::vector<std::string> lines;
    std::vector<int> keys;  // before the paste
    std::string paste;      // as the terminal sent it, CR line ends
    std::vector<std::string> expected;
    int cursor_col, cursor_row;
  } cases[] = {
      {"a hard-wrapped paragraph is one paragraph",
       {},
       {},
       sunday,
       {"The board will be down on Sunday for a disk upgrade. Please ",
        "read the new rules before you post.", ""},
       9 + 35,
       7},
      {"insert mode, in the middle of a line",
       {"Hello world"},
       {key::kIns, key::kRight, key::kRight, key::kRight, key::kRight, key::kRight, key::kRight},
       "big\rwide ",
       {"Hello big wide world", ""},
       9 + 15,
       6},
      {"overwrite mode replaces what stands after the cursor on its line",
       {"Hello world", "next"},
       {key::kRight, key::kRight, key::kRight, key::kRight, key::kRight, key::kRight},
       "there",
       {"Hello therenext", ""},
       9 + 11,
       6},
      {"an empty line ends the paragraph, the rest of the line follows the paste",
       {"ab"},
       {key::kIns, key::kRight},
       "one\r\rtwo",
       {"aone", "", "twob", ""},
       9 + 3,
       8},
      {"a paragraph break in overwrite mode carries the rest, overwritten in turn",
       {"abcdefgh"},
       {key::kRight},
       "XY\r\rZ",
       {"aXY", "", "Zefgh", ""},
       9 + 1,
       8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    document::ClearBulletin(bulletin_);
    SetLines(c.lines);
    for (int k : c.keys) backend_.PushKey(k);
    std::string paste = c.paste;
    for (char& ch : paste) {
      if (ch == '\r') ch = '\n';  // as the terminal's input gives it
    }
    backend_.Push(ui::Event::Paste(paste));
    const int beeps = backend_.beeps();
    Run();
    EXPECT_EQ(Head(c.expected.size()), c.expected);
    EXPECT_EQ(Last().cursor_col, c.cursor_col);
    EXPECT_EQ(Last().cursor_row, c.cursor_row);
    EXPECT_EQ(backend_.beeps(), beeps);
  }
}

TEST_F(EditorPasteTest, A6000CharacterPasteFillsTheBulletinInOneFrame) {
  // 1,200 words of five: twelve to a line, 100 lines exactly.
  std::string paste;
  for (int i = 0; i < 1200; ++i) paste += "abcd ";
  backend_.Push(ui::Event::Paste(paste));
  Run();
  std::string joined;
  for (const std::string& line : bulletin_.lines) {
    EXPECT_EQ(line.size(), 60u);
    joined += line;
  }
  EXPECT_EQ(joined, paste);
  EXPECT_EQ(backend_.beeps(), 0);
  // The paste was one event: the frame before it, and the one after.
  EXPECT_EQ(backend_.frames().size(), 2u);
}

TEST_F(EditorPasteTest, WhatDoesNotFitIn100LinesIsLeftOutAndTold) {
  // Paragraphs of one line on the even lines 6 to 94; room for six lines
  // more at the end.
  for (int n = 6; n <= 94; n += 2) bulletin_.Line(n) = "line " + std::to_string(n);
  const document::Bulletin before = bulletin_;
  // Ten paragraphs of 30 characters with an empty line after each: four
  // paragraphs and their three empty lines fit.
  std::string paste;
  for (int p = 0; p < 10; ++p) paste += std::string(29, static_cast<char>('a' + p)) + " \n\n";
  backend_.Push(ui::Event::Paste(paste));
  backend_.PushKey(key::kRight);  // the next key takes the message away
  Run();
  for (int p = 0; p < 4; ++p) {
    EXPECT_EQ(bulletin_.Line(1 + 2 * p), std::string(29, static_cast<char>('a' + p)) + " ");
    if (p < 3) {
      EXPECT_EQ(bulletin_.Line(2 + 2 * p), "");
    }
  }
  // Nothing that stood in the bulletin is lost: it moved down six lines.
  for (int n = 2; n <= 94; ++n) {
    ASSERT_EQ(bulletin_.Line(n + 6), before.Line(n)) << n;
  }
  EXPECT_EQ(backend_.beeps(), 0);
  const auto& frames = backend_.frames();
  ASSERT_EQ(frames.size(), 3u);
  const std::string told = test_support::TextAt(frames[1], 1, 25, 80);
  EXPECT_NE(told.find(" 180 characters of the paste left out: no room in 100 lines "),
            std::string::npos)
      << told;
  EXPECT_EQ(BottomRow(), std::string(80, '\xDB'));
}

TEST_F(EditorPasteTest, CharactersUnknownAndThoseTheTerminalDroppedAreTold) {
  backend_.Push(ui::Event::Paste("caf" + std::string(1, kSub) + " ok", 12));
  Run();
  EXPECT_EQ(bulletin_.Line(1), "caf? ok");
  EXPECT_NE(BottomRow().find("Paste: 12 left out (no room in 100 lines), 1 became ? (not in code "
                             "page 437)"),
            std::string::npos)
      << BottomRow();
}

}  // namespace
}  // namespace editor
