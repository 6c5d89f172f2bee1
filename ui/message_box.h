// ui/: the text-mode toolkit: the screen model, keys and events, windows,
// menus, forms and the file chooser. It draws into the screen model and reads
// events from a Backend; it never talks to a terminal itself.
//
// A modal message window: a framed box centred on the screen with a title,
// a few lines of text and a closing hint. Any key or click closes it and the
// screen beneath comes back.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ui/toolkit.h"

namespace ui {

void ShowMessageBox(Toolkit& toolkit, std::string_view title,
                    const std::vector<std::string>& lines);

}  // namespace ui
