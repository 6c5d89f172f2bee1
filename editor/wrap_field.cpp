#include "editor/wrap_field.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "editor/field_editing.h"
#include "editor/paste_text.h"
#include "ui/backend.h"
#include "ui/keys.h"

namespace editor {
namespace {

constexpr std::uint8_t kBarUp = 0x18;
constexpr std::uint8_t kBarDown = 0x19;
constexpr std::uint8_t kBarTrack = 0xB0;
constexpr std::uint8_t kBarElevator = 0x08;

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
  FieldEditing editing(lines, trial.lines, trial.cursor, height);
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
    return !TryEdit(*lines_, cursor_, trial_, height_, [&](FieldEditing& e) {
      return e.Paste(std::string_view(text).substr(0, length));
    });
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
          *lines_, cursor_, trial_, height_, [key](FieldEditing& e) { return e.Key(key); },
          history_, typed)) {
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
    TryEdit(*lines_, cursor_, trial_, height_, [&](FieldEditing& e) {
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
    TryEdit(*lines_, cursor_, trial_, height_, [&](FieldEditing& e) {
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
