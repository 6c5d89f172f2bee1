// ui/: the text-mode toolkit: the screen model, keys and events, windows,
// menus and forms. It draws into the screen model and reads events from a
// Backend; it never talks to a terminal itself.
//
// A caption with its hot-key letter marked between two '~' ("~N~ew"), as
// menus, buttons and check boxes show them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/screen.h"

namespace ui {

// The text as shown and the position of the hot-key letter in it (-1 when
// there is none).
struct HotText {
  std::string text;
  int hot_pos = -1;
};
HotText ParseHotText(std::string_view marked);

// Writes `hot` at (col, row) of the writing region in `attr`, its hot-key
// letter in `hot_attr`.
void WriteHotText(Screen& screen, int col, int row, const HotText& hot, std::uint8_t attr,
                  std::uint8_t hot_attr);

}  // namespace ui
