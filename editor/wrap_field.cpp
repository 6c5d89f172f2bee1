#include "editor/wrap_field.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "editor/paste_text.h"
#include "ui/backend.h"
#include "ui/keys.h"

namespace editor {
namespace {

constexpr std::uint8_t kBarUp = 0x18;
constexpr std::uint8_t kBarDown = 0x19;
constexpr std::uint8_t kBarTrack = 0xB0;
constexpr std::uint8_t kBarElevator = 0x08;

int Length(const std::string& text) { return static_cast<int>(text.size()); }

// The key handlers, working on a trial copy of the lines and the cursor.
// Each returns true when the edit lost text and must not be kept. The lines
// are copied only when the edit first changes one of them: most keys change
// the cursor's copy of its line alone.
class Editing {
 public:
  Editing(const Lines& lines, Lines& trial, WrapField::Cursor& cursor, int height)
      : original_(lines), trial_(trial), c_(cursor), height_(height) {}

  // True once the trial copy of the lines holds the edit.
  bool copied() const { return copied_; }

  bool Key(int key) {
    const int line = Line();
    switch (key) {
      case ui::key::kEnter:
        return Enter();
      case ui::key::kBackspace:
        if (line == 1 && c_.col == 1) return false;
        Left();
        return Del();
      case ui::key::kDel:
        return Del();
      case ui::key::kIns:
        c_.insert = !c_.insert;
        return false;
      case ui::key::kLeft:
        Left();
        return false;
      case ui::key::kRight:
        if (c_.col <= Length(c_.current)) {
          ++c_.col;
        } else if (line < kLineCount) {
          GoTo(line + 1, 1);
        }
        return false;
      case ui::key::kUp:
        if (line > 1) GoTo(line - 1, c_.col);
        return false;
      case ui::key::kDown:
        if (line < kLineCount) GoTo(line + 1, c_.col);
        return false;
      case ui::key::kHome:
        c_.col = 1;
        return false;
      case ui::key::kEnd:
        c_.col = Length(c_.current) + 1;
        return false;
      case ui::key::kPgUp:
        MoveWindow(c_.top - height_);
        return false;
      case ui::key::kPgDn:
        MoveWindow(c_.top + height_);
        return false;
      case ui::key::kCtrlPgUp:
        GoTo(1, 1);
        return false;
      case ui::key::kCtrlPgDn:
        GoTo(kLineCount, c_.col);
        return false;
      default:
        if (key >= 32 && key <= 255) return Type(static_cast<char>(key));
        return false;
    }
  }

  // `text` (EditorPasteText's) put in at the cursor, which goes to its end.
  bool Paste(std::string_view text) {
    Store();
    TextMark mark{Line(), c_.col - 1};
    const bool lost = PasteInto(Change(), mark, text, c_.insert);
    Show(mark.line);
    c_.current = LineAt(View(), mark.line);
    c_.col = std::min(mark.offset, Length(c_.current)) + 1;
    return lost;
  }

  // A click on the text area at window row `row` (1-based), column `col` of
  // the line.
  void ClickText(int row, int col) { GoTo(c_.top + row - 1, col); }

  // A click on the scroll bar's track between its two end cells: `index` 1 is
  // the first cell below the up arrow, `span` the number of track steps. The
  // window moves in proportion; the cursor keeps its row.
  void ClickTrack(int index, int span) {
    const int max_top = kLineCount - height_ + 1;
    MoveWindow(1 + (index * (max_top - 1) + span / 2) / span);
  }

 private:
  int Line() const { return c_.top + c_.row - 1; }
  // The lines as the edit has them so far, to read.
  const Lines& View() const { return copied_ ? trial_ : original_; }
  // The lines to change: the trial copy, made now if need be.
  Lines& Change() {
    if (!copied_) {
      trial_ = original_;
      copied_ = true;
    }
    return trial_;
  }
  void Store() { LineAt(Change(), Line()) = c_.current; }

