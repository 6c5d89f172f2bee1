#include "ui/popup_menu.h"

namespace ui {

PopupMenu::PopupMenu(MenuSettings settings, std::vector<MenuLine> lines)
    : settings_(std::move(settings)), lines_(std::move(lines)) {}

unsigned PopupMenu::Run(Toolkit&) { return 0; }

}  // namespace ui
