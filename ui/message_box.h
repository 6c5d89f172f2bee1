// ui/: the text-mode toolkit: the screen model, keys and events, windows,
// menus and forms. It draws into the screen model and reads events from a
// Backend; it never talks to a terminal itself.
//
// A modal message window: a framed box centred on the screen with a title,
// a few lines of text and a closing hint. Any key or click closes it and the
// screen beneath comes back; the caller learns which key it was.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ui/toolkit.h"

namespace ui {

inline constexpr const char* kAnyKeyHint = "Press any key to continue";

// The key that closed the window, or 0 for a click.
int ShowMessageBox(Toolkit& toolkit, std::string_view title, const std::vector<std::string>& lines,
                   std::string_view hint = kAnyKeyHint);

}  // namespace ui
