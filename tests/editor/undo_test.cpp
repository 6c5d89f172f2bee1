// Undo and redo in the editor: steps as the history groups them, against a
// model of the texts the editor went through; the history's bound; the keys.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "editor/edit_bulletin.h"
#include "editor/undo_history.h"
#include "editor/wrap_field.h"
#include "support/scripted_backend.h"
#include "ui/keys.h"

namespace editor {
namespace {

namespace key = ui::key;
const int kAltU = key::AltLetter('U');
const int kAltE = key::AltLetter('E');
const os::Clock kJanuary5 = [] { return os::CalendarDate{1994, 1, 5}; };

// Random editing, then undo until there is nothing more to undo, then redo
// until there is nothing more to redo. Every text the editor shows at a
// wait is kept; each undo must give one of the texts it went through, each
// earlier than the one before, and each redo one later than the one before.
class UndoDriver : public ui::Backend {
 public:
  UndoDriver(unsigned seed, int events, Lines& lines, std::int64_t& now)
      : rng_(seed), events_left_(events), lines_(lines), now_(now) {}

  void Attach(const WrapField& field) { field_ = &field; }
  void Present(const ui::Screen&) override {}
  void Beep() override { beeped_ = true; }

  ui::Event NextEvent() override {
    const Lines text = Text();
    if (::testing::Test::HasFailure()) return ui::Event::Key(key::kF10);
    switch (phase_) {
      case Phase::kEditing:
        texts_.push_back(text);
        beeped_ = false;  // a refused edit
        if (events_left_-- > 0) return RandomEvent();
        phase_ = Phase::kUndoing;
        at_ = static_cast<int>(texts_.size()) - 1;
        return ui::Event::Key(Pick(0, 2) == 0 ? key::kCtrlUnderscore : kAltU);
      case Phase::kUndoing:
        if (beeped_) {
          beeped_ = false;
          EXPECT_EQ(text, texts_.front()) << "undone to the start";
          phase_ = Phase::kRedoing;
          return ui::Event::Key(kAltE);
        }
        at_ = Find(text, at_ - 1, -1);
        return ui::Event::Key(Pick(0, 2) == 0 ? key::kAltBackspace : kAltU);
      case Phase::kRedoing:
        if (beeped_) {
          EXPECT_EQ(text, texts_.back()) << "redone to the end";
          return ui::Event::Key(key::kF10);
        }
        if (at_ == 0 && text == texts_.front()) {
          // The first redo has not come yet when the start is shown.
        } else {
          at_ = Find(text, at_ + 1, +1);
        }
        return ui::Event::Key(kAltE);
    }
    return ui::Event::Key(key::kF10);
  }

  int undone_to() const { return at_; }

 private:
  enum class Phase { kEditing, kUndoing, kRedoing };

  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }

  Lines Text() const {
    Lines text = lines_;
    LineAt(text, field_->cursor_line()) = field_->current_line();
    return text;
  }

  // The index of `text` among the texts seen, searching from `from` in
  // `step`'s direction; a failure when it is none of them.
  int Find(const Lines& text, int from, int step) {
    for (int i = from; i >= 0 && i < static_cast<int>(texts_.size()); i += step) {
      if (texts_[static_cast<std::size_t>(i)] == text) return i;
    }
    ADD_FAILURE() << "a text the editor never showed, after " << from;
    return from;
  }

  ui::Event RandomEvent() {
    // Mostly quick typing, now and then a pause.
    now_ += Pick(0, 9) == 0 ? 1500 : 120;
    static constexpr int kKeys[] = {key::kEnter, key::kBackspace, key::kDel,  key::kIns,
                                    key::kLeft,  key::kRight,     key::kUp,   key::kDown,
                                    key::kHome,  key::kEnd,       key::kPgDn, key::kCtrlPgUp};
    const int roll = Pick(0, 99);
    if (roll < 55) return ui::Event::Key(Pick(0, 4) == 0 ? ' ' : 'a' + Pick(0, 5));
    if (roll < 88) return ui::Event::Key(kKeys[Pick(0, 11)]);
    if (roll < 94) return ui::Event::Mouse(ui::EventKind::kMouseDown, Pick(9, 69), Pick(6, 21));
    std::string paste;
    for (int i = Pick(1, 200); i > 0; --i) {
      const int what = Pick(0, 9);
      paste += what == 0 ? '\n' : what < 3 ? ' ' : static_cast<char>('p' + Pick(0, 3));
    }
    return ui::Event::Paste(paste);
  }

