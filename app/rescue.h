// app/: the program itself: start-up, the main menu and main loop, the
// command line, the configuration file and the rescue of unsaved text.
//
// Keeping the operator's text when the session ends without the farewell:
// the terminal hung up or its input ended, or a signal asked the program to
// stop. Unsaved edits then go to a new .BUL file that Load reads like any
// bulletin.
#pragma once

#include <optional>
#include <string>

#include "app/app_state.h"
#include "app/shell.h"
#include "document/bulletin.h"

namespace app {

// The name of the rescue file for the given attempt: "RESCUE.BUL" for 0,
// then "RESCUE1.BUL", "RESCUE2.BUL", ...
std::string RescueFileName(int attempt);

// The bytes of the rescue file: lines 1 to the last non-empty one, each
// followed by CR LF, as in a .BUL file. Unlike a save it keeps text that
// stands below a run of 21 empty lines, since nothing of it may be lost.
std::string RescueBytes(const document::Bulletin& bulletin);

// True when the bulletin holds text that differs from the bulletin as last
// saved or loaded.
bool HasUnsavedEdits(const AppState& state);

// After a Save: when `save_as_name` + ".BUL" is a regular file that now
// holds exactly the bulletin's bytes, the bulletin counts as saved. Reads
// nothing that is not a regular file and never fails.
void NoteSavedBulletin(AppState& state);

// Creates the first rescue name that does not exist yet in `directory`
// (exclusively, so that no file is ever overwritten, even by a race) and
// writes the bulletin's rescue bytes to it, flushed to the disk. Returns the
// path written. Throws os::FileError; a partly written file is removed.
std::string WriteRescueFile(const std::string& directory, const document::Bulletin& bulletin);

// What the program does when the session was interrupted: with unsaved
// edits, writes the rescue file in the current directory (in the system's
// temporary directory when the current one takes no file) and returns the
// line for standard error that says where it went or why it failed;
// nothing when there was nothing to save.
std::optional<std::string> RescueUnsavedBulletin(const AppState& state);

}  // namespace app
