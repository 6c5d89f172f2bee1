#include "ui/form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/frame.h"
#include "support/scripted_backend.h"
#include "ui/button.h"
#include "ui/check_box.h"
#include "ui/keys.h"
#include "ui/text_field.h"

namespace ui {
namespace {

using test_support::ScriptedBackend;

const int kAltO = key::AltLetter('O');
const int kAltQ = key::AltLetter('Q');
const int kAltX = key::AltLetter('X');

// A form in a window at columns 11-50, rows 4-13 (interior from column 12,
// row 5): a field, a group of two boxes, OK (7) and Quit (8), and the control
// keys added first, as dialogs do.
ScriptedBackend& Monochrome(ScriptedBackend& backend, bool on) {
  backend.SetMonochrome(on);
  return backend;
}

struct TestForm {
  explicit TestForm(bool monochrome = false)
      : toolkit(Monochrome(backend, monochrome)),
        form(Window(Rect{11, 4, 50, 13}, " Test ")),
        field(10, 2, 8, 8),
        group(20, 2, 15, 3, "Opts"),
        ok(3, 6, " ~O~K ", 7),
        quit(15, 6, " ~Q~uit ", 8) {
    // Cells the form never paints show as '.' in 0x11.
    toolkit.screen().FillScreen(0x11, '.');
    field.SetLabel("Name");
    group.AddItem("~X~-ray", kAltX);
    group.AddItem("~Y~ellow", key::AltLetter('Y'));
    ok.SetHotKey(kAltO);
    quit.SetHotKey(kAltQ);
    form.Add(keys);
    form.Add(field);
    form.Add(group);
    form.Add(ok);
    form.Add(quit);
  }
  int RunForm() { return form.Run(toolkit); }

