#include "app/main_menu.h"

#include "app/shell.h"
#include "document/version.h"

namespace app {

ui::PopupMenu BuildMainMenu() {
  const auto item = [](const char* text, std::uint16_t code, char hot) {
    return ui::MenuLine{false, text, code, hot};
  };
  const ui::MenuLine blank{};
  ui::MenuSettings settings;
  settings.title = std::string(kProgramName) + " " + document::kVersion;
  settings.margin = 3;
  // The whole screen. On a terminal of 24 rows, which does not show row 1,
  // the window stays off it all the same: it is dragged by its top row, and
  // the pointer there never reaches row 1.
  settings.move_area = ui::kWholeScreen;
  return ui::PopupMenu(settings, {
                                     blank,
                                     item(" ~1~   New Bulletin         ", kMenuNew, '1'),
                                     item(" ~2~   Load a Bulletin      ", kMenuLoad, '2'),
                                     item(" ~3~   Edit Bulletin        ", kMenuEdit, '3'),
                                     item(" ~4~   Generate ANSI/ASCII  ", kMenuGenerate, '4'),
                                     item(" ~5~   Save Bulletin        ", kMenuSave, '5'),
                                     blank,
                                     item(" ~Q~   Quit                 ", kMenuQuit, 'Q'),
                                 });
}

unsigned RunMainMenu(AppState& state) { return state.main_menu.Run(state.toolkit); }

}  // namespace app
