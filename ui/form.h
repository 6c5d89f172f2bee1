// ui/: the text-mode toolkit: the screen model, keys and events, windows,
// menus and forms. It draws into the screen model and reads events from a
// Backend; it never talks to a terminal itself.
//
// A modal form: a framed window holding items (text fields, check boxes,
// buttons, the control keys, lists) of which one at a time has the focus.
// Run() waits for keys and mouse until an item ends the form with a result
// code: 3 accepted, 4 cancelled by convention, any other code an item gives.
//
// Items are created with positions relative to the window's interior
// (column 1, row 1 is the cell just inside the top-left frame corner). The
// form draws them with the writing region set to the interior and hands them
// mouse events in interior coordinates, so an item never needs to know where
// its window stands.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "ui/event.h"
#include "ui/hot_text.h"
#include "ui/toolkit.h"
#include "ui/window.h"

namespace ui {

// The conventional result codes: a form accepted (F10, OK) or cancelled.
constexpr int kFormAccepted = 3;
constexpr int kFormCancelled = 4;

class Form;

class FormItem {
 public:
  virtual ~FormItem() = default;

  // Whether Tab, Shift+Tab, a click or a hot key can give this item the focus.
  virtual bool Focusable() const { return true; }

  // Draws the item in interior coordinates. The item with the focus is drawn
  // last, with `focused` set, and places the text cursor (position and shape)
  // if it wants one shown; before the items are drawn the cursor is hidden.
  virtual void Draw(Toolkit& toolkit, bool focused) = 0;

  // A key while this item has the focus, or a mouse event for it (the
  // button-down that hit it and what follows until the button is released),
  // in interior coordinates. Returns whether the item took the event; a key
  // it leaves goes on to HandleHotKey of every item.
  virtual bool HandleEvent(Form& form, Toolkit& toolkit, const Event& event) = 0;

  // A key that the focused item left alone, offered to the items in the order
  // they were added until one takes it: hot keys and the control keys.
  virtual bool HandleHotKey(Form& /*form*/, Toolkit& /*toolkit*/, int /*key*/) { return false; }

  // Whether the item takes pasted text (EventKind::kPaste, handed to the
  // focused item); a form with such an item has pastes come whole while it
  // runs.
  virtual bool TakesPaste() const { return false; }

  // Whether the interior cell (col, row) belongs to the item, for the mouse.
  virtual bool HitTest(int /*col*/, int /*row*/) const { return false; }
};

class Form {
 public:
  explicit Form(Window window) : window_(std::move(window)) {}

  Window& window() { return window_; }
  const Window& window() const { return window_; }

  // Adds an item; the form does not own it, and the item must outlive every
  // use of the form. The focus order is the order of adding.
  void Add(FormItem& item);

  // Draws the window (saving what lies beneath) and the items.
  void Draw(Toolkit& toolkit);
  // Draws the items again over the window as it stands.
  void DrawItems(Toolkit& toolkit);
  // Draws the window if it is not on the screen, then handles events until
  // an item calls End. The window stays up: Remove takes it away. The focus
  // starts on the first focusable item at the first run and is kept between
  // runs.
  int Run(Toolkit& toolkit);
  // Restores the screen beneath the window.
  void Remove(Toolkit& toolkit) { window_.Remove(toolkit.screen()); }

  // For items while they handle an event.
  void End(int result) { result_ = result; }
  void Focus(FormItem& item);
  void FocusNext() { MoveFocus(+1); }
  void FocusPrevious() { MoveFocus(-1); }
  FormItem* focused() const { return focused_; }

 private:
  void HandleKey(Toolkit& toolkit, const Event& event);
  void HandleMouse(Toolkit& toolkit, const Event& event);
  void MoveFocus(int step);
  FormItem* ItemAt(int col, int row) const;

  Window window_;
  std::vector<FormItem*> items_;
  FormItem* focused_ = nullptr;
  FormItem* pressed_ = nullptr;  // took the last button-down; gets events until the release
  std::optional<std::pair<int, int>> last_press_;  // screen cell of this form's last press
  std::optional<int> result_;
};

// The form's control keys: F10 ends the form accepted, Esc cancelled, Tab
// moves the focus to the next item and Shift+Tab to the previous one,
// wrapping at either end. Never drawn and never focused.
class ControlKeys : public FormItem {
 public:
  bool Focusable() const override { return false; }
  void Draw(Toolkit&, bool) override {}
  bool HandleEvent(Form&, Toolkit&, const Event&) override { return false; }
  bool HandleHotKey(Form& form, Toolkit& toolkit, int key) override;
};

}  // namespace ui
