// The editor's field on a random bulletin, driven by a byte stream turned
// into editing keys, clicks and wheel turns. Before every wait for an event
// it checks what must always hold: no line longer than 61 characters, the
// cursor inside the field (on the screen too), and no text lost: an event
// takes away at most the one character it deletes or types over.
#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

#include "document/bulletin.h"
#include "editor/wrap_field.h"
#include "editor/wrap_rules.h"
#include "fuzz_support.h"
#include "ui/backend.h"
#include "ui/keys.h"
#include "ui/toolkit.h"

namespace {

namespace key = ui::key;

constexpr int kFieldCol = 9;
constexpr int kFieldRow = 6;
constexpr int kFieldWidth = 62;
constexpr int kFieldHeight = 16;

// The bulletin's lines, made from a seed: paragraphs of words of 1 to 12
// letters with single and double blanks, empty lines between, now and then
// a full line 100.
editor::Lines RandomLines(std::uint32_t seed) {
  std::mt19937 random(seed);
  const auto below = [&random](int n) {
    return static_cast<int>(random() % static_cast<unsigned>(n));
  };
  editor::Lines lines;
  const int used = below(101);
  for (int i = 0; i < used; ++i) {
    if (below(6) == 0) continue;  // an empty line between paragraphs
    const int length = 1 + below(61);
    std::string& line = lines[static_cast<std::size_t>(i)];
    while (static_cast<int>(line.size()) < length) {
      const int word = 1 + below(12);
      for (int j = 0; j < word; ++j) line += static_cast<char>('a' + below(26));
      line += below(5) == 0 ? "  " : " ";
    }
    line.resize(static_cast<std::size_t>(length));
  }
  if (below(4) == 0) lines.back() = std::string(61, 'z');
  return lines;
}

// The characters other than blanks in all lines, the cursor's copy of its
// line standing in for the slot it has not written back yet.
std::size_t TextCount(const editor::Lines& lines, const editor::WrapField& field) {
  std::size_t count = 0;
  for (int number = 1; number <= document::kBulletinLines; ++number) {
    const std::string& line =
        number == field.cursor_line() ? field.current_line() : editor::LineAt(lines, number);
    count += static_cast<std::size_t>(
        std::count_if(line.begin(), line.end(), [](char c) { return c != ' '; }));
  }
  return count;
}

// Events from the fuzzer's bytes; checks the field at every wait.
class FuzzBackend : public ui::Backend {
 public:
  FuzzBackend(fuzz::Input& input, const editor::Lines& lines) : input_(input), lines_(lines) {}

  void Watch(const editor::WrapField* field) { field_ = field; }
  bool done() const { return done_; }

  void Present(const ui::Screen& screen) override { screen_ = &screen; }
  void Beep() override {}

  ui::Event NextEvent() override {
    Check();
    if (input_.empty()) {
      done_ = true;
      return ui::Event::Key(key::kF10);
    }
    const ui::Event event = Decode();
    // Typing over or deleting takes one character; nothing else takes any.
    const bool may_take = event.kind == ui::EventKind::kKey &&
                          (event.key == key::kBackspace || event.key == key::kDel ||
                           (event.key >= 32 && event.key <= 255));
    const std::size_t now = TextCount(lines_, *field_);
    allowed_ = may_take && now > 0 ? now - 1 : now;
    return event;
  }

 private:
  ui::Event Decode() {
    static constexpr int kKeys[] = {key::kEnter,    key::kBackspace, key::kDel,  key::kIns,
                                    key::kLeft,     key::kRight,     key::kUp,   key::kDown,
                                    key::kHome,     key::kEnd,       key::kPgUp, key::kPgDn,
                                    key::kCtrlPgUp, key::kCtrlPgDn,  key::kTab,  key::kF1};
    const int op = input_.Below(32);
    if (op < 6) return ui::Event::Key(' ');
    if (op < 14) return ui::Event::Key('a' + input_.Below(26));
    if (op < 16) return ui::Event::Key(32 + input_.Below(224));
    if (op < 28) return ui::Event::Key(kKeys[input_.Below(16)]);
    if (op < 31) {
      static constexpr ui::EventKind kKinds[] = {
          ui::EventKind::kMouseDown, ui::EventKind::kMouseDown, ui::EventKind::kMouseUp,
          ui::EventKind::kMouseDrag, ui::EventKind::kWheelUp,   ui::EventKind::kWheelDown};
      const ui::EventKind kind = kKinds[input_.Below(6)];
      // Mostly on the field and its scroll bar, now and then beside it.
      const int col = kFieldCol - 1 + input_.Below(kFieldWidth + 2);
      const int row = kFieldRow - 1 + input_.Below(kFieldHeight + 2);
      return ui::Event::Mouse(kind, col, row, input_.Below(4) == 0);
    }
    // Any other key code, the leave keys among them.
    return ui::Event::Key(input_.Below(2) == 0 ? input_.Byte() : key::kExtended + input_.Byte());
  }

  void Check() const {
    FUZZ_CHECK(field_ != nullptr);
    const editor::WrapField& f = *field_;
    for (const std::string& line : lines_) FUZZ_CHECK(line.size() <= document::kLineWidth);
    FUZZ_CHECK(f.current_line().size() <= document::kLineWidth);
    FUZZ_CHECK(f.top_line() >= 1 && f.top_line() <= document::kBulletinLines - kFieldHeight + 1);
    FUZZ_CHECK(f.cursor_line() >= f.top_line() && f.cursor_line() < f.top_line() + kFieldHeight);
    FUZZ_CHECK(f.cursor_col() >= 1 && f.cursor_col() <= document::kLineWidth + 1);
    FUZZ_CHECK(f.cursor_col() <= static_cast<int>(f.current_line().size()) + 1);
    FUZZ_CHECK(screen_ != nullptr);
    FUZZ_CHECK(screen_->cursor_col() == kFieldCol + f.cursor_col() - 1 ||
               f.cursor_col() == document::kLineWidth + 1);
    FUZZ_CHECK(screen_->cursor_row() == kFieldRow + f.cursor_line() - f.top_line());
    if (allowed_) FUZZ_CHECK(TextCount(lines_, f) >= *allowed_);
  }

  fuzz::Input& input_;
  const editor::Lines& lines_;
  const editor::WrapField* field_ = nullptr;
  const ui::Screen* screen_ = nullptr;
  std::optional<std::size_t> allowed_;
  bool done_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input input(data, size);
  std::uint32_t seed = 0;
  for (int i = 0; i < 4; ++i) seed = seed << 8 | input.Byte();
  editor::Lines lines = RandomLines(seed);

  FuzzBackend backend(input, lines);
  ui::Toolkit toolkit(backend);
  // As the editing screen does at every opening: bind, re-wrap, run; a leave
  // key ends a run and the next one opens the field afresh.
  while (!backend.done()) {
    editor::WrapField field(toolkit, kFieldCol, kFieldRow, kFieldWidth, kFieldHeight);
    backend.Watch(&field);
    field.Bind(lines);
    const std::size_t text = TextCount(lines, field);
    field.RewrapAll();
    FUZZ_CHECK(TextCount(lines, field) == text);  // re-wrapping only moves text
    field.Run();
  }
  return 0;
}
