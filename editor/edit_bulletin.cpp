#include "editor/edit_bulletin.h"

namespace editor {

// Placeholder until the editing screen lands: returns at once.
void EditBulletin(ui::Toolkit&, document::Bulletin&, std::string_view, const ui::Clock&) {}

}  // namespace editor
