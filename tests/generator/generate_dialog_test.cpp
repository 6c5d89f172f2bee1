#include "generator/generate_dialog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "document/bulletin_file.h"
#include "generator/ansi_writer.h"
#include "generator/ascii_writer.h"
#include "os/file_error.h"
#include "support/frame.h"
#include "support/scratch_dir.h"
#include "support/scripted_backend.h"
#include "ui/keys.h"

namespace generator {
namespace {

namespace fs = std::filesystem;

// Key codes as the operator's keyboard gives them.
constexpr int kAltA = 286;
constexpr int kAltS = 287;
constexpr int kAltG = 290;
constexpr int kAltC = 302;
constexpr int kF10 = 324;
constexpr int kShiftTab = 271;
constexpr int kTab = 9;
constexpr int kEnter = 13;
constexpr int kEsc = 27;

const os::Clock kClock = [] { return os::CalendarDate{2026, 12, 22}; };
constexpr std::string_view kBbsName = "Night Owl BBS";

using test_support::ReadBytes;

constexpr DialogMode kGenerate = DialogMode::kGenerate;
constexpr DialogMode kSave = DialogMode::kSave;

// Each test runs in a fresh empty directory, which it leaves again.
class GenerateDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bulletin_.Line(1) = "Welcome to the board.";
    bulletin_.Line(2) = "New files every Friday.";
  }

  // Opens the dialog on the script and lets it run to its end.
  void Open(DialogMode mode, const std::vector<ui::Event>& script) {
    for (const ui::Event& e : script) backend_.Push(e);
    Run(mode);
    EXPECT_EQ(backend_.pending(), 0u) << "the dialog ended before the script did";
  }
  // The dialog as the shell runs it: the answer kept, then its files written.
  void Run(DialogMode mode) {
    const std::optional<DialogAnswer> answer = GenerateDialog(toolkit_, mode);
    if (!answer) return;
    save_as_name_ = answer->save_as_name;
    clear_screen_ = answer->clear_screen_option;
    WriteDialogFiles(mode, *answer, bulletin_, kBbsName, kClock);
  }

  std::set<std::string> Files() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_.path())) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  // A cell of the frame shown while the dialog waited for its last event.
  const ui::Cell& Shown(int col, int row) const {
    return test_support::CellAt(backend_.last_frame(), col, row);
  }
  std::string ShownText(int col, int row, int count) const {
    return test_support::TextAt(backend_.last_frame(), col, row, count);
  }

  test_support::TempDirCwd dir_;
  test_support::ScriptedBackend backend_;
  ui::Toolkit toolkit_{backend_};
  document::Bulletin bulletin_;
  std::string save_as_name_ = "OLD";
  bool clear_screen_ = true;
};

std::vector<ui::Event> Script(std::string_view text, std::vector<int> keys = {}) {
  std::vector<ui::Event> events;
  for (char c : text) events.push_back(ui::Event::Key(static_cast<unsigned char>(c)));
  for (int k : keys) events.push_back(ui::Event::Key(k));
  return events;
}

ui::Event Down(int col, int row) { return ui::Event::Mouse(ui::EventKind::kMouseDown, col, row); }
ui::Event Up(int col, int row) { return ui::Event::Mouse(ui::EventKind::kMouseUp, col, row); }

TEST_F(GenerateDialogTest, GenerateWindowCells) {
  toolkit_.screen().FillScreen(0x11, '.');
  const ui::ScreenImage before = toolkit_.screen().Save();
  Open(kGenerate, Script("", {kEsc}));
  const std::string title = " Generate ANSI/ASCII Bulletins ";  // 31 columns
  EXPECT_EQ(ShownText(16, 6, 44),
            "\xDA" + std::string(5, '\xC4') + title + std::string(6, '\xC4') + "\xBF");
  for (int row = 7; row <= 14; ++row) {
    EXPECT_EQ(Shown(16, row).ch, 0xB3) << row;
    EXPECT_EQ(Shown(59, row).ch, 0xB3) << row;
  }
  EXPECT_EQ(ShownText(16, 15, 44), "\xC0" + std::string(42, '\xC4') + "\xD9");
  EXPECT_EQ(ShownText(17, 8, 42),
            " Save As" + std::string(1 + 8 + 7, ' ') + "Options" + std::string(11, ' '));
  EXPECT_EQ(ShownText(41, 9, 16), "[ ] Clear Screen");
  EXPECT_EQ(ShownText(26, 12, 10), " Generate ");
  EXPECT_EQ(ShownText(40, 12, 8), " Cancel ");
  EXPECT_EQ(Shown(17, 8).attr, 0x70);
  // The focused field, in the toolkit's active field colour.
  for (int col = 26; col <= 33; ++col) EXPECT_EQ(Shown(col, 8).attr, 0x1F) << col;
  EXPECT_EQ(backend_.last_frame().cursor_col, 26);
  EXPECT_EQ(backend_.last_frame().cursor_row, 8);
  EXPECT_EQ(Shown(15, 8).ch, '.');
  EXPECT_EQ(Shown(60, 8).ch, '.');
  EXPECT_EQ(Shown(30, 5).ch, '.');
  EXPECT_EQ(Shown(30, 16).ch, '.');
  EXPECT_EQ(toolkit_.screen().Save(), before);  // removed, the screen restored
}

