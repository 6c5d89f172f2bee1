#include "chooser/chooser_items.h"

#include <utility>

#include "ui/keys.h"

namespace chooser {
namespace {

constexpr int kWheelStep = 3;

}  // namespace

NameBox::NameBox(std::function<void(ui::Form&, ui::Toolkit&)> on_enter)
    : ui::TextField(3, 2, 30, 75), on_enter_(std::move(on_enter)) {
  SetLabel("Name:", ui::LabelPlace::kAbove, 0x70);
}

bool NameBox::HandleEvent(ui::Form& form, ui::Toolkit& toolkit, const ui::Event& event) {
  if (event.IsKey(ui::key::kEnter)) {
    on_enter_(form, toolkit);
    return true;
  }
  return ui::TextField::HandleEvent(form, toolkit, event);
}

ListItem::ListItem(ui::Rect place, std::string label, std::string empty_text,
                   std::function<void(ui::Form&, ui::Toolkit&)> on_activate,
                   std::function<void()> on_pick)
    : list_(place, std::move(empty_text)),
      label_(std::move(label)),
      on_activate_(std::move(on_activate)),
      on_pick_(std::move(on_pick)) {}

void ListItem::Draw(ui::Toolkit& toolkit, bool focused) {
  toolkit.screen().WriteAt(list_.place().left, list_.place().top - 1, label_attr_, label_);
  list_.Draw(toolkit.screen(), focused, toolkit.monochrome());
}

bool ListItem::HandleEvent(ui::Form& form, ui::Toolkit& toolkit, const ui::Event& event) {
  const int before = list_.highlighted();
  const bool taken = Handle(form, toolkit, event);
  if (on_pick_ && list_.highlighted() != before) on_pick_();
  return taken;
}

bool ListItem::Handle(ui::Form& form, ui::Toolkit& toolkit, const ui::Event& event) {
  switch (event.kind) {
    case ui::EventKind::kKey:
      if (event.key == ui::key::kEnter) {
        on_activate_(form, toolkit);
        return true;
      }
      return list_.HandleKey(event.key);
    case ui::EventKind::kMouseDown:
      if (list_.OnScrollBar(event.col, event.row)) {
        list_.ClickScrollBar(event.row);
      } else if (const int index = list_.EntryAt(event.col, event.row); index >= 0) {
        list_.Highlight(index);
        if (on_pick_) on_pick_();
        if (event.double_click) on_activate_(form, toolkit);
      }
      return true;
    case ui::EventKind::kMouseDrag:
      if (const int index = list_.EntryAt(event.col, event.row); index >= 0) {
        list_.Highlight(index);
      }
      return true;
    case ui::EventKind::kWheelUp:
      list_.Scroll(-kWheelStep);
      return true;
    case ui::EventKind::kWheelDown:
      list_.Scroll(kWheelStep);
      return true;
    case ui::EventKind::kMouseUp:
    case ui::EventKind::kPaste:
      return true;
  }
  return false;
}

}  // namespace chooser
