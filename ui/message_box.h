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
