// app/: the program itself: start-up, the main menu and main loop, the
// command line, the configuration file and the rescue of unsaved text.
//
// The program's one menu: the five commands and Quit.
#pragma once

#include "app/app_state.h"
#include "ui/popup_menu.h"

namespace app {

// Item codes the menu returns.
enum MenuCode : unsigned {
  kMenuEscape = 0,
  kMenuNew = 1,
  kMenuLoad = 2,
  kMenuEdit = 3,
  kMenuGenerate = 4,
  kMenuSave = 5,
  kMenuQuit = 99,
};

// Builds the menu without drawing it; line 1 is highlighted.
ui::PopupMenu BuildMainMenu();

// Runs the menu on the state's toolkit; returns 1..5, 99, or 0 for Escape.
unsigned RunMainMenu(AppState& state);

}  // namespace app
