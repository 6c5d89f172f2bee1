// ui/: the text-mode toolkit: the screen model, keys and events, windows,
// menus and forms. It draws into the screen model and reads events from a
// Backend; it never talks to a terminal itself.
//
// Letter case the way DOS names and keys have it: only the ASCII letters
// have a case, whatever the locale.
#pragma once

namespace ui {

// `c` in upper case when it is an ASCII letter; any other byte as it is.
constexpr char AsciiUpper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace ui
