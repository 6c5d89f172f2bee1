// app/: the program itself: start-up, the main menu and main loop, the
// command line, the configuration file and the rescue of unsaved text.
//
// The Load command: a file chooser, the chosen file read into the bulletin,
// then the editor on it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "document/bulletin.h"
#include "document/bulletin_file.h"
#include "ui/toolkit.h"

namespace app {

// Runs the file chooser. When it gives a name, reads the file
// (ReadBulletinFile) and hands `open` the bulletin read, which is the file's
// text and nothing else, and what the read says of the text that did not
// fit in it or in code page 437; `open` replaces the program's bulletin with it and opens the
// editor. Nothing is read when the chooser is cancelled. Throws
// os::FileError when the chosen file cannot be read (no such file
// included); `open` is not called then. A file long enough to take a while
// shows a notice as it is read; Esc meanwhile cancels the read, which a
// window then says, and `open` is not called; the keys typed otherwise wait
// for the editor.
void LoadBulletin(ui::Toolkit& toolkit,
                  const std::function<void(document::Bulletin& loaded,
                                           const document::BulletinRead& read)>& open);

// The same for the file `name`, without the chooser: `wren-slate NAME`.
void LoadNamedBulletin(ui::Toolkit& toolkit, const std::string& name,
                       const std::function<void(document::Bulletin& loaded,
                                                const document::BulletinRead& read)>& open);

}  // namespace app