  std::mt19937 rng_;
  int events_left_;
  Lines& lines_;
  std::int64_t& now_;
  const WrapField* field_ = nullptr;
  Phase phase_ = Phase::kEditing;
  std::vector<Lines> texts_;
  int at_ = 0;
  bool beeped_ = false;
};

Lines RandomBulletin(std::mt19937& rng) {
  Lines lines;
  const auto pick = [&rng](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(rng);
  };
  for (int n = 1; n <= pick(0, 60); ++n) {
    std::string line;
    if (pick(0, 5) != 0) {
      for (int i = pick(1, 61); i > 0; --i)
        line += pick(0, 4) == 0 ? ' ' : static_cast<char>('A' + pick(0, 3));
    }
    LineAt(lines, n) = line;
  }
  return lines;
}

TEST(UndoModel, UndoToTheStartGivesTheOpeningTextAndRedoToTheEndTheLast) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    Lines lines = RandomBulletin(rng);
    std::int64_t now = 0;
    UndoHistory history([&now] { return now; });
    UndoDriver driver(seed, 400, lines, now);
    ui::Toolkit toolkit(driver);
    WrapField field(toolkit, 9, 6, 62, 16);
    driver.Attach(field);
    field.Bind(lines);
    field.RewrapAll();
    field.SetHistory(&history);
    field.Run();
    if (::testing::Test::HasFailure()) break;
  }
}

// Typed text into an empty editor, then the keys; the text after each undo.
class UndoEditorTest : public ::testing::Test {
 protected:
  UndoEditorTest() : history_([this] { return now_; }) {}
  // Runs the editor over the events, then F10.
  void Run() {
    backend_.PushKey(key::kF10);
    EditBulletin(toolkit_, bulletin_, "Board", kJanuary5, {}, &history_);
  }
  const std::string& Line(int n) const { return bulletin_.Line(n); }

  test_support::ScriptedBackend backend_;
  ui::Toolkit toolkit_{backend_};
  document::Bulletin bulletin_;
  std::int64_t now_ = 0;
  UndoHistory history_;
};

ui::Event K(int code) { return ui::Event::Key(code); }

