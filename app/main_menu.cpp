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
  // Not on row 1, which a terminal of 24 rows does not show: the window
  // could not be grabbed there.
  settings.move_area = ui::Rect{1, 2, ui::kScreenCols, ui::kScreenRows};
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
