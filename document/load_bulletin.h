// document/: the bulletin, its line count, its .BUL file and Load.
//
// The Load command: a file chooser, the chosen file read into the bulletin,
// then the editor on it.
#pragma once

#include <functional>

#include "document/bulletin.h"
#include "ui/toolkit.h"

namespace document {

// `edit` opens the editor on the bulletin after a file was read; it is told
// how many lines the file gave (lines 1 to that number), the lines below
// keeping what they held. Throws os::FileError when the chosen file cannot
// be read; the bulletin is then left as it was. A file long enough to take a
// while shows a notice as it is read; Esc meanwhile cancels the read, which
// a window then says, and the bulletin is left as it was (the editor does
// not open); the keys typed otherwise wait for the editor.
void LoadBulletin(ui::Toolkit& toolkit, Bulletin& bulletin,
                  const std::function<void(Bulletin&, int lines_read)>& edit);

}  // namespace document
