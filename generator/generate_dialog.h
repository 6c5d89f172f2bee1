// generator/: the .ASC and .ANS display files and the Generate/Save dialog.
//
// The dialog behind Generate ANSI/ASCII (dialog mode 4) and Save Bulletin
// (dialog mode 5): asks for the base name and, for Generate, the clear-screen
// option, then writes the files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "document/bulletin.h"
#include "os/clock.h"
#include "ui/toolkit.h"

namespace generator {

// Returns true when the files were written; false when the dialog was
// cancelled or accepted with an empty name. Throws os::FileError when a
// write fails; the window is gone by then.
bool GenerateDialog(ui::Toolkit& toolkit, const document::Bulletin& bulletin,
                    std::string& save_as_name, std::int16_t& dialog_mode, bool& clear_screen_option,
                    std::string_view bbs_name, const os::Clock& clock);

}  // namespace generator
