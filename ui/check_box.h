// ui/: the text-mode toolkit: the screen model, keys and events, windows,
// menus and forms. It draws into the screen model and reads events from a
// Backend; it never talks to a terminal itself.
//
// A group of check boxes in a form: a title on the group's first row and one
// item per row below it, each shown as "[ ] text" or "[X] text" with the
// text's hot-key letter (between two '~') highlighted.
//
// While the group has the focus, Space toggles the current item, Up and Down
// move between the items and Enter moves on to the next item, from the last
// one to the next item of the form. A click on an item toggles it. An item's
// hot key toggles it and focuses it from anywhere in the form.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/form.h"

namespace ui {

struct CheckBoxColors {
  std::uint8_t normal = 0x70;
  std::uint8_t hot = 0x74;
  std::uint8_t focused = 0x1F;  // the current item while the group has the focus
  std::uint8_t focused_hot = 0x1E;
};

class CheckBoxGroup : public FormItem {
 public:
  CheckBoxGroup(int col, int row, int width, int height, std::string title,
                CheckBoxColors colors = {});

  // Adds an item below the last; `hot_key` is its key code (an Alt+letter),
  // 0 for none.
  void AddItem(std::string marked_text, int hot_key, bool checked = false);

  int size() const { return static_cast<int>(items_.size()); }
  // 0-based item index.
  bool checked(int index) const { return items_.at(static_cast<std::size_t>(index)).checked; }

  bool Focusable() const override { return !items_.empty(); }
  bool HitTest(int col, int row) const override;
  void Draw(Toolkit& toolkit, bool focused) override;
  bool HandleEvent(Form& form, Toolkit& toolkit, const Event& event) override;
  bool HandleHotKey(Form& form, Toolkit& toolkit, int key) override;

 private:
  struct Item {
    HotText text;
    int hot_key = 0;
    bool checked = false;
  };
  int ItemRow(int index) const { return row_ + 1 + index; }

  int col_;
  int row_;
  int width_;
  int height_;
  std::string title_;
  CheckBoxColors colors_;
  std::vector<Item> items_;
  int current_ = 0;
  bool press_hit_ = false;  // the button went down on an item
};

}  // namespace ui
