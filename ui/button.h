// ui/: the text-mode toolkit: the screen model, keys and events, windows,
// menus and forms. It draws into the screen model and reads events from a
// Backend; it never talks to a terminal itself.
//
// A push button of a form: its caption (hot-key letter between two '~') on
// one row, with a shadow one column to the right and one row below. Enter
// while it has the focus, a click on it, or its hot key from anywhere ends
// the form with the button's result code. On a monochrome display the
// focused button has a marker in the column before it.
#pragma once

#include <cstdint>
#include <string>

#include "ui/form.h"

namespace ui {

struct ButtonColors {
  std::uint8_t normal = 0x20;   // black on green
  std::uint8_t hot = 0x2E;      // yellow on green
  std::uint8_t focused = 0x2F;  // white on green
  std::uint8_t focused_hot = 0x2E;
  std::uint8_t shadow = 0x70;  // black on the dialog's grey
};

class Button : public FormItem {
 public:
  Button(int col, int row, std::string marked_caption, int result, ButtonColors colors = {});

  // The key code (an Alt+letter) that presses the button from anywhere.
  void SetHotKey(int key) { hot_key_ = key; }
  void SetColors(ButtonColors colors) { colors_ = colors; }
  int hot_key() const { return hot_key_; }
  int result() const { return result_; }
  const std::string& caption() const { return caption_.text; }

  bool HitTest(int col, int row) const override;
  void Draw(Toolkit& toolkit, bool focused) override;
  bool HandleEvent(Form& form, Toolkit& toolkit, const Event& event) override;
  bool HandleHotKey(Form& form, Toolkit& toolkit, int key) override;

 private:
  int Width() const { return static_cast<int>(caption_.text.size()); }

  int col_;
  int row_;
  HotText caption_;
  int result_;
  ButtonColors colors_;
  int hot_key_ = 0;
};

}  // namespace ui
