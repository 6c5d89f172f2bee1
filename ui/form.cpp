#include "ui/form.h"

#include <algorithm>
#include <utility>

namespace ui {

void Form::Add(FormItem& item) { items_.push_back(&item); }

void Form::Draw(Toolkit& toolkit) {
  window_.Draw(toolkit.screen());
  DrawItems(toolkit);
}

void Form::DrawItems(Toolkit& toolkit) {
  Screen& screen = toolkit.screen();
  const RegionScope interior(screen, window_.Interior());
  screen.SetCursorShape(CursorShape::kHidden);
  for (FormItem* item : items_) {
    if (item != focused_) item->Draw(toolkit, false);
  }
  if (focused_ != nullptr) focused_->Draw(toolkit, true);
}

int Form::Run(Toolkit& toolkit) {
  if (!window_.drawn()) Draw(toolkit);
  if (focused_ == nullptr) MoveFocus(+1);
  result_.reset();
  std::optional<PasteScope> paste;
  if (std::any_of(items_.begin(), items_.end(),
                  [](const FormItem* item) { return item->TakesPaste(); })) {
    paste.emplace(toolkit);
  }
  while (!result_) {
    DrawItems(toolkit);
    const Event event = toolkit.WaitEvent();
    if (event.kind == EventKind::kKey) {
      HandleKey(toolkit, event);
    } else if (event.kind == EventKind::kPaste) {
      // Only an item that takes text has any use for it.
      if (focused_ != nullptr && focused_->TakesPaste()) {
        focused_->HandleEvent(*this, toolkit, event);
      }
    } else {
      HandleMouse(toolkit, event);
    }
  }
  DrawItems(toolkit);
  return *result_;
}

void Form::HandleKey(Toolkit& toolkit, const Event& event) {
  if (focused_ != nullptr && focused_->HandleEvent(*this, toolkit, event)) return;
  for (FormItem* item : items_) {
    if (item->HandleHotKey(*this, toolkit, event.key)) return;
  }
}

void Form::HandleMouse(Toolkit& toolkit, const Event& event) {
  const Rect interior = window_.Interior();
  Event local = event;
  local.col = event.col - interior.left + 1;
  local.row = event.row - interior.top + 1;
  switch (event.kind) {
    case EventKind::kMouseDown: {
      // The first click of a double click may have ended whatever ran
      // before this form (a menu item clicked twice): the second click is
      // then a single click here.
      const bool saw_first =
          last_press_ && last_press_->first == event.col && last_press_->second == event.row;
      if (!saw_first) local.double_click = false;
      last_press_ = std::pair{event.col, event.row};
      pressed_ = interior.Contains(event.col, event.row) ? ItemAt(local.col, local.row) : nullptr;
      if (pressed_ == nullptr) return;
      if (pressed_->Focusable()) focused_ = pressed_;
      pressed_->HandleEvent(*this, toolkit, local);
      return;
    }
    case EventKind::kMouseDrag:
      if (pressed_ != nullptr) pressed_->HandleEvent(*this, toolkit, local);
      return;
    case EventKind::kMouseUp: {
      // A release whose press this form did not see (it ended an earlier
      // menu, say) belongs to nobody.
      FormItem* item = std::exchange(pressed_, nullptr);
      if (item != nullptr) item->HandleEvent(*this, toolkit, local);
      return;
    }
    case EventKind::kWheelUp:
    case EventKind::kWheelDown: {
      FormItem* item =
          interior.Contains(event.col, event.row) ? ItemAt(local.col, local.row) : nullptr;
      if (item == nullptr) item = focused_;
      if (item != nullptr) item->HandleEvent(*this, toolkit, local);
      return;
    }
    case EventKind::kKey:
    case EventKind::kPaste:
      return;
  }
}

FormItem* Form::ItemAt(int col, int row) const {
  for (FormItem* item : items_) {
    if (item->HitTest(col, row)) return item;
  }
  return nullptr;
}

void Form::Focus(FormItem& item) {
  if (item.Focusable()) focused_ = &item;
}

void Form::MoveFocus(int step) {
  const int count = static_cast<int>(items_.size());
  if (count == 0) return;
  const auto it = std::find(items_.begin(), items_.end(), focused_);
  // With nothing focused, stepping forwards starts at the first item and
  // backwards at the last.
  int index = it == items_.end() ? (step > 0 ? -1 : count) : static_cast<int>(it - items_.begin());
  for (int tried = 0; tried < count; ++tried) {
    index = ((index + step) % count + count) % count;
    if (items_[index]->Focusable()) {
      focused_ = items_[index];
      return;
    }
  }
}

bool ControlKeys::HandleHotKey(Form& form, Toolkit&, int key) {
  switch (key) {
    case key::kF10:
      form.End(kFormAccepted);
      return true;
    case key::kEsc:
      form.End(kFormCancelled);
      return true;
    case key::kTab:
      form.FocusNext();
      return true;
    case key::kShiftTab:
      form.FocusPrevious();
      return true;
    default:
      return false;
  }
}

}  // namespace ui