  ScriptedBackend backend;
  Toolkit toolkit;
  Form form;
  ControlKeys keys;
  TextField field;
  CheckBoxGroup group;
  Button ok;
  Button quit;
};

struct FormFixture : ::testing::Test, TestForm {};

TEST(HotTextTest, ParsesTheMarkedLetter) {
  struct Case {
    const char* marked;
    const char* text;
    int hot_pos;
  };
  for (const Case& c : std::vector<Case>{{" ~G~enerate ", " Generate ", 1},
                                         {" C~a~ncel ", " Cancel ", 2},
                                         {"~C~lear Screen", "Clear Screen", 0},
                                         {"plain", "plain", -1},
                                         {"", "", -1}}) {
    const HotText hot = ParseHotText(c.marked);
    EXPECT_EQ(hot.text, c.text) << c.marked;
    EXPECT_EQ(hot.hot_pos, c.hot_pos) << c.marked;
  }
}

TEST_F(FormFixture, DrawsWindowItemsAndFieldColours) {
  backend.PushText("AB");
  backend.PushKey(key::kTab);  // the group takes the focus: the field turns inactive
  backend.Push(Event::Key(key::kF10));
  EXPECT_EQ(RunForm(), 3);
  const Screen& s = toolkit.screen();
  EXPECT_EQ(s.Text(11, 4, 40),
            "\xDA" + std::string(16, '\xC4') + " Test " + std::string(16, '\xC4') + "\xBF");
  // Label ends one blank column before the field (interior column 10 = 21).
  EXPECT_EQ(s.Text(16, 6, 13), "Name AB      ");
  EXPECT_EQ(s.At(16, 6).attr, 0x70);
  EXPECT_EQ(s.At(21, 6).attr, FieldColors{}.inactive);
  EXPECT_EQ(s.At(28, 6).attr, FieldColors{}.inactive);
  EXPECT_EQ(s.Text(31, 6, 4), "Opts");
  EXPECT_EQ(s.Text(31, 7, 10), "[ ] X-ray ");
  EXPECT_EQ(s.Text(31, 8, 11), "[ ] Yellow ");
  EXPECT_EQ(s.At(35, 8).attr, CheckBoxColors{}.hot);  // 'Y'
  EXPECT_EQ(s.Text(14, 10, 5), " OK \xDC");
  EXPECT_EQ(s.Text(15, 11, 4), "\xDF\xDF\xDF\xDF");
  EXPECT_EQ(s.At(15, 10).attr, ButtonColors{}.hot);
  EXPECT_EQ(s.At(14, 10).attr, ButtonColors{}.normal);
  EXPECT_EQ(s.At(10, 4).ch, '.');  // outside the window
  EXPECT_EQ(s.At(51, 14).ch, '.');
}

TEST_F(FormFixture, FocusedFieldUsesActiveColourAndCursor) {
  toolkit.field_colors.active = 0x70;
  toolkit.field_colors.inactive = 0x03;
  backend.PushText("NEWS");
  backend.PushKey(key::kF10);
  RunForm();
  const ScreenImage& frame = backend.last_frame();
  // The frame shown while the last key was awaited: the field has the focus.
  EXPECT_EQ(test_support::CellAt(frame, 21, 6).attr, 0x70);
  EXPECT_EQ(test_support::CellAt(frame, 28, 6).attr, 0x70);
  EXPECT_EQ(frame.cursor_col, 25);
  EXPECT_EQ(frame.cursor_row, 6);
  EXPECT_EQ(frame.cursor_shape, CursorShape::kUnderline);
  // Insert mode shows the lower half of the cell, as the editor does.
  backend.PushKey(key::kIns);
  backend.PushKey(key::kF10);
  RunForm();
  EXPECT_EQ(backend.last_frame().cursor_shape, CursorShape::kLowerHalf);
}

// A display without colours: the field starts in the monochrome field
// colours, and the focused button has a marker in the column before it.
TEST(MonochromeFormTest, FieldColoursAndAMarkerBeforeTheFocusedButton) {
  TestForm f(/*monochrome=*/true);
  EXPECT_EQ(f.toolkit.field_colors, kMonochromeFieldColors);
  f.backend.RecordFrames(true);
  for (int i = 0; i < 3; ++i) f.backend.PushKey(key::kTab);  // the group, OK, Quit
  f.backend.PushKey(key::kF10);
  EXPECT_EQ(f.RunForm(), 3);
  const auto& frames = f.backend.frames();
  ASSERT_EQ(frames.size(), 4u);
  EXPECT_EQ(test_support::CellAt(frames[0], 21, 6).attr, 0x0F) << "the field being edited";
  EXPECT_EQ(test_support::CellAt(frames[1], 21, 6).attr, 0x07) << "the field left";
  const struct {
    std::size_t frame;
    std::uint8_t before_ok;
    std::uint8_t before_quit;
  } steps[] = {{1, ' ', ' '}, {2, 0x10, ' '}, {3, ' ', 0x10}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.frame);
    EXPECT_EQ(test_support::CellAt(frames[step.frame], 13, 10), (Cell{step.before_ok, 0x70}));
    EXPECT_EQ(test_support::CellAt(frames[step.frame], 25, 10), (Cell{step.before_quit, 0x70}));
  }
}

TEST_F(FormFixture, TabAndShiftTabWrapOverFocusableItems) {
  EXPECT_EQ(form.focused(), nullptr);
  // Each hop is recorded by a check the script cannot make, so run the form
  // once per step and read the focus between runs.
  const std::vector<std::pair<int, const FormItem*>> steps = {
      {key::kTab, &group},      {key::kTab, &ok},         {key::kTab, &quit},
      {key::kTab, &field},      {key::kShiftTab, &quit},  {key::kShiftTab, &ok},
      {key::kShiftTab, &group}, {key::kShiftTab, &field},
  };
  for (const auto& [key_code, expected] : steps) {
    backend.PushKey(key_code);
    backend.PushKey(key::kF10);
    RunForm();
    EXPECT_EQ(form.focused(), expected) << "after key " << key_code;
  }
}

TEST_F(FormFixture, EndingKeysFromEveryFocus) {
  struct Case {
    int tabs;  // how many Tabs from the field first
    std::vector<int> keys;
    int result;
  };
  const std::vector<Case> cases = {
      {0, {key::kF10}, 3},
      {2, {key::kF10}, 3},
      {0, {key::kEsc}, 4},
      {3, {key::kEsc}, 4},
      {0, {kAltO}, 7},
      {1, {kAltQ}, 8},
      {2, {key::kEnter}, 7},
      {3, {key::kEnter}, 8},
      // Letters without Alt are typed or ignored, never hot keys.
      {0, {'o', 'q', key::kEsc}, 4},
      {2, {'q', 'o', key::kEsc}, 4},
  };
  for (const Case& c : cases) {
    TestForm f;
    for (int i = 0; i < c.tabs; ++i) f.backend.PushKey(key::kTab);
    for (int k : c.keys) f.backend.PushKey(k);
    EXPECT_EQ(f.RunForm(), c.result) << "tabs " << c.tabs << " first key " << c.keys[0];
    EXPECT_EQ(f.backend.pending(), 0u);
  }
}

TEST_F(FormFixture, HotKeyFocusesItsButton) {
  backend.PushKey(kAltQ);
  EXPECT_EQ(RunForm(), 8);
  EXPECT_EQ(form.focused(), &quit);
}

TEST_F(FormFixture, EnterInTheFieldDoesNothing) {
  backend.PushText("ab");
  backend.PushKey(key::kEnter);
  backend.PushKey(key::kF10);
  EXPECT_EQ(RunForm(), 3);
  EXPECT_EQ(form.focused(), &field);
  EXPECT_EQ(field.text(), "ab");
}

TEST_F(FormFixture, CheckBoxesToggle) {
  backend.PushKey(kAltX);        // from the field: toggles X and focuses the group
  backend.PushKey(key::kEnter);  // on to Yellow
  backend.PushKey(key::kSpace);  // toggles Yellow
  backend.PushKey(key::kUp);
  backend.PushKey(key::kSpace);  // X off again
  backend.PushKey(kAltX);        // and on
  backend.PushKey(key::kF10);
  EXPECT_EQ(RunForm(), 3);
  EXPECT_TRUE(group.checked(0));
  EXPECT_TRUE(group.checked(1));
  EXPECT_EQ(toolkit.screen().Text(31, 7, 16), "[X] X-ray       ");
  EXPECT_EQ(toolkit.screen().Text(31, 8, 10), "[X] Yellow");
  EXPECT_EQ(toolkit.screen().At(32, 7).attr, CheckBoxColors{}.focused);
}

TEST_F(FormFixture, EnterOnTheLastBoxMovesToTheNextItem) {
  backend.PushKey(key::kTab);
  backend.PushKey(key::kEnter);
  backend.PushKey(key::kEnter);
  backend.PushKey(key::kF10);
  RunForm();
  EXPECT_EQ(form.focused(), &ok);
  EXPECT_FALSE(group.checked(0));
  EXPECT_FALSE(group.checked(1));
}

TEST_F(FormFixture, Mouse) {
  // Interior origin is screen (12, 5): OK spans columns 14-17 of row 10,
  // X-ray is row 7 from column 31, the field columns 21-28 of row 6.
  struct Case {
    std::vector<Event> events;
    int result;
    bool x_checked;
  };
  const Event kEsc = Event::Key(key::kEsc);
  auto down = [](int c, int r) { return Event::Mouse(EventKind::kMouseDown, c, r); };
  auto up = [](int c, int r) { return Event::Mouse(EventKind::kMouseUp, c, r); };
  const std::vector<Case> cases = {
      {{down(14, 10), up(14, 10)}, 7, false},
      {{down(17, 10), up(17, 10)}, 7, false},
      {{down(16, 10), up(30, 10), kEsc}, 4, false},  // released off the button
      {{up(14, 10), kEsc}, 4, false},                // a release without its press
      {{down(18, 10), up(18, 10), kEsc}, 4, false},  // the shadow is not the button
      {{down(33, 7), up(33, 7), kEsc}, 4, true},
      {{down(33, 7), up(33, 7), down(31, 7), up(31, 7), kEsc}, 4, false},
      {{down(33, 7), up(33, 8), kEsc}, 4, false},  // released on the other box
      {{down(5, 5), up(5, 5), kEsc}, 4, false},    // outside the window
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    TestForm f;
    for (const Event& e : cases[i].events) f.backend.Push(e);
    EXPECT_EQ(f.RunForm(), cases[i].result) << "case " << i;
    EXPECT_EQ(f.group.checked(0), cases[i].x_checked) << "case " << i;
  }
}

TEST_F(FormFixture, ClickOnFieldFocusesItAndPlacesTheCursor) {
  backend.PushKey(key::kTab);
  backend.PushKey(key::kTab);
  backend.PushClick(22, 6);  // second cell of the empty field: cursor at the end (0)
  backend.PushText("abc");
  backend.PushClick(22, 6);  // between 'a' and 'b'
  backend.PushKey(key::kIns);
  backend.PushText("Z");
  backend.PushKey(key::kF10);
  RunForm();
  EXPECT_EQ(form.focused(), &field);
  EXPECT_EQ(field.text(), "aZbc");
}

TEST_F(FormFixture, RemoveRestoresTheScreenBeneath) {
  const ScreenImage before = toolkit.screen().Save();
  backend.PushText("xyz");
  backend.PushKey(key::kEsc);
  RunForm();
  EXPECT_NE(toolkit.screen().Save(), before);
  form.Remove(toolkit);
  EXPECT_EQ(toolkit.screen().Save(), before);
}

// Editing, on a field alone in a form.
struct EditCase {
  const char* name;
  std::vector<int> keys;
  std::string text;
  int cursor;
  int beeps;
};

std::vector<int> Keys(std::string_view text, std::vector<int> then = {}) {
  std::vector<int> keys(text.begin(), text.end());
  keys.insert(keys.end(), then.begin(), then.end());
  return keys;
}

TEST(TextFieldTest, EditingKeys) {
  using namespace key;
  const std::vector<EditCase> cases = {
      {"typing", Keys("NEWS"), "NEWS", 4, 0},
      {"ninth refused", Keys("123456789"), "12345678", 8, 1},
      {"overwrite in the middle", Keys("abc", {kLeft, kLeft, 'X'}), "aXc", 2, 0},
      {"overwrite when full", Keys("12345678", {kHome, 'x'}), "x2345678", 1, 0},
      {"insert when full", Keys("12345678", {kHome, kIns, 'x'}), "12345678", 0, 1},
      {"insert in the middle", Keys("ac", {kIns, kLeft, 'b'}), "abc", 2, 0},
      {"ins toggles back", Keys("ac", {kIns, kIns, kLeft, 'b'}), "ab", 2, 0},
      {"backspace", Keys("abc", {kLeft, kBackspace}), "ac", 1, 0},
      {"backspace at start", Keys("abc", {kHome, kBackspace}), "abc", 0, 0},
      {"del", Keys("abc", {kHome, kDel}), "bc", 0, 0},
      {"del at end", Keys("abc", {kDel}), "abc", 3, 0},
      {"left stops at 0", Keys("a", {kLeft, kLeft}), "a", 0, 0},
      {"right stops at end", Keys("a", {kHome, kRight, kRight}), "a", 1, 0},
      {"end", Keys("abc", {kHome, kEnd, 'd'}), "abcd", 4, 0},
      {"codes 32 to 255", {' ', 0xE1, 0xFF}, "\x20\xE1\xFF", 3, 0},
      {"control codes ignored", {1, 7, 31}, "", 0, 0},
      {"a character that cannot be typed beeps", {'a', kUntypable, 'b'}, "ab", 2, 1},
  };
  for (const EditCase& c : cases) {
    test_support::ScriptedBackend backend;
    Toolkit toolkit(backend);
    Form form(Window(Rect{16, 6, 59, 15}, ""));
    ControlKeys keys;
    TextField field(10, 2, 8, 8);
    form.Add(keys);
    form.Add(field);
    for (int k : c.keys) backend.PushKey(k);
    backend.PushKey(kF10);
    form.Run(toolkit);
    EXPECT_EQ(field.text(), c.text) << c.name;
    EXPECT_EQ(field.cursor(), c.cursor) << c.name;
    EXPECT_EQ(backend.beeps(), c.beeps) << c.name;
  }
}

TEST(TextFieldTest, TextSetByTheProgramIsReplacedByTheFirstKey) {
  using namespace key;
  const struct {
    const char* name;
    std::vector<int> keys;  // a key code, or -col for a click on row 8
    std::string text;
  } cases[] = {
      {"typing replaces it", Keys("N.BUL"), "N.BUL"},
      {"backspace removes it", {kBackspace}, ""},
      {"del removes it", {kDel}, ""},
      {"a key the field ignores keeps it selected", {kF1, 'x'}, "x"},
      {"moving keeps it", {kEnd, 'x'}, "*.*x"},
      {"moving left then overwriting", {kLeft, 'x'}, "*.x"},
      {"a click keeps it", {-27, 'x'}, "*x*"},
  };
  for (const auto& c : cases) {
    test_support::ScriptedBackend backend;
    Toolkit toolkit(backend);
    Form form(Window(Rect{16, 6, 59, 15}, ""));
    ControlKeys keys;
    TextField field(10, 2, 8, 8);  // screen columns 26 to 33 of row 8
    field.SetText("*.*");
    form.Add(keys);
    form.Add(field);
    for (int k : c.keys) {
      if (k < 0) {
        backend.PushClick(-k, 8);
      } else {
        backend.PushKey(k);
      }
    }
    backend.PushKey(kF10);
    form.Run(toolkit);
    EXPECT_EQ(field.text(), c.text) << c.name;
    EXPECT_FALSE(field.selected()) << c.name;
  }
}

TEST(TextFieldTest, APasteIsItsFirstLineTypedWithOneBeepForWhatIsRefused) {
  const std::string sub(1, Event::kPasteSubstitute);
  const struct {
    const char* name;
    std::string preset;  // SetText's, selected
    std::vector<int> keys;
    std::string paste;
    std::string text;
    int beeps;
  } cases[] = {
      {"the first line only", "", {}, "NEWS\nsecond line", "NEWS", 0},
      {"control codes left out", "", {}, "N\tE\x1B[AW", "NE[AW", 0},
      {"past the length refused, one beep", "", {}, "BULLETIN1234", "BULLETIN", 1},
      {"a character unknown refused", "", {}, "ab" + sub + "c", "abc", 1},
      {"replaces a selected text", "*.*", {}, "ONE", "ONE", 0},
      {"in insert mode pushes right", "", Keys("ad", {key::kIns, key::kLeft}), "bc", "abcd", 0},
      {"in overwrite mode replaces", "", Keys("abcd", {key::kHome}), "XY", "XYcd", 0},
  };
  for (const auto& c : cases) {
    test_support::ScriptedBackend backend;
    Toolkit toolkit(backend);
    Form form(Window(Rect{16, 6, 59, 15}, ""));
    ControlKeys keys;
    TextField field(10, 2, 8, 8);
    if (!c.preset.empty()) field.SetText(c.preset);
    form.Add(keys);
    form.Add(field);
    for (int k : c.keys) backend.PushKey(k);
    backend.Push(Event::Paste(c.paste));
    backend.PushKey(key::kF10);
    form.Run(toolkit);
    EXPECT_EQ(field.text(), c.text) << c.name;
    EXPECT_EQ(backend.beeps(), c.beeps) << c.name;
  }
}

TEST(TextFieldTest, PastesComeMarkedWhileAFormWithATextFieldRuns) {
  test_support::ScriptedBackend backend;
  Toolkit toolkit(backend);
  ControlKeys keys;
  Button ok(3, 6, " OK ", 7);
  Form buttons(Window(Rect{16, 6, 59, 15}, ""));
  buttons.Add(keys);
  buttons.Add(ok);
  backend.PushKey(key::kF10);
  buttons.Run(toolkit);
  TextField field(10, 2, 8, 8);
  Form with_field(Window(Rect{16, 6, 59, 15}, ""));
  with_field.Add(keys);
  with_field.Add(field);
  with_field.Add(ok);
  backend.PushKey(key::kTab);
  backend.Push(Event::Paste("x"));  // on the button: nothing
  backend.PushKey(key::kF10);
  with_field.Run(toolkit);
  EXPECT_EQ(backend.paste_marked_at_events(), (std::vector<bool>{false, true, true, true}));
  EXPECT_FALSE(backend.paste_marked());
  EXPECT_EQ(field.text(), "");
}

TEST(TextFieldTest, NarrowFieldScrollsToKeepTheCursorInView) {
  test_support::ScriptedBackend backend;
  Toolkit toolkit(backend);
  Form form(Window(Rect{18, 3, 63, 22}, " Choose "));
  ControlKeys keys;
  TextField field(3, 2, 30, 75);  // interior (3, 2) is screen (21, 5)
  field.SetLabel("Name:", LabelPlace::kAbove);
  form.Add(keys);
  form.Add(field);
  std::string typed;
  for (int i = 0; i < 80; ++i) typed.push_back(static_cast<char>('A' + i % 26));
  backend.PushText(typed);
  backend.PushKey(key::kF10);
  form.Run(toolkit);
  EXPECT_EQ(backend.beeps(), 5);
  ASSERT_EQ(field.text(), typed.substr(0, 75));
  const Screen& s = toolkit.screen();
  EXPECT_EQ(s.Text(21, 4, 5), "Name:");
  // Full: the last 30 characters shown, the cursor in the cell after them.
  EXPECT_EQ(s.Text(21, 5, 30), typed.substr(45, 30));
  EXPECT_EQ(backend.last_frame().cursor_col, 51);

  backend.PushKey(key::kHome);
  backend.PushKey(key::kF10);
  form.Run(toolkit);
  EXPECT_EQ(s.Text(21, 5, 30), typed.substr(0, 30));
  EXPECT_EQ(backend.last_frame().cursor_col, 21);

  // Deleting at the end brings hidden characters back at the start.
  field.SetText("0123456789012345678901234567890123456789");  // 40 characters
  backend.PushKey(key::kEnd);  // keeps the text that SetText selected
  for (int i = 0; i < 15; ++i) backend.PushKey(key::kBackspace);
  backend.PushKey(key::kF10);
  form.Run(toolkit);
  EXPECT_EQ(field.text(), "0123456789012345678901234");
  EXPECT_EQ(s.Text(21, 5, 30), "0123456789012345678901234     ");
}

}  // namespace
}  // namespace ui
