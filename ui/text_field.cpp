#include "ui/text_field.h"

#include <algorithm>

// Keys while focused: codes 32 to 255 are entered at the cursor (in
// overwrite mode replacing the character under it, in insert mode pushing it
// right; at the end of the text both append); Left, Right, Home, End move;
// Backspace deletes before the cursor, Del under it; Ins switches between
// overwrite (the start, as in the editor) and insert, the cursor showing as
// an underline and as the lower half of the cell as in the editor. A
// character that cannot be typed (key::kUntypable) is refused with a beep,
// as one too many is. At the end of a full text the cursor stands in the cell
// just after the field. Enter is taken and does nothing. A click focuses the
// field and puts the cursor at the clicked character.

namespace ui {

std::uint8_t DialogBackground(const FieldColors& fields,
                              std::initializer_list<std::uint8_t> also_shown) {
  const auto taken = [&](std::uint8_t background) {
    // Bits 4 to 6 hold the background and bit 7 is masked off. The default active 0x1F gives 1 and
    // inactive 0x30 gives 3, so 0x07 is free and wins.
    const auto on = [background](std::uint8_t attr) { return (attr >> 4 & 0x07) == background; };
    return on(fields.active) || on(fields.inactive) ||
           std::any_of(also_shown.begin(), also_shown.end(), on);
  };
  for (const std::uint8_t background :
       {std::uint8_t{0x07}, std::uint8_t{0x03}, std::uint8_t{0x01}}) {
    if (!taken(background)) return background;
  }
  // The two field colours can rule out only two of the three candidates, so this is reached only
  // when also_shown takes another.
  return 0x02;
}

TextField::TextField(int col, int row, int shown_width, int max_length)
    : col_(col),
      row_(row),
      width_(std::max(1, shown_width)),
      max_length_(std::max(1, max_length)) {}

void TextField::SetLabel(std::string label, LabelPlace place, std::uint8_t label_attr) {
  label_ = std::move(label);
  label_place_ = place;
  label_attr_ = label_attr;
}

void TextField::SetText(std::string text) {
  if (static_cast<int>(text.size()) > max_length_)
    text.resize(static_cast<std::size_t>(max_length_));
  text_ = std::move(text);
  selected_ = !text_.empty();
  cursor_ = static_cast<int>(text_.size());
  first_shown_ = 0;
  Scroll();
}

bool TextField::HitTest(int col, int row) const {
  return row == row_ && col >= col_ && col < col_ + width_;
}

void TextField::Scroll() {
  // At the end of a full text the cursor stands in the cell just after the
  // field, where nothing more can go, instead of scrolling the first
  // character out of view: it never stands on a character it would not
  // overwrite.
  const int room = cursor_ == max_length_ ? width_ + 1 : width_;
  // After a deletion, bring hidden characters back in before leaving blank
  // cells at the end.
  const int last_position = std::min(static_cast<int>(text_.size()), max_length_ - 1);
  first_shown_ = std::min(first_shown_, std::max(0, last_position - width_ + 1));
  if (cursor_ < first_shown_) first_shown_ = cursor_;
  if (cursor_ >= first_shown_ + room) first_shown_ = cursor_ - room + 1;
}

void TextField::Draw(Toolkit& toolkit, bool focused) {
  Screen& screen = toolkit.screen();
  if (!label_.empty()) {
    const int label_len = static_cast<int>(label_.size());
    if (label_place_ == LabelPlace::kLeft) {
      screen.WriteAt(col_ - 1 - label_len, row_, label_attr_, label_);
    } else {
      screen.WriteAt(col_, row_ - 1, label_attr_, label_);
    }
  }
  const std::uint8_t attr = focused ? toolkit.field_colors.active : toolkit.field_colors.inactive;
  std::string shown =
      text_.substr(std::min<std::size_t>(text_.size(), static_cast<std::size_t>(first_shown_)),
                   static_cast<std::size_t>(width_));
  shown.resize(static_cast<std::size_t>(width_), ' ');
  screen.WriteAt(col_, row_, attr, shown);
  if (focused) {
    screen.GotoXY(col_ + cursor_ - first_shown_, row_);
    screen.SetCursorShape(insert_ ? CursorShape::kLowerHalf : CursorShape::kUnderline);
  }
}

bool TextField::HandleEvent(Form&, Toolkit& toolkit, const Event& event) {
  if (event.kind == EventKind::kMouseDown) {
    selected_ = false;
    cursor_ = std::min(static_cast<int>(text_.size()), first_shown_ + event.col - col_);
    Scroll();
    return true;
  }
  if (event.kind == EventKind::kPaste) {
    Paste(toolkit, event.text);
    return true;
  }
  if (event.kind != EventKind::kKey) return true;
  if (event.key == key::kEnter) return true;
  return EditKey(toolkit, event.key);
}

bool TextField::EditKey(Toolkit& toolkit, int key) {
  const Edit edit = ApplyKey(key);
  if (edit == Edit::kRefused) toolkit.Beep();
  return edit != Edit::kNotMine;
}

void TextField::Paste(Toolkit& toolkit, std::string_view text) {
  text = text.substr(0, text.find('\n'));
  bool refused = false;
  for (const char c : text) {
    if (c == Event::kPasteSubstitute) {
      refused = true;  // as a character that cannot be typed is
    } else if (static_cast<unsigned char>(c) >= 32) {
      refused = ApplyKey(static_cast<unsigned char>(c)) == Edit::kRefused || refused;
    }
  }
  if (refused) toolkit.Beep();
}

TextField::Edit TextField::ApplyKey(int key) {
  if (selected_) {
    const bool types = key >= 32 && key <= 255;
    if (key == key::kUntypable) return Edit::kRefused;
    const bool deletes = key == key::kBackspace || key == key::kDel;
    const bool moves = key == key::kLeft || key == key::kRight || key == key::kHome ||
                       key == key::kEnd || key == key::kIns;
    if (!types && !deletes && !moves) return Edit::kNotMine;
    selected_ = false;
    if (types || deletes) {
      text_.clear();
      cursor_ = 0;
      first_shown_ = 0;
    }
    if (deletes) return Edit::kDone;
  }
  const int length = static_cast<int>(text_.size());
  const auto at = static_cast<std::size_t>(cursor_);
  if (key == key::kUntypable) return Edit::kRefused;  // as a character too many is
  if (key >= 32 && key <= 255) {
    const char c = static_cast<char>(static_cast<unsigned char>(key));
    if (!insert_ && cursor_ < length) {
      text_[at] = c;
    } else if (length >= max_length_) {
      return Edit::kRefused;
    } else {
      text_.insert(at, 1, c);
    }
    ++cursor_;
  } else {
    switch (key) {
      case key::kLeft:
        cursor_ = std::max(0, cursor_ - 1);
        break;
      case key::kRight:
        cursor_ = std::min(length, cursor_ + 1);
        break;
      case key::kHome:
        cursor_ = 0;
        break;
      case key::kEnd:
        cursor_ = length;
        break;
      case key::kBackspace:
        if (cursor_ > 0) {
          text_.erase(at - 1, 1);
          --cursor_;
        }
        break;
      case key::kDel:
        if (cursor_ < length) text_.erase(at, 1);
        break;
      case key::kIns:
        insert_ = !insert_;
        break;
      default:
        return Edit::kNotMine;
    }
  }
  Scroll();
  return Edit::kDone;
}

}  // namespace ui
