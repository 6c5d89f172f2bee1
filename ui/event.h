// ui/: the text-mode toolkit: the screen model, keys and events, windows,
// menus and forms. It draws into the screen model and reads events from a
// Backend; it never talks to a terminal itself.
//
// One input event: a key, or something the mouse did at a screen cell.
#pragma once

#include "ui/keys.h"

namespace ui {

enum class EventKind {
  kKey,        // `key` holds the key code
  kMouseDown,  // left button pressed at (col, row); key is key::kMouseLeft
  kMouseUp,    // left button released
  kMouseDrag,  // pointer moved with the left button held
  kWheelUp,
  kWheelDown,
};

struct Event {
  EventKind kind = EventKind::kKey;
  int key = 0;
  int col = 0;                // 1-based screen column of a mouse event
  int row = 0;                // 1-based screen row of a mouse event
  bool double_click = false;  // a kMouseDown that completes a double click

  static Event Key(int code) { return Event{EventKind::kKey, code, 0, 0, false}; }
  static Event Mouse(EventKind kind, int col, int row, bool double_click = false) {
    return Event{kind, key::kMouseLeft, col, row, double_click};
  }
  bool IsKey(int code) const { return kind == EventKind::kKey && key == code; }
  bool IsMouse() const { return kind != EventKind::kKey; }
};

}  // namespace ui
