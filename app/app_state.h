// app/: the program itself: start-up, the main menu and main loop, the
// command line, the configuration file and the rescue of unsaved text.
//
// The program-wide state. The shell owns the one instance for the whole run
// and hands its parts to the commands by reference.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/recovery.h"
#include "document/bulletin.h"
#include "editor/undo_history.h"
#include "generator/generate_dialog.h"
#include "generator/output_settings.h"
#include "os/clock.h"
#include "ui/popup_menu.h"
#include "ui/screen.h"
#include "ui/toolkit.h"

namespace app {

struct AppState {
  AppState(ui::Toolkit& tk, os::Clock clk) : toolkit(tk), clock(std::move(clk)) {}

  ui::Toolkit& toolkit;
  os::Clock clock;  // today's date, read anew for every label

  document::Bulletin bulletin;
  // The bulletin as last saved or loaded: what a file on disk holds. The
  // bulletin differing from it has edits that a hang-up must not lose.
  document::Bulletin saved_bulletin;
  std::string bbs_name;  // capacity 255; set only by ReadConfiguration
  // The board's settings from the configuration file's further lines, or
  // why they are refused (then Generate writes nothing).
  generator::OutputSettings output_settings;
  std::optional<std::string> settings_error;
  // What reading the configuration file has to tell, for the first editor
  // screen of the run; empty once shown.
  std::string start_notice;
  ui::PopupMenu main_menu;
  std::uint8_t menu_choice = 0;
  // The mode of the Generate/Save dialog while it runs.
  std::optional<generator::DialogMode> dialog_mode;
  std::string save_as_name;
  bool clear_screen_option = false;
  ui::ScreenImage desktop_image;
  // The editor's undo and redo, from the bulletin's start (start-up, New,
  // Load) across every visit to the editor.
  editor::UndoHistory undo;
  // Where unsaved text may be kept; empty for the usual places (rescue.h).
  std::vector<std::string> rescue_places;
  // The copy of unsaved text kept against a kill (recovery.h).
  Recovery recovery;
};

}  // namespace app
