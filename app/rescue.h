// app/: the program itself: start-up, the main menu and main loop, the
// command line, the configuration file and the rescue of unsaved text.
//
// Keeping the operator's text: text that no file holds is unsaved, and
// when the session ends (a quit, a hang-up, the end of the terminal's input,
// a signal asking the program to stop) it goes to a new .BUL file that Load
// reads like any bulletin.
#pragma once

#include <optional>
#include <string>

#include "app/app_state.h"
#include "document/bulletin.h"

namespace app {

// The name of the rescue file for the given attempt: "RESCUE.BUL" for 0,
// then "RESCUE1.BUL", "RESCUE2.BUL", ...
std::string RescueFileName(int attempt);

// The bytes of the rescue file: those of a .BUL file, lines 1 to the last
// non-empty one, each followed by CR LF.
std::string RescueBytes(const document::Bulletin& bulletin);

// True when the bulletin holds text and differs from `saved_bulletin`, the
// bulletin as the last file written or loaded holds it.
bool HasUnsavedEdits(const AppState& state);

// Creates the first rescue name that does not exist yet in `directory`
// (exclusively, so that no file is ever overwritten, even by a race) and
// writes the bulletin's rescue bytes to it, flushed to the disk. Returns the
// path written. Throws os::FileError; a partly written file is removed.
std::string WriteRescueFile(const std::string& directory, const document::Bulletin& bulletin);

struct Rescue {
  std::string path;     // the file written; empty when none could be
  std::string message;  // the line for standard error: where it went, or why not
};

// What the program does when the session ends: with unsaved edits, writes
// the rescue file in the current directory (in the system's temporary
// directory when the current one takes no file) and says where it went or
// why it failed; nothing when there was nothing to save.
std::optional<Rescue> RescueUnsavedBulletin(const AppState& state);

// Where a rescue file written at `path` is, for the operator: the name
// alone when the file stands in the current directory, its whole path
// otherwise.
std::string KeptPlace(const std::string& path);

// The line below the farewell for a rescue file written at `path`:
// "wren-slate: unsaved text kept in RESCUE.BUL.", the name alone when the
// file stands in the current directory, its whole path otherwise.
std::string KeptNotice(const std::string& path);

}  // namespace app
