#include "generator/generate_dialog.h"

namespace generator {

// Placeholder until the dialog lands: returns at once.
void GenerateDialog(ui::Toolkit&, const document::Bulletin&, std::string&, std::int16_t&, bool&,
                    std::string_view, const ui::Clock&) {}

}  // namespace generator