TEST_F(GenerateDialogTest, SaveWindowCellsInTheEditorsFieldColours) {
  toolkit_.field_colors.inactive = 0x03;
  toolkit_.field_colors.active = 0x70;
  Open(kSave, Script("AB", {kEsc}));
  EXPECT_EQ(ShownText(16, 6, 44), "\xDA" + std::string(13, '\xC4') + " Save Bulletin " +
                                      std::string(14, '\xC4') + "\xBF");
  EXPECT_EQ(ShownText(17, 8, 42), " Save As AB" + std::string(31, ' '));
  EXPECT_EQ(ShownText(17, 9, 42), std::string(42, ' '));
  EXPECT_EQ(ShownText(26, 12, 6), " Save ");
  EXPECT_EQ(ShownText(40, 12, 8), " Cancel ");
  for (int col = 26; col <= 33; ++col) EXPECT_EQ(Shown(col, 8).attr, 0x70) << col;
}

// The name field must stand out from the dialog, focused or not, in the
// toolkit's own field colours and in the editor's: the dialog's background
// is none of the field's.
TEST_F(GenerateDialogTest, TheNameFieldShowsOnTheDialogInEitherFieldColours) {
  const ui::FieldColors editors{0x03, 0x70, 0x05, 0x05};
  for (const ui::FieldColors& fields : {ui::FieldColors{}, editors}) {
    for (DialogMode mode : {kGenerate, kSave}) {
      SCOPED_TRACE(testing::Message() << "mode " << (mode == kGenerate ? "Generate" : "Save")
                                      << ", active field 0x" << std::hex << int{fields.active});
      toolkit_.field_colors = fields;
      Open(mode, Script("AB", {kEsc}));
      const int ground = Shown(17, 9).attr >> 4;
      EXPECT_EQ(Shown(17, 8).attr >> 4, ground);  // the label stands on it
      EXPECT_EQ(Shown(16, 6).attr >> 4, ground);  // the frame too
      EXPECT_EQ(Shown(26, 8).attr, fields.active);
      EXPECT_NE(fields.active >> 4, ground);
      Open(mode, Script("AB", {kTab, kEsc}));
      EXPECT_EQ(Shown(26, 8).attr, fields.inactive);
      EXPECT_NE(fields.inactive >> 4, ground);
      // The button's shadow on the same ground.
      EXPECT_EQ(Shown(24 + 1, 13).attr >> 4, ground);
    }
  }
  // The look of the toolkit's own colours stays grey; the editor's turn it cyan.
  toolkit_.field_colors = editors;
  Open(kGenerate, Script("", {kEsc}));
  EXPECT_EQ(Shown(17, 9).attr, 0x30);
  EXPECT_EQ(Shown(41, 9).attr, 0x30);  // the check box line
}

TEST_F(GenerateDialogTest, ANonAsciiNameIsSavedInUtf8) {
  // The keyboard gives é as code page 437's 0x82.
  Open(kSave, Script("n\x82", {kF10}));
  EXPECT_EQ(save_as_name_, "n\xC3\xA9");
  EXPECT_EQ(Files(), (std::set<std::string>{"n\xC3\xA9.BUL"}));
  Open(kGenerate, Script("caf\x82", {kF10}));
  EXPECT_EQ(Files(),
            (std::set<std::string>{"n\xC3\xA9.BUL", "caf\xC3\xA9.ASC", "caf\xC3\xA9.ANS"}));
}

