// The word-wrapping field's edits (wrap_field.cpp), one key, paste or click
// at a time, on a trial copy of the lines and the cursor. Each edit returns
// true when it lost text, and must then not be kept. The lines are copied
// only when the edit first changes one of them: most keys change the
// cursor's copy of its line alone.
#pragma once

#include <string_view>

#include "editor/wrap_field.h"
#include "editor/wrap_rules.h"

namespace editor {

class FieldEditing {
 public:
  FieldEditing(const Lines& lines, Lines& trial, WrapField::Cursor& cursor, int height)
      : original_(lines), trial_(trial), cursor_(cursor), height_(height) {}

  // True once the trial copy of the lines holds the edit.
  bool copied() const { return copied_; }

  bool Key(int key);
  // `text` (EditorPasteText's) put in at the cursor, which goes to its end.
  bool Paste(std::string_view text);
  // A click on the text area at window row `row` (1-based), column `col` of
  // the line.
  void ClickText(int row, int col) { GoTo(cursor_.top + row - 1, col); }
  // A click on the scroll bar's track between its two end cells: `index` 1
  // is the first cell below the up arrow, `span` the number of track steps.
  // The window moves in proportion; the cursor keeps its row.
  void ClickTrack(int index, int span);

 private:
  int Line() const { return cursor_.top + cursor_.row - 1; }
  // The lines as the edit has them so far, to read.
  const Lines& View() const { return copied_ ? trial_ : original_; }
  // The lines to change: the trial copy, made now if need be.
  Lines& Change();
  void Store() { LineAt(Change(), Line()) = cursor_.current; }

  void Show(int line);
  void GoTo(int line, int col);
  void MoveWindow(int top);
  void Left();
  bool RewrapFromLine(int first);
  bool Type(char ch);
  bool Enter();
  bool Del();

  const Lines& original_;
  Lines& trial_;
  bool copied_ = false;
  WrapField::Cursor& cursor_;
  int height_;
};

}  // namespace editor
