// Long seeded streams of random editing keys and clicks over random
// bulletins. After every event: no line is longer than the wrap width, the
// cursor is inside the field and within its line, the screen shows exactly
// the text, and no character has gone missing beyond the one that the key
// itself deleted or overwrote. A refused edit (a beep) changes nothing.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>

#include "editor/wrap_field.h"
#include "ui/keys.h"

namespace editor {
namespace {

namespace key = ui::key;

using Counts = std::array<int, 256>;

// Plays both the user and the judge. NextEvent hands out one random event, and the next Present
// checks what the field made of it against the snapshot taken at the Present before. Check must
// run before the snapshot is renewed, or it would compare the new state with itself. lines_ refers
// to the very lines the field edits, so they must outlive this object.
class RandomEditing : public ui::Backend {
 public:
  RandomEditing(unsigned seed, int events, Lines& lines)
      : rng_(seed), events_left_(events), lines_(lines) {}

  // The field needs a toolkit, which needs this backend, so the field can't be a constructor
  // argument. Call this before the first Present, which reads field_.
  void Attach(const WrapField& field) { field_ = &field; }

  void Present(const ui::Screen& screen) override {
    ++presents_;
    Check(screen);
    previous_lines_ = lines_;
    previous_current_ = field_->current_line();
    previous_screen_ = screen.Save();
    previous_counts_ = counts_;
    beeped_ = false;
  }

  ui::Event NextEvent() override {
    // F10 ends the run when the events are used up, and also after a failed check, since an ASSERT
    // in Check leaves Check alone and not the field's loop.
    if (events_left_-- <= 0 || ::testing::Test::HasFailure()) return ui::Event::Key(key::kF10);
    last_ = RandomEvent();
    // Kept from before the event is handled, because Ins may have switched the mode by the time
    // Check asks.
    insert_at_key_ = field_->insert_mode();
    return last_;
  }

  void Beep() override {
    beeped_ = true;
    ++beeps_;
  }

  int beeps() const { return beeps_; }

 private:
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }

  ui::Event RandomEvent() {
    static constexpr int kKeys[] = {key::kEnter,    key::kBackspace, key::kDel,  key::kIns,
                                    key::kLeft,     key::kRight,     key::kUp,   key::kDown,
                                    key::kHome,     key::kEnd,       key::kPgUp, key::kPgDn,
                                    key::kCtrlPgUp, key::kCtrlPgDn,  key::kF1};
    const int roll = Pick(0, 99);
    if (roll < 40) return ui::Event::Key(Pick(0, 3) == 0 ? ' ' : 'a' + Pick(0, 5));
    if (roll < 43) return ui::Event::Key(Pick(33, 255));
    if (roll < 88) return ui::Event::Key(kKeys[Pick(0, 14)]);
    if (roll < 97) {
      // The field covers columns 9 to 70 and rows 6 to 21, so some clicks land just outside it on
      // each side.
      return ui::Event::Mouse(ui::EventKind::kMouseDown, Pick(7, 71), Pick(5, 22));
    }
    return ui::Event::Mouse(Pick(0, 1) == 0 ? ui::EventKind::kWheelUp : ui::EventKind::kWheelDown,
                            20, 10);
  }

  Lines Text() const {
    Lines text = lines_;
    // The field holds the cursor's line separately, so lines_ can be behind for that one line;
    // laying it over a copy gives the current text.
    LineAt(text, field_->cursor_line()) = field_->current_line();
    return text;
  }

  static Counts CountText(const Lines& text) {
    Counts counts{};
    for (const auto& line : text) {
      const char* p = line.data();
      for (const char* end = p + line.size(); p != end; ++p)
        ++counts[static_cast<unsigned char>(*p)];
    }
    // Spaces are left out, so the balance in Check says nothing about spaces gained or lost.
    counts[' '] = 0;
    return counts;
  }

  static bool Shows(const ui::Screen& screen, int row, const std::string& text) {
    const ui::Cell* cell = &screen.At(9, row);
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (cell[i].ch != static_cast<unsigned char>(text[i])) return false;
    }
    return true;
  }

