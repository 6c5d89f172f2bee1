// editor/: the editing screen and the word-wrapping field.
//
// The word-wrapping multi-line field of the editing screen. It edits the
// bulletin's 100 lines in place through a window of `height` rows; the last
// column of its box is a scroll bar.
//
// A paste (ui::EventKind::kPaste) goes in at the cursor as EditorPasteText
// and PasteInto say (paste_text.h), re-wrapped once: as much of it as fits
// in the 100 lines, the rest left out and told (SetNotice).
//
// Every edit is tried on a copy first. An edit that would push text off the
// end of the bulletin (a non-empty line 100 dropped by an inserted line, or
// line 100 grown past the wrap width) is refused with a beep and changes
// nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/undo_history.h"
#include "editor/wrap_rules.h"
#include "ui/event.h"
#include "ui/toolkit.h"

namespace editor {

class WrapField {
 public:
  // The box: columns col..col+width-1, rows row..row+height-1; the text area
  // is all but the last column, which holds the scroll bar.
  WrapField(ui::Toolkit& toolkit, int col, int row, int width, int height);

  // Binds the field to `lines`; the cursor goes to line 1, column 1.
  void Bind(Lines& lines);
  // Re-wraps all bound lines in place.
  void RewrapAll();
  // Where the edits are kept for undo and redo (Alt+U, Ctrl+_ or
  // Alt+Backspace undo, Alt+E redoes; with nothing to take back they beep).
  // Without one those keys do nothing.
  void SetHistory(UndoHistory* history) { history_ = history; }
  // Draws the field in the active colour and edits until Esc or F10; then
  // the line under the cursor is stored and the field is drawn in the
  // inactive colour. `on_first_key`, when given, runs once as the first key
  // arrives, before the key does what it does.
  void Run(const std::function<void()>& on_first_key = {});
  // Where the field tells the operator something (what a paste left out):
  // called with the message, and with an empty one at the next key, when it
  // is to go.
  void SetNotice(std::function<void(const std::string&)> notice) { notice_ = std::move(notice); }

  // State, for the editing screen's callers and tests.
  int top_line() const { return cursor_.top; }
  int cursor_line() const { return cursor_.top + cursor_.row - 1; }
  int cursor_col() const { return cursor_.col; }
  bool insert_mode() const { return cursor_.insert; }
  // The line being edited, which the bound slot receives when the cursor
  // leaves it.
  const std::string& current_line() const { return cursor_.current; }

  // What the cursor holds while the field edits.
  struct Cursor {
    std::string current;  // copy of the cursor's line, edited by the keys
    int top = 1;          // number of the first line shown
    int row = 1;          // 1..height
    int col = 1;          // 1..wrap width + 1
    bool insert = false;
  };

 private:
  // Handles one event other than a leave key.
  void Handle(const ui::Event& event);
  void HandleKey(int key);
  // Undo (or redo, `redo`) of the last step, the cursor where it was then.
  void TakeBack(bool redo);
  // The line under the cursor stored in its slot.
  void Sync() { LineAt(*lines_, cursor_line()) = cursor_.current; }
  void HandleClick(int col, int row);
  // A paste: as much of it as fits, one re-wrap; what was left out told.
  void HandlePaste(std::string_view paste, int left_out);
  // Draws what differs from what the field last drew, in `attr`.
  void Draw(std::uint8_t attr);
  int ElevatorRow() const;

  ui::Toolkit& toolkit_;
  int col_;
  int row_;
  int width_;
  int height_;
  Lines* lines_ = nullptr;
  Cursor cursor_;

  // What is on the screen, so that a keystroke redraws only what changed:
  // each row's text without the blanks that fill it out.
  struct Shown {
    std::uint8_t attr = 0;
    std::vector<std::string> rows;
    std::vector<std::uint8_t> bar;
  };
  std::optional<Shown> shown_;
  bool seen_press_ = false;  // a mouse press has reached this field
  std::function<void(const std::string&)> notice_;
  UndoHistory* history_ = nullptr;
  bool notice_shown_ = false;

  // The copies an edit works on, kept from one edit to the next so that
  // copying the lines into them reuses their memory.
  struct Trial {
    Lines lines;
    Cursor cursor;
  };
  Trial trial_;
};

}  // namespace editor
