// ui/: the text-mode toolkit: the screen model, keys and events, windows,
// menus and forms. It draws into the screen model and reads events from a
// Backend; it never talks to a terminal itself.
//
// One input event: a key, or something the mouse did at a screen cell.
#pragma once

#include <string>
#include <utility>

#include "ui/keys.h"

namespace ui {

enum class EventKind {
  kKey,        // `key` holds the key code
  kMouseDown,  // left button pressed at (col, row); key is key::kMouseLeft
  kMouseUp,    // left button released
  kMouseDrag,  // pointer moved with the left button held
  kWheelUp,
  kWheelDown,
  kPaste,  // text the terminal pasted, whole, in `text`
};

struct Event {
  EventKind kind = EventKind::kKey;
  int key = 0;
  int col = 0;                // 1-based screen column of a mouse event
  int row = 0;                // 1-based screen row of a mouse event
  bool double_click = false;  // a kMouseDown that completes a double click
  // A kPaste's text in code page 437: a line end is '\n' (however the
  // terminal ended its lines), a character that has no code page 437 byte
  // other than a control code's is kPasteSubstitute, and the other control
  // codes (Tab among them) stand as the terminal sent them.
  std::string text;
  // Characters of a kPaste past the most the terminal's input keeps, left
  // out of `text`.
  int left_out = 0;

  // SUB, the control code that stands for a character that cannot be shown.
  static constexpr char kPasteSubstitute = 0x1A;

  static Event Key(int code) { return Event{EventKind::kKey, code, 0, 0, false, {}, 0}; }
  static Event Mouse(EventKind kind, int col, int row, bool double_click = false) {
    return Event{kind, key::kMouseLeft, col, row, double_click, {}, 0};
  }
  static Event Paste(std::string text, int left_out = 0) {
    return Event{EventKind::kPaste, 0, 0, 0, false, std::move(text), left_out};
  }
  bool IsKey(int code) const { return kind == EventKind::kKey && key == code; }
  bool IsMouse() const { return kind != EventKind::kKey && kind != EventKind::kPaste; }
};

}  // namespace ui
