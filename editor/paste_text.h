// editor/: the editing screen and the word-wrapping field.
//
// A pasted text as the editor takes it, as plain functions on the
// bulletin's lines.
#pragma once

#include <string>
#include <string_view>

#include "editor/wrap_rules.h"

namespace editor {

// A paste made into the editor's text.
struct PastedText {
  // Code page 437 characters; '\n' ends a line as Enter does.
  std::string text;
  // Characters that code page 437 lacks, each now '?'.
  int substituted = 0;
};

// The editor's text of a paste (ui::Event's kPaste text: code page 437,
// '\n' line ends, ui::Event::kPasteSubstitute for a character unknown):
// - a line end followed by more text of the same paragraph becomes one
//   space, unless a space already stands before it;
// - a line that is empty or blank is an empty line, which ends the
//   paragraph: it stays, as one line end more;
// - blank lines before the first line of text and after the last are left
//   out, and so are the line ends around them;
// - a Tab becomes a space, the other control codes are left out, and a
//   character unknown becomes '?'.
PastedText EditorPasteText(std::string_view paste);

// Puts `text` (EditorPasteText's) into `lines` at `at`, as typing it would
// (in overwrite mode each character replaces the one under the cursor until
// the line's end, in insert mode it pushes it right; '\n' splits the line as
// Enter does), and re-wraps once from the line above `at`. `at` moves to
// just after the text put in. Returns true when text was lost: lines pushed
// past line 100.
bool PasteInto(Lines& lines, TextMark& at, std::string_view text, bool insert);

}  // namespace editor