  void Check(const ui::Screen& screen) {
    const Lines text = Text();
    for (int n = 1; n <= kLineCount; ++n) {
      // Must come before the screen comparison, where resize(61) would cut a longer line and hide
      // the excess.
      if (LineAt(lines_, n).size() > 61 || LineAt(text, n).size() > 61) {
        FAIL() << Where() << ": line " << n << " is longer than 61";
      }
    }
    const int top = field_->top_line();
    const int line = field_->cursor_line();
    ASSERT_GE(top, 1) << Where();
    ASSERT_LE(top, 85) << Where();
    ASSERT_GE(line, top) << Where();
    ASSERT_LE(line, top + 15) << Where();
    ASSERT_GE(field_->cursor_col(), 1) << Where();
    ASSERT_LE(field_->cursor_col(), static_cast<int>(field_->current_line().size()) + 1) << Where();
    ASSERT_EQ(screen.cursor_col(), 8 + field_->cursor_col()) << Where();
    ASSERT_EQ(screen.cursor_row(), 5 + line - top + 1) << Where();

    for (int r = 0; r < 16; ++r) {
      std::string shown = LineAt(text, top + r);
      shown.resize(61, ' ');
      std::uint8_t bar = 0xB0;
      if (6 + r == 7 + std::min(13, 14 * line / 100)) bar = 0x08;
      if (r == 0) bar = 0x18;
      if (r == 15) bar = 0x19;
      if (!Shows(screen, 6 + r, shown) || screen.At(70, 6 + r).ch != bar) {
        FAIL() << Where() << ": row " << 6 + r << " shows \"" << screen.Text(9, 6 + r, 62)
               << "\", expected \"" << shown << "\" and bar " << int{bar};
      }
    }
    counts_ = CountText(text);
    // No event has happened at the first present, so there is nothing to compare with yet.
    if (presents_ == 1) return;

    if (beeped_) {
      ASSERT_EQ(lines_, previous_lines_) << Where();
      ASSERT_EQ(field_->current_line(), previous_current_) << Where();
      ASSERT_EQ(screen.Save(), previous_screen_) << Where();
    }
    // What the key may have added and taken away.
    const Counts& counts = counts_;
    int added = 0;
    int taken = 0;
    for (int ch = 0; ch < 256; ++ch) {
      const auto index = static_cast<std::size_t>(ch);
      const int d = counts[index] - previous_counts_[index];
      if (d > 0) {
        // A gain is accepted for the typed character alone, and once. Typing 'a' over 'b' gives +1
        // for 'a' and -1 for 'b'.
        ASSERT_TRUE(last_.kind == ui::EventKind::kKey && last_.key == ch && d == 1) << Where();
        added += d;
      }
      if (d < 0) taken -= d;
    }
    ASSERT_LE(added, 1) << Where();
    const bool typed = last_.kind == ui::EventKind::kKey && last_.key >= 32 && last_.key <= 255;
    const bool deleting = last_.IsKey(key::kDel) || last_.IsKey(key::kBackspace);
    // Enter, cursor keys and clicks may take nothing: they can move text but must keep its
    // characters.
    const int may_take = deleting || (typed && !insert_at_key_) ? 1 : 0;
    ASSERT_LE(taken, may_take) << Where();
  }

  std::string Where() const {
    return "after event " + std::to_string(presents_ - 1) + " (kind " +
           std::to_string(static_cast<int>(last_.kind)) + ", key " + std::to_string(last_.key) +
           ", at " + std::to_string(last_.col) + "," + std::to_string(last_.row) + ")";
  }

  std::mt19937 rng_;
  int events_left_;
  Lines& lines_;
  const WrapField* field_ = nullptr;
  int presents_ = 0;
  int beeps_ = 0;
  bool beeped_ = false;
  bool insert_at_key_ = false;
  ui::Event last_{};
  Lines previous_lines_;
  std::string previous_current_;
  ui::ScreenImage previous_screen_;
  Counts counts_{};
  Counts previous_counts_{};
};

// Makes starting text within the width of 61. A dense bulletin has text on all 100 lines, so one
// split can push text off the end. In the others about a third of the lines are empty, which
// leaves room to grow.
Lines RandomLines(std::mt19937& rng, bool dense) {
  static const char* kWords[] = {
      "a", "to", "the", "word", "bulletin", "x", "yy", "  ", "supercalifragilisticexpialidocious"};
  Lines lines;
  std::uniform_int_distribution<int> percent(0, 99);
  std::uniform_int_distribution<int> word(0, 8);
  for (auto& line : lines) {
    if (!dense && percent(rng) < 30) continue;
    const int count = dense ? 20 : percent(rng) % 12;
    for (int w = 0; w < count; ++w) {
      std::string piece = kWords[word(rng)];
      if (percent(rng) < 75) piece += ' ';
      if (line.size() + piece.size() > 61) break;
      line += piece;
    }
    if (dense && line.empty()) line = "z";
  }
  return lines;
}

TEST(WrapFieldProperty, RandomEditingKeepsTextCursorAndScreenConsistent) {
  int beeps = 0;
  for (unsigned seed = 1; seed <= 12; ++seed) {
    std::mt19937 rng(seed);
    Lines lines = RandomLines(rng, seed % 3 == 0);
    RandomEditing backend(seed, 1000, lines);
    ui::Toolkit toolkit(backend);
    toolkit.field_colors = ui::FieldColors{0x03, 0x70, 0x05, 0x05};
    WrapField field(toolkit, 9, 6, 62, 16);
    backend.Attach(field);
    field.Bind(lines);
    // The random lines need not obey the wrap rules, so they are brought into shape before the
    // first event.
    field.RewrapAll();
    field.Run();
    // A failed ASSERT in Check doesn't end this function, so the failure is picked up here to stop
    // the loop and name the seed that repeats it.
    if (::testing::Test::HasFatalFailure()) FAIL() << "seed " << seed;
    for (const auto& line : lines) ASSERT_LE(line.size(), 61u) << "seed " << seed;
    beeps += backend.beeps();
  }
  // The dense bulletins make edits that would push text off line 100.
  EXPECT_GT(beeps, 0);
}

}  // namespace
}  // namespace editor
