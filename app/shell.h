// app/: the program itself: start-up, the main menu and main loop, the
// command line, the configuration file and the rescue of unsaved text.
//
// The shell: start-up, the main loop that dispatches the menu's commands,
// and the farewell.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/app_state.h"
#include "app/rescue.h"
#include "os/file_error.h"

namespace app {

inline constexpr const char* kProgramName = "Wren-Slate";
// The command's name, which starts every line it writes to standard error.
inline constexpr const char* kCommandName = "wren-slate";

// A failed file operation for standard error, two lines, each ended:
// "wren-slate: Runtime error N at SSSS:OOOO." and "wren-slate: " + the
// error's text and the file.
std::string RuntimeErrorReport(const os::FileError& error);

// What a read left out of a file too long for the bulletin, for the notice
// in the editor and the line on standard error: "1234 bytes of text did not
// fit in 100 lines and were left out".
std::string LeftOutText(std::uint64_t bytes);

// What a read of a UTF-8 text could not show in code page 437, for the same
// places: "3 characters not in code page 437 were read as '?'".
std::string ReplacedText(std::uint64_t characters);

struct ShellOutcome {
  int exit_code = 0;
  // After the farewell: the farewell text, left on the screen model and to
  // be written again on the restored terminal. After a run-time error at
  // start-up: its RuntimeErrorReport, for standard error.
  std::string message;
  bool farewell = false;
  // After the farewell, when the bulletin held text that no file holds: the
  // rescue file written before it, for the line below the farewell. When
  // none could be written the exit code is 1.
  std::optional<Rescue> rescue;
};

// Runs the whole program on `state.toolkit`. A failed file operation inside
// a command shows the error window and returns to the menu; one at start-up
// ends the run with its error number. A quit with unsaved edits writes the
// rescue file. ui::Interrupted passes through. A `start_file` (the
// command line's operand) is opened first, as Load opens a file, with the
// menu behind it: a name that is not there opens an empty bulletin that
// says "New file"; a directory, an unreadable file or a display file's name
// shows the error window over the menu. Unless state.recovery names a board
// directory already, it is the current directory at start.
ShellOutcome RunShell(AppState& state, const std::string& start_file = {});

}  // namespace app
