#include "ui/check_box.h"

#include <algorithm>

namespace ui {

CheckBoxGroup::CheckBoxGroup(int col, int row, int width, int height, std::string title,
                             CheckBoxColors colors)
    : col_(col),
      row_(row),
      width_(width),
      height_(height),
      title_(std::move(title)),
      colors_(colors) {}

void CheckBoxGroup::AddItem(std::string marked_text, int hot_key, bool checked) {
  items_.push_back(Item{ParseHotText(marked_text), hot_key, checked});
}

bool CheckBoxGroup::HitTest(int col, int row) const {
  return col >= col_ && col < col_ + width_ && row >= row_ && row < row_ + height_;
}

void CheckBoxGroup::Draw(Toolkit& toolkit, bool focused) {
  Screen& screen = toolkit.screen();
  screen.FillRect(col_, row_, col_ + width_ - 1, row_ + height_ - 1, colors_.normal, ' ');
  screen.WriteAt(col_, row_, colors_.normal, title_.substr(0, static_cast<std::size_t>(width_)));
  const int shown = std::min(size(), height_ - 1);
  for (int i = 0; i < shown; ++i) {
    const Item& item = items_[static_cast<std::size_t>(i)];
    HotText line{std::string(item.checked ? "[X] " : "[ ] ") + item.text.text,
                 item.text.hot_pos < 0 ? -1 : item.text.hot_pos + 4};
    const bool lit = focused && i == current_;
    WriteHotText(screen, col_, ItemRow(i), line, lit ? colors_.focused : colors_.normal,
                 lit ? colors_.focused_hot : colors_.hot);
  }
  if (focused && current_ < shown) {
    screen.GotoXY(col_ + 1, ItemRow(current_));
    screen.SetCursorShape(CursorShape::kUnderline);
  }
}

bool CheckBoxGroup::HandleEvent(Form& form, Toolkit&, const Event& event) {
  if (items_.empty()) return false;
  auto& item = items_[static_cast<std::size_t>(current_)];
  switch (event.kind) {
    case EventKind::kMouseDown: {
      const int index = event.row - row_ - 1;
      press_hit_ = index >= 0 && index < size();
      if (press_hit_) current_ = index;
      return true;
    }
    case EventKind::kMouseUp:
      // Only a release on the item that was pressed counts as a click.
      if (press_hit_ && HitTest(event.col, event.row) && event.row == ItemRow(current_)) {
        item.checked = !item.checked;
      }
      press_hit_ = false;
      return true;
    case EventKind::kKey:
      break;
    default:
      return true;
  }
  switch (event.key) {
    case key::kSpace:
      item.checked = !item.checked;
      return true;
    case key::kUp:
      current_ = std::max(0, current_ - 1);
      return true;
    case key::kDown:
      current_ = std::min(size() - 1, current_ + 1);
      return true;
    case key::kEnter:
      if (current_ + 1 < size()) {
        ++current_;
      } else {
        form.FocusNext();
      }
      return true;
    default:
      return false;
  }
}

bool CheckBoxGroup::HandleHotKey(Form& form, Toolkit&, int key) {
  for (int i = 0; i < size(); ++i) {
    Item& item = items_[static_cast<std::size_t>(i)];
    if (item.hot_key != 0 && item.hot_key == key) {
      item.checked = !item.checked;
      current_ = i;
      form.Focus(*this);
      return true;
    }
  }
  return false;
}

}  // namespace ui
