// app/: the program itself: start-up, the main menu and main loop, the
// command line, the configuration file and the rescue of unsaved text.
//
// The shell: start-up, the main loop that dispatches the menu's commands,
// and the farewell.
#pragma once

#include <string>

#include "app/app_state.h"

namespace app {

inline constexpr const char* kProgramName = "Wren-Slate";
inline constexpr const char* kVersion = "v1.00.g";

struct ShellOutcome {
  int exit_code = 0;
  // After the farewell: the farewell text, left on the screen model and to
  // be written again on the restored terminal. After a run-time error at
  // start-up: the "Runtime error N at SSSS:OOOO." line, for standard error.
  std::string message;
  bool farewell = false;
};

// Runs the whole program on `state.toolkit`. A failed file operation inside
// a command shows the error window and returns to the menu; one at start-up
// ends the run with its error number. ui::Interrupted passes through.
ShellOutcome RunShell(AppState& state);

}  // namespace app