TEST_F(GenerateDialogTest, FocusOrderWithTabAndShiftTab) {
  // Each script types N, moves the focus, then presses Enter or Space where
  // it lands: accepting shows the focus reached the action button.
  struct Case {
    DialogMode mode;
    std::vector<ui::Event> script;
    std::string name;  // SaveAsName afterwards
    bool clear;
  };
  const std::vector<Case> cases = {
      {kGenerate, Script("N", {kTab, kTab, kEnter}), "N", false},
      {kGenerate, Script("N", {kTab, kTab, kTab, kEnter}), "OLD", true},  // cancel
      {kGenerate, Script("N", {kTab, kTab, kTab, kTab, 'S', kTab, kTab, kEnter}), "NS", false},
      {kGenerate, Script("N", {kTab, ' ', kTab, kEnter}), "N", true},
      {kGenerate, Script("N", {kShiftTab, kEnter}), "OLD", true},
      {kGenerate, Script("N", {kShiftTab, kShiftTab, kEnter}), "N", false},
      {kGenerate, Script("N", {kShiftTab, kShiftTab, kShiftTab, ' ', kF10}), "N", true},
      {kGenerate, Script("N", {kShiftTab, kShiftTab, kShiftTab, kShiftTab, 'S', kF10}), "NS",
       false},
      {kGenerate, Script("N", {kTab, kEnter, kEnter}), "N", false},  // Enter on the box moves on
      {kSave, Script("N", {kTab, kEnter}), "N", false},
      {kSave, Script("N", {kTab, kTab, kEnter}), "OLD", true},
      {kSave, Script("N", {kTab, kTab, kTab, 'S', kTab, kEnter}), "NS", false},
      {kSave, Script("N", {kShiftTab, kEnter}), "OLD", true},
      {kSave, Script("N", {kShiftTab, kShiftTab, kEnter}), "N", false},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    save_as_name_ = "OLD";
    clear_screen_ = true;
    Open(cases[i].mode, cases[i].script);
    EXPECT_EQ(save_as_name_, cases[i].name) << "case " << i;
    EXPECT_EQ(clear_screen_, cases[i].clear) << "case " << i;
  }
}

TEST_F(GenerateDialogTest, EndingTheDialog) {
  // Generate: the window's columns 26-35 hold " Generate ", 40-47 " Cancel ".
  struct Case {
    DialogMode mode;
    std::vector<ui::Event> script;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {kGenerate, Script("NEWS", {kF10}), true},
      {kGenerate, Script("NEWS", {kAltG}), true},
      {kGenerate, Script("NEWS", {kTab, kAltG}), true},
      {kGenerate, Script("NEWS", {kEsc}), false},
      {kGenerate, Script("NEWS", {kAltA}), false},
      {kGenerate, Script("NEWS", {kTab, kTab, kEsc}), false},
      {kGenerate, Script("NEWS", {kAltS, kEsc}), false},  // not this mode's hot key
      {kGenerate, {Down(26, 12), Up(26, 12)}, true},
      {kGenerate, {Down(35, 12), Up(35, 12)}, true},
      {kGenerate, {Down(40, 12), Up(40, 12)}, false},
      {kSave, Script("NEWS", {kAltS}), true},
      {kSave, Script("NEWS", {kAltG, kEsc}), false},
      {kSave, Script("NEWS", {kAltA}), false},
      {kSave, {Down(31, 12), Up(31, 12)}, true},
      {kSave, {Down(47, 12), Up(47, 12)}, false},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    save_as_name_ = "OLD";
    Open(cases[i].mode, cases[i].script);
    const bool typed = cases[i].script.front().kind == ui::EventKind::kKey;
    EXPECT_EQ(save_as_name_, cases[i].accepted ? (typed ? "NEWS" : "") : "OLD") << "case " << i;
  }
}

TEST_F(GenerateDialogTest, LettersWithoutAltAreTyped) {
  Open(kGenerate, Script("gac", {kF10}));
  EXPECT_EQ(save_as_name_, "gac");
  EXPECT_FALSE(clear_screen_);
}

TEST_F(GenerateDialogTest, ClearScreenToggles) {
  struct Case {
    std::vector<ui::Event> script;
    bool clear;
  };
  const std::vector<Case> cases = {
      {Script("N", {kAltC, kF10}), true},
      {Script("N", {kAltC, kAltC, kF10}), false},
      {Script("N", {kAltC, kAltC, kAltC, kF10}), true},
      {Script("N", {kAltC, ' ', kF10}), false},  // Alt+C focused the box
      {{Down(42, 9), Up(42, 9), Down(50, 9), Up(50, 9), Down(44, 9), Up(44, 9),
        ui::Event::Key(kF10)},
       true},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    clear_screen_ = !cases[i].clear;
    Open(kGenerate, cases[i].script);
    EXPECT_EQ(clear_screen_, cases[i].clear) << "case " << i;
  }
  Open(kGenerate, Script("", {kAltC, kEsc}));
  EXPECT_EQ(ShownText(41, 9, 3), "[X]");
}

TEST_F(GenerateDialogTest, NinthCharacterRefusedWithABeep) {
  Open(kSave, Script("ABCDEFGHI", {kF10}));
  EXPECT_EQ(backend_.beeps(), 1);
  EXPECT_EQ(save_as_name_, "ABCDEFGH");
  EXPECT_EQ(Files(), (std::set<std::string>{"ABCDEFGH.BUL"}));
}