  // Scrolls as little as needed to show `line`, and puts the cursor's row on it.
  void Show(int line) {
    if (line < c_.top) c_.top = line;
    if (line > c_.top + height_ - 1) c_.top = line - height_ + 1;
    c_.row = line - c_.top + 1;
  }

  // The cursor to `line`, column `col` limited to one past the line's end.
  void GoTo(int line, int col) {
    Store();
    Show(line);
    c_.current = LineAt(View(), line);
    c_.col = std::clamp(col, 1, Length(c_.current) + 1);
  }

  void MoveWindow(int top) {
    Store();
    c_.top = std::clamp(top, 1, kLineCount - height_ + 1);
    c_.current = LineAt(View(), Line());
    c_.col = std::min(c_.col, Length(c_.current) + 1);
  }

  void Left() {
    if (c_.col > 1) {
      --c_.col;
    } else if (Line() > 1) {
      GoTo(Line() - 1, kWrapWidth + 1);
    }
  }

  // Re-wraps from line `first` on; the cursor stays with the text it stood in.
  bool RewrapFromLine(int first) {
    Store();
    TextMark mark{Line(), c_.col - 1};
    const bool lost = RewrapFrom(Change(), first, &mark);
    Show(mark.line);
    c_.current = LineAt(View(), mark.line);
    c_.col = std::min(mark.offset, Length(c_.current)) + 1;
    return lost;
  }

  bool Type(char ch) {
    const int line = Line();
    if (line == kLineCount && c_.col > kWrapWidth) return false;
    const auto pos = static_cast<std::size_t>(c_.col - 1);
    if (c_.insert) {
      c_.current.insert(pos, 1, ch);
    } else if (pos < c_.current.size()) {
      c_.current[pos] = ch;
    } else {
      c_.current.push_back(ch);
    }
    ++c_.col;
    const bool too_long = Length(c_.current) > kWrapWidth;
    // A first space lets the word before it move up to the line above.
    const bool first_space = ch == ' ' && c_.current.find(' ') == pos && c_.row != 1;
    if (!too_long && !first_space) return false;
    return RewrapFromLine(c_.insert && too_long ? line : std::max(1, line - 1));
  }

  bool Enter() {
    const int line = Line();
    if (line >= kLineCount - 1) return false;
    std::string rest = c_.current.substr(static_cast<std::size_t>(c_.col - 1));
    c_.current.resize(static_cast<std::size_t>(c_.col - 1));
    Store();
    const bool lost = InsertLine(Change(), line + 1);
    LineAt(Change(), line + 1) = rest;
    Show(line + 1);
    c_.current = std::move(rest);
    c_.col = 1;
    return RewrapFromLine(line + 1) || lost;
  }

  bool Del() {
    const int line = Line();
    if (!c_.current.empty()) {
      if (c_.col <= Length(c_.current)) c_.current.erase(static_cast<std::size_t>(c_.col - 1), 1);
      return RewrapFromLine(std::max(1, line - 1));
    }
    DeleteLine(Change(), line);
    c_.current = LineAt(View(), line);
    c_.col = 1;
    if (c_.row == 1) return false;
    GoTo(line - 1, kWrapWidth + 1);
    return RewrapFromLine(line - 1);
  }