TEST_F(UndoEditorTest, TypingIsOneStepUntilTheCursorMovesOrASpaceFollowsAWord) {
  const struct {
    const char* what;
    std::vector<ui::Event> events;  // the last ones undo or redo
    std::string after;
  } cases[] = {
      {"a word", {K('h'), K('e'), K('l'), K('l'), K('o'), K(kAltU)}, ""},
      {"a space after a word begins the next step",
       {K('h'), K('i'), K(' '), K('t'), K(kAltU)},
       "hi"},
      {"spaces after a space go with it", {K('h'), K('i'), K(' '), K(' '), K('t'), K(kAltU)}, "hi"},
      {"a cursor move ends the step", {K('a'), K('b'), K(key::kLeft), K('c'), K(kAltU)}, "ab"},
      {"Enter is a step of its own",
       {K('a'), K('b'), K(key::kLeft), K(key::kEnter), K('c'), K(kAltU), K(kAltU)},
       "ab"},
      {"Backspace is a step", {K('a'), K('b'), K('c'), K(key::kBackspace), K(kAltU)}, "abc"},
      {"Ctrl+_ undoes", {K('a'), K('b'), K(key::kCtrlUnderscore)}, ""},
      {"Alt+Backspace undoes", {K('a'), K('b'), K(key::kAltBackspace)}, ""},
      {"Alt+E redoes", {K('a'), K(' '), K('b'), K(kAltU), K(kAltU), K(kAltE)}, "a"},
      {"a paste is one step", {K('x'), ui::Event::Paste("one two\nthree"), K(kAltU)}, "x"},
      {"an edit after an undo leaves nothing to redo",
       {K('a'), K(' '), K('b'), K(kAltU), K('c'), K(kAltU), K(kAltE), K(kAltE)},
       "ac"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    document::ClearBulletin(bulletin_);
    history_.Clear();
    for (const ui::Event& e : c.events) backend_.Push(e);
    const int beeps = backend_.beeps();
    Run();
    EXPECT_EQ(Line(1), c.after);
    EXPECT_EQ(Line(2), "");
    // The last case's second Alt+E has nothing to redo.
    EXPECT_EQ(backend_.beeps(), beeps + (c.events.size() == 8 ? 1 : 0));
  }
}

TEST(UndoHistoryTest, APauseInTheTypingEndsTheStep) {
  std::int64_t now = 0;
  UndoHistory history([&now] { return now; });
  const auto type = [&](const std::string& before, char c) {
    const int at = static_cast<int>(before.size());
    history.RecordLine(1, before, before + c, {{1, at}}, {{1, at + 1}}, c);
  };
  type("", 'a');
  now += UndoHistory::kTypingPauseMs - 1;
  type("a", 'b');
  now += UndoHistory::kTypingPauseMs;
  type("ab", 'c');
  Lines lines;
  LineAt(lines, 1) = "abc";
  UndoHistory::Place place;
  ASSERT_TRUE(history.Undo(lines, place));
  EXPECT_EQ(LineAt(lines, 1), "ab");
  EXPECT_EQ(place.mark, (TextMark{1, 2}));
  ASSERT_TRUE(history.Undo(lines, place));
  EXPECT_EQ(LineAt(lines, 1), "");
  EXPECT_FALSE(history.Undo(lines, place));
}

TEST_F(UndoEditorTest, UndoRestoresTheCursorAndBeepsWithNothingToTakeBack) {
  bulletin_.Line(1) = "one two three";
  // Two Backspaces are two steps; the third undo and the third redo have
  // nothing to take back.
  for (int k : {key::kEnd, key::kBackspace, key::kBackspace, key::kHome, kAltU, kAltU, kAltU, kAltE,
                kAltE, kAltE}) {
    backend_.PushKey(k);
  }
  backend_.RecordFrames(true);
  Run();
  const auto& frames = backend_.frames();
  // Frames: before each event. After the first undo the cursor is where
  // the Backspace left it: after "one two thre".
  ASSERT_EQ(frames.size(), 11u);
  EXPECT_EQ(frames[5].cursor_col, 9 + 12);
  EXPECT_EQ(frames[6].cursor_col, 9 + 13);
  EXPECT_EQ(Line(1), "one two thr");
  EXPECT_EQ(backend_.beeps(), 2);
}

TEST(UndoHistoryTest, TheOldestStepsGoPastTheLimit) {
  std::int64_t now = 0;
  constexpr std::size_t kLimit = 8 * 1024;
  UndoHistory history([&now] { return now; }, kLimit);
  Lines lines;
  std::string line;
  std::vector<std::string> seen;
  for (int i = 0; i < 2000; ++i) {
    const std::string before = line;
    line += static_cast<char>('a' + i % 26);
    if (line.size() > 60) line.clear();
    now += UndoHistory::kTypingPauseMs;  // each its own step
    history.RecordLine(1, before, line, {{1, static_cast<int>(before.size())}},
                       {{1, static_cast<int>(line.size())}}, line.empty() ? 0 : line.back());
    seen.push_back(line);
    ASSERT_LE(history.bytes(), kLimit);
  }
  LineAt(lines, 1) = line;
  UndoHistory::Place place;
  int undone = 0;
  while (history.Undo(lines, place)) ++undone;
  EXPECT_GT(undone, 20);
  EXPECT_LT(undone, 2000);
  // The oldest step kept takes the text back to what it was before it.
  EXPECT_EQ(LineAt(lines, 1), seen[seen.size() - 1 - static_cast<std::size_t>(undone)]);
  // None kept at all with a limit of 0.
  UndoHistory none([&now] { return now; }, 0);
  none.RecordLine(1, "", "a", {}, {}, 'a');
  EXPECT_FALSE(none.CanUndo());
}

}  // namespace
}  // namespace editor
