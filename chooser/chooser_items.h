// chooser/: the file chooser, a layer above the toolkit (ui/), as it is the
// part of the screens that reads directories: its window, its view of a
// directory and its rules on names.
//
// The chooser's own form items: the name box, the two lists and the lines
// below them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ui/event.h"
#include "ui/form.h"
#include "ui/list_box.h"
#include "ui/screen.h"
#include "ui/text_field.h"
#include "ui/toolkit.h"

namespace chooser {

// The name box: a text field whose Enter belongs to the chooser, which hears
// of it through `on_enter`.
class NameBox : public ui::TextField {
 public:
  explicit NameBox(std::function<void(ui::Form&, ui::Toolkit&)> on_enter);
  bool HandleEvent(ui::Form& form, ui::Toolkit& toolkit, const ui::Event& event) override;

 private:
  std::function<void(ui::Form&, ui::Toolkit&)> on_enter_;
};

// A list of the chooser as a form item, with its label on the row above.
// Enter or a double click on an entry activates it; `on_pick` hears of every
// move of the highlight the operator makes, and of every click on an entry.
class ListItem : public ui::FormItem {
 public:
  ListItem(ui::Rect place, std::string label, std::string empty_text,
           std::function<void(ui::Form&, ui::Toolkit&)> on_activate,
           std::function<void()> on_pick = {});

  ui::ListBox& list() { return list_; }
  const ui::ListBox& list() const { return list_; }
  void SetLabelAttr(std::uint8_t attr) { label_attr_ = attr; }

  void Draw(ui::Toolkit& toolkit, bool focused) override;
  bool HitTest(int col, int row) const override { return list_.Contains(col, row); }
  bool HandleEvent(ui::Form& form, ui::Toolkit& toolkit, const ui::Event& event) override;

 private:
  bool Handle(ui::Form& form, ui::Toolkit& toolkit, const ui::Event& event);

  ui::ListBox list_;
  std::string label_;
  std::uint8_t label_attr_ = 0x70;
  std::function<void(ui::Form&, ui::Toolkit&)> on_activate_;
  std::function<void()> on_pick_;
};

// The lines below the lists (the directory shown and the highlighted file's
// details), drawn by `draw`; never focused.
class InfoLines : public ui::FormItem {
 public:
  explicit InfoLines(std::function<void(ui::Screen&)> draw) : draw_(std::move(draw)) {}
  bool Focusable() const override { return false; }
  void Draw(ui::Toolkit& toolkit, bool) override { draw_(toolkit.screen()); }
  bool HandleEvent(ui::Form&, ui::Toolkit&, const ui::Event&) override { return false; }

 private:
  std::function<void(ui::Screen&)> draw_;
};

}  // namespace chooser