  const Lines& original_;
  Lines& trial_;
  bool copied_ = false;
  WrapField::Cursor& c_;
  int height_;
};

UndoHistory::Place PlaceOf(const WrapField::Cursor& cursor) {
  return {TextMark{cursor.top + cursor.row - 1, cursor.col - 1}};
}

// Runs `edit` on copies of the lines and the cursor (made in `trial`, whose
// strings keep their memory from one edit to the next; the lines only when
// the edit changes them) and keeps the copies unless the edit lost text.
// Returns true when it did. A kept edit is told to `history` (when given),
// `typed` being the character typed when the edit was that.
template <typename Trial, typename Edit>
bool TryEdit(Lines& lines, WrapField::Cursor& cursor, Trial& trial, int height, Edit edit,
             UndoHistory* history = nullptr, char typed = 0) {
  trial.cursor = cursor;
  Editing editing(lines, trial.lines, trial.cursor, height);
  if (edit(editing)) return true;
  const bool copied = editing.copied();
  if (copied) lines.swap(trial.lines);
  std::swap(cursor, trial.cursor);
  if (history != nullptr) {
    // trial now holds what was: the cursor, and the lines when they changed.
    const WrapField::Cursor& was = trial.cursor;
    if (!copied) {
      // Only the cursor's copy of its line can have changed, on the line it
      // stayed on: a move to another line stores the line, which copies.
      history->RecordLine(was.top + was.row - 1, was.current, cursor.current, PlaceOf(was),
                          PlaceOf(cursor), typed);
    } else {
      LineAt(lines, cursor.top + cursor.row - 1) = cursor.current;
      history->Record(trial.lines, lines, PlaceOf(was), PlaceOf(cursor), typed);
    }
  }
  return false;
}

}  // namespace

WrapField::WrapField(ui::Toolkit& toolkit, int col, int row, int width, int height)
    : toolkit_(toolkit), col_(col), row_(row), width_(width), height_(height) {}

void WrapField::Bind(Lines& lines) {
  lines_ = &lines;
  cursor_.top = 1;
  cursor_.row = 1;
  cursor_.col = 1;
  cursor_.current = LineAt(lines, 1);
  shown_.reset();
}

void WrapField::RewrapAll() {
  LineAt(*lines_, cursor_line()) = cursor_.current;
  editor::RewrapAll(*lines_);
  cursor_.current = LineAt(*lines_, cursor_line());
  cursor_.col = std::min(cursor_.col, static_cast<int>(cursor_.current.size()) + 1);
}

void WrapField::Run(const std::function<void()>& on_first_key) {
  const ui::FieldColors colors = toolkit_.field_colors;
  const ui::PasteScope paste(toolkit_);
  // Typing does not go on from one visit to the next.
  if (history_ != nullptr) history_->EndTyping();
  Draw(colors.active);
  bool first_key = static_cast<bool>(on_first_key);
  for (;;) {
    // What was typed on this line is in the bulletin at every wait, for the
    // rescue file of a session that ends there (a hang-up, a signal, a
    // crash).
    LineAt(*lines_, cursor_line()) = cursor_.current;
    const ui::Event event = toolkit_.WaitEvent();
    const bool typed = event.kind == ui::EventKind::kKey || event.kind == ui::EventKind::kPaste;
    if (first_key && typed) {
      first_key = false;
      on_first_key();
    }
    if (notice_shown_ && typed) {
      notice_shown_ = false;
      if (notice_) notice_({});
    }
    if (event.IsKey(ui::key::kEsc) || event.IsKey(ui::key::kF10)) break;
    Handle(event);
    Draw(colors.active);
  }
  LineAt(*lines_, cursor_line()) = cursor_.current;
  Draw(colors.inactive);
}

void WrapField::Handle(const ui::Event& event) {
  switch (event.kind) {
    case ui::EventKind::kKey:
      HandleKey(event.key);
      break;
    case ui::EventKind::kMouseDown:
      // The second click of a double click whose first click ended what ran
      // before the editor (a menu item clicked twice) is not the operator's
      // click on the text.
      if (event.double_click && !seen_press_) break;
      seen_press_ = true;
      HandleClick(event.col, event.row);
      break;
    case ui::EventKind::kWheelUp:
      HandleKey(ui::key::kUp);
      break;
    case ui::EventKind::kWheelDown:
      HandleKey(ui::key::kDown);
      break;
    case ui::EventKind::kPaste:
      HandlePaste(event.text, event.left_out);
      break;
    case ui::EventKind::kMouseUp:
    case ui::EventKind::kMouseDrag:
      break;
  }
}

void WrapField::HandlePaste(std::string_view paste, int left_out) {
  const PastedText pasted = EditorPasteText(paste);
  const std::string& text = pasted.text;
  // The paste is one step, however many tries it takes to fit.
  std::optional<Lines> before;
  const Cursor cursor_at_start = cursor_;
  if (history_ != nullptr) {
    Sync();
    before = *lines_;
  }
  const auto paste_prefix = [&](std::size_t length) {
    return !TryEdit(*lines_, cursor_, trial_, height_,
                    [&](Editing& e) { return e.Paste(std::string_view(text).substr(0, length)); });
  };
  std::size_t taken = text.size();
  if (!paste_prefix(taken)) {
    // The most of it that fits, found by trying from the text as it stood:
    // nothing already in the bulletin is lost.
    const Lines lines_before = *lines_;
    const Cursor cursor_before = cursor_;
    const auto from_before = [&](std::size_t length) {
      *lines_ = lines_before;
      cursor_ = cursor_before;
      return paste_prefix(length);
    };
    std::size_t fits = 0;
    std::size_t fails = text.size();
    while (fails - fits > 1) {
      const std::size_t middle = fits + (fails - fits) / 2;
      (from_before(middle) ? fits : fails) = middle;
    }
    // A word cut short stays out whole, where a word went in before it.
    const auto is_break = [&](std::size_t at) { return text[at] == ' ' || text[at] == '\n'; };
    taken = fits;
    if (fits > 0 && !is_break(fits) && !is_break(fits - 1)) {
      const std::size_t word_start = text.find_last_of(" \n", fits - 1);
      if (word_start != std::string::npos) taken = word_start + 1;
    }
    if (!from_before(taken)) {
      taken = fits;  // the shorter one did not fit where the longer one did
      if (!from_before(taken)) taken = 0;
    }
  }
  if (before) {
    Sync();
    history_->Record(*before, *lines_, PlaceOf(cursor_at_start), PlaceOf(cursor_));
  }
  if (notice_) {
    const int cut =
        left_out + static_cast<int>(std::count_if(text.begin() + static_cast<std::ptrdiff_t>(taken),
                                                  text.end(), [](char c) { return c != '\n'; }));
    const auto characters = [](int n) {
      return std::to_string(n) + (n == 1 ? " character" : " characters");
    };
    const int unknown = pasted.substituted;
    std::string message;
    if (cut > 0 && unknown > 0) {
      message = "Paste: " + std::to_string(cut) + " left out (no room in 100 lines), " +
                std::to_string(unknown) + " became ? (not in code page 437)";
    } else if (cut > 0) {
      message = characters(cut) + " of the paste left out: no room in 100 lines";
    } else if (unknown > 0) {
      message = characters(unknown) + " of the paste not in code page 437 became ?";
    }
    if (!message.empty()) {
      notice_(message);
      notice_shown_ = true;
    }
  }
}

void WrapField::HandleKey(int key) {
  if (key == ui::key::AltLetter('U') || key == ui::key::kCtrlUnderscore ||
      key == ui::key::kAltBackspace) {
    TakeBack(/*redo=*/false);
    return;
  }
  if (key == ui::key::AltLetter('E')) {
    TakeBack(/*redo=*/true);
    return;
  }
  const char typed = key >= 32 && key <= 255 ? static_cast<char>(key) : 0;
  if (TryEdit(
          *lines_, cursor_, trial_, height_, [key](Editing& e) { return e.Key(key); }, history_,
          typed)) {
    toolkit_.Beep();
  }
}

void WrapField::TakeBack(bool redo) {
  if (history_ == nullptr) return;
  Sync();
  UndoHistory::Place place;
  if (!(redo ? history_->Redo(*lines_, place) : history_->Undo(*lines_, place))) {
    toolkit_.Beep();  // nothing to take back
    return;
  }
  const int line = std::clamp(place.mark.line, 1, kLineCount);
  if (line < cursor_.top) cursor_.top = line;
  if (line > cursor_.top + height_ - 1) cursor_.top = line - height_ + 1;
  cursor_.row = line - cursor_.top + 1;
  cursor_.current = LineAt(*lines_, line);
  cursor_.col = std::clamp(place.mark.offset, 0, static_cast<int>(cursor_.current.size())) + 1;
}

void WrapField::HandleClick(int col, int row) {
  const int bar_col = col_ + width_ - 1;
  const int bottom = row_ + height_ - 1;
  if (row < row_ || row > bottom || col < col_ || col > bar_col) return;
  if (history_ != nullptr) history_->EndTyping();
  if (col < bar_col) {
    TryEdit(*lines_, cursor_, trial_, height_, [&](Editing& e) {
      e.ClickText(row - row_ + 1, col - col_ + 1);
      return false;
    });
    return;
  }
  if (row == row_) {
    HandleKey(ui::key::kUp);
  } else if (row == bottom) {
    HandleKey(ui::key::kDown);
  } else if (row == row_ + 1) {
    HandleKey(ui::key::kCtrlPgUp);
  } else if (row == bottom - 1) {
    HandleKey(ui::key::kCtrlPgDn);
  } else {
    TryEdit(*lines_, cursor_, trial_, height_, [&](Editing& e) {
      e.ClickTrack(row - row_ - 1, height_ - 3);
      return false;
    });
  }
}

int WrapField::ElevatorRow() const {
  return row_ + 1 + std::min(height_ - 3, (height_ - 2) * cursor_line() / kLineCount);
}

void WrapField::Draw(std::uint8_t attr) {
  ui::Screen& screen = toolkit_.screen();
  const int text_width = width_ - 1;
  const bool redraw_all = !shown_ || shown_->attr != attr;
  if (redraw_all) {
    shown_ = Shown{attr, std::vector<std::string>(static_cast<std::size_t>(height_)),
                   std::vector<std::uint8_t>(static_cast<std::size_t>(height_))};
  }
  const int elevator = ElevatorRow();
  for (int r = 0; r < height_; ++r) {
    const int number = cursor_.top + r;
    const std::string& line = number == cursor_line() ? cursor_.current : LineAt(*lines_, number);
    // The line cut to the text area's width; blanks fill the rest of it.
    const std::string_view text =
        std::string_view(line).substr(0, static_cast<std::size_t>(text_width));
    std::string& shown_row = shown_->rows[static_cast<std::size_t>(r)];
    if (redraw_all || shown_row != text) {
      screen.WriteAt(col_, row_ + r, attr, text);
      const int length = static_cast<int>(text.size());
      if (length < text_width) {
        screen.FillRect(col_ + length, row_ + r, col_ + text_width - 1, row_ + r, attr, ' ');
      }
      shown_row.assign(text);
    }
    const int screen_row = row_ + r;
    std::uint8_t bar = kBarTrack;
    if (r == 0) {
      bar = kBarUp;
    } else if (r == height_ - 1) {
      bar = kBarDown;
    } else if (screen_row == elevator) {
      bar = kBarElevator;
    }
    std::uint8_t& shown_bar = shown_->bar[static_cast<std::size_t>(r)];
    if (redraw_all || shown_bar != bar) {
      screen.WriteAt(col_ + width_ - 1, screen_row, attr, std::string(1, static_cast<char>(bar)));
      shown_bar = bar;
    }
  }
  screen.PlaceCursor(col_ + cursor_.col - 1, row_ + cursor_.row - 1);
  screen.SetCursorShape(cursor_.insert ? ui::CursorShape::kLowerHalf : ui::CursorShape::kUnderline);
}

}  // namespace editor
