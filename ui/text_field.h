// ui/: the text-mode toolkit: the screen model, keys and events, windows,
// menus and forms. It draws into the screen model and reads events from a
// Backend; it never talks to a terminal itself.
//
// A single-line text field of a form, with an optional label. It shows
// `shown_width` cells of its text, scrolling sideways to keep the cursor in
// view, and holds at most `max_length` characters: a character that would go
// beyond is refused with a beep. It is drawn in the toolkit-wide field
// colours, active while it has the focus and inactive otherwise.
//
// A paste (EventKind::kPaste) is its first line typed at the cursor, each
// character as if typed: a control code is left out, and a character that
// cannot be typed or would go beyond the maximum length is refused, with
// one beep for the whole paste.
//
// A text the program puts in with SetText (a file mask, say) stands selected
// until the operator first edits or moves in it: the first character typed
// replaces all of it, and Backspace or Del remove all of it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "ui/form.h"

namespace ui {

// A background colour (0 to 7) for a dialog on which text fields show in
// both of the field colours `fields` (and nothing else in `also_shown`
// blends in): light grey, else cyan, else blue, else green, whichever is
// the background of none of them. The field colours are toolkit-wide and
// the editor changes them, so a dialog asks each time it opens.
std::uint8_t DialogBackground(const FieldColors& fields,
                              std::initializer_list<std::uint8_t> also_shown = {});

enum class LabelPlace {
  kLeft,   // ends one blank column before the field, on its row
  kAbove,  // from the field's column, on the row above it
};

class TextField : public FormItem {
 public:
  TextField(int col, int row, int shown_width, int max_length);

  void SetLabel(std::string label, LabelPlace place = LabelPlace::kLeft,
                std::uint8_t label_attr = 0x70);

  const std::string& text() const { return text_; }
  // Replaces the text (cut at the maximum length) and selects it; the cursor
  // goes to its end.
  void SetText(std::string text);
  bool selected() const { return selected_; }
  int cursor() const { return cursor_; }  // 0-based position in the text
  bool insert_mode() const { return insert_; }

  bool HitTest(int col, int row) const override;
  void Draw(Toolkit& toolkit, bool focused) override;
  bool HandleEvent(Form& form, Toolkit& toolkit, const Event& event) override;
  bool TakesPaste() const override { return true; }

 protected:
  // Applies an editing key; false when the key is not one of the field's.
  bool EditKey(Toolkit& toolkit, int key);

 private:
  enum class Edit { kDone, kRefused, kNotMine };
  Edit ApplyKey(int key);
  void Paste(Toolkit& toolkit, std::string_view text);
  void Scroll();

  int col_;
  int row_;
  int width_;
  int max_length_;
  std::string label_;
  LabelPlace label_place_ = LabelPlace::kLeft;
  std::uint8_t label_attr_ = 0x70;
  std::string text_;
  int cursor_ = 0;
  int first_shown_ = 0;  // position of the text shown in the field's first cell
  bool insert_ = false;
  bool selected_ = false;  // the whole text, until the first key or click in it
};

}  // namespace ui
