#include "ui/button.h"

namespace ui {

Button::Button(int col, int row, std::string marked_caption, int result, ButtonColors colors)
    : col_(col),
      row_(row),
      caption_(ParseHotText(marked_caption)),
      result_(result),
      colors_(colors) {}

bool Button::HitTest(int col, int row) const {
  return row == row_ && col >= col_ && col < col_ + Width();
}

void Button::Draw(Toolkit& toolkit, bool focused) {
  Screen& screen = toolkit.screen();
  WriteHotText(screen, col_, row_, caption_, focused ? colors_.focused : colors_.normal,
               focused ? colors_.focused_hot : colors_.hot);
  screen.WriteAt(col_ + Width(), row_, colors_.shadow, "\xDC");
  screen.WriteAt(col_ + 1, row_ + 1, colors_.shadow,
                 std::string(static_cast<std::size_t>(Width()), '\xDF'));
  // A monochrome display shows the focus with a marker before the caption,
  // on the dialog's background.
  if (toolkit.monochrome()) screen.WriteAt(col_ - 1, row_, colors_.shadow, focused ? "\x10" : " ");
}

bool Button::HandleEvent(Form& form, Toolkit&, const Event& event) {
  switch (event.kind) {
    case EventKind::kKey:
      if (event.key != key::kEnter) return false;
      form.End(result_);
      return true;
    case EventKind::kMouseUp:
      // The press went down on the button; letting go elsewhere withdraws it.
      if (HitTest(event.col, event.row)) form.End(result_);
      return true;
    default:
      return true;
  }
}

bool Button::HandleHotKey(Form& form, Toolkit&, int key) {
  if (hot_key_ == 0 || key != hot_key_) return false;
  form.Focus(*this);
  form.End(result_);
  return true;
}

}  // namespace ui
