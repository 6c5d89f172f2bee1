#include "document/load_bulletin.h"

namespace document {

// Placeholder until the file chooser lands: returns at once.
void LoadBulletin(ui::Toolkit&, Bulletin&, const std::function<void(Bulletin&)>&) {}

}  // namespace document
