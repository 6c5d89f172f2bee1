// editor/: the editing screen and the word-wrapping field.
//
// The editing screen: a framed page with the two header labels and the
// word-wrapping field working in place on the bulletin's 100 lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "document/bulletin.h"
#include "editor/undo_history.h"
#include "os/clock.h"
#include "ui/toolkit.h"

namespace editor {

// Paints the page, runs the field until Esc or F10 and returns with every
// edit in `bulletin`. Sets the toolkit-wide field colours, which stay set.
// `notices`, up to two lines for the operator, stand on the page's bottom
// row and then its top row, outside the frame, until the first key; what
// the field tells (a paste cut short) stands on the bottom row until the
// next key. `history`, when given, keeps the edits for undo and redo from
// one visit to the next (wrap_field.h).
void EditBulletin(ui::Toolkit& toolkit, document::Bulletin& bulletin, std::string_view bbs_name,
                  const os::Clock& clock, const std::vector<std::string>& notices = {},
                  UndoHistory* history = nullptr);

}  // namespace editor