// Eight characters fill the field (columns 26 to 33): the cursor stands
// after the eighth, where a ninth would go, not on it. A character that
// cannot be typed beeps as the ninth does.
TEST_F(GenerateDialogTest, AFullNameHasTheCursorAfterItAndAnUntypableCharacterBeeps) {
  Open(kSave, Script("ABCDEFGH", {ui::key::kUntypable, kEsc}));
  EXPECT_EQ(backend_.beeps(), 1);
  EXPECT_EQ(backend_.last_frame().cursor_col, 34);
  EXPECT_EQ(backend_.last_frame().cursor_row, 8);
  EXPECT_EQ(ShownText(26, 8, 8), "ABCDEFGH");
}

TEST_F(GenerateDialogTest, GenerateWritesBothFiles) {
  for (bool clear : {true, false}) {
    Open(kGenerate, clear ? Script("NEWS", {kAltC, kF10}) : Script("NEWS", {kF10}));
    EXPECT_EQ(clear_screen_, clear);
    WriteAsciiBulletin("REF", bulletin_, kBbsName, kClock);
    WriteAnsiBulletin("REF", bulletin_, clear, kBbsName, kClock);
    EXPECT_EQ(Files(), (std::set<std::string>{"NEWS.ASC", "NEWS.ANS", "REF.ASC", "REF.ANS"}));
    EXPECT_EQ(ReadBytes("NEWS.ASC"), ReadBytes("REF.ASC"));
    EXPECT_EQ(ReadBytes("NEWS.ANS"), ReadBytes("REF.ANS"));
    EXPECT_EQ(ReadBytes("NEWS.ANS").starts_with("\x1B[2J"), clear);
  }
}

TEST_F(GenerateDialogTest, SaveWritesTheBulletinFileAndClearsTheOption) {
  Open(kSave, Script("NEWS", {kTab, kEnter}));
  EXPECT_EQ(save_as_name_, "NEWS");
  EXPECT_FALSE(clear_screen_);
  EXPECT_EQ(Files(), (std::set<std::string>{"NEWS.BUL"}));
  EXPECT_EQ(ReadBytes("NEWS.BUL"), document::BulletinFileBytes(bulletin_));
}

TEST_F(GenerateDialogTest, EmptyNameWritesNothing) {
  for (DialogMode mode : {kGenerate, kSave}) {
    save_as_name_ = "OLD";
    clear_screen_ = true;
    Open(mode, Script("", {kAltC, kF10}));
    EXPECT_EQ(save_as_name_, "");
    EXPECT_EQ(clear_screen_, mode == kGenerate);
    EXPECT_TRUE(Files().empty());
  }
}

TEST_F(GenerateDialogTest, CancelWritesNothingAndKeepsTheState) {
  for (DialogMode mode : {kGenerate, kSave}) {
    for (int key : {kEsc, kAltA}) {
      clear_screen_ = false;
      Open(mode, Script("NEWS", {kAltC, key}));
      EXPECT_EQ(save_as_name_, "OLD");
      EXPECT_FALSE(clear_screen_);
      EXPECT_TRUE(Files().empty());
    }
  }
}

TEST_F(GenerateDialogTest, EachOpeningStartsEmptyAndUnchecked) {
  Open(kGenerate, Script("NEWS", {kAltC, kF10}));
  ASSERT_TRUE(clear_screen_);
  Open(kGenerate, Script("", {kEsc}));
  EXPECT_EQ(ShownText(26, 8, 8), std::string(8, ' '));
  EXPECT_EQ(ShownText(41, 9, 3), "[ ]");
  Open(kGenerate, Script("", {kF10}));
  EXPECT_FALSE(clear_screen_);
}

TEST_F(GenerateDialogTest, FailedWriteFindsTheWindowGone) {
  // A name in a missing directory fails at the first write; the error
  // reaches the caller with the screen back as it was before the dialog, so
  // the error window shows over it.
  toolkit_.screen().FillScreen(0x11, '.');
  const ui::ScreenImage before = toolkit_.screen().Save();
  for (DialogMode mode : {kGenerate, kSave}) {
    for (int key : std::vector<int>{'m', 'i', 's', '/', 'N', kF10}) backend_.PushKey(key);
    try {
      Run(mode);
      ADD_FAILURE() << "no error for a missing directory, mode "
                    << (mode == kGenerate ? "Generate" : "Save");
    } catch (const os::FileError& error) {
      EXPECT_EQ(error.code(), 3);
    }
    EXPECT_EQ(toolkit_.screen().Save(), before);
    EXPECT_EQ(save_as_name_, "mis/N");
    EXPECT_TRUE(Files().empty());
  }
}

}  // namespace
}  // namespace generator
