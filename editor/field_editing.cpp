#include "editor/field_editing.h"

#include <algorithm>
#include <string>
#include <utility>

#include "editor/paste_text.h"
#include "ui/keys.h"

namespace editor {
namespace {

int Length(const std::string& text) { return static_cast<int>(text.size()); }

}  // namespace

bool FieldEditing::Key(int key) {
  const int line = Line();
  switch (key) {
    case ui::key::kEnter:
      return Enter();
    case ui::key::kBackspace:
      if (line == 1 && cursor_.col == 1) return false;
      Left();
      return Del();
    case ui::key::kDel:
      return Del();
    case ui::key::kIns:
      cursor_.insert = !cursor_.insert;
      return false;
    case ui::key::kLeft:
      Left();
      return false;
    case ui::key::kRight:
      if (cursor_.col <= Length(cursor_.current)) {
        ++cursor_.col;
      } else if (line < kLineCount) {
        GoTo(line + 1, 1);
      }
      return false;
    case ui::key::kUp:
      if (line > 1) GoTo(line - 1, cursor_.col);
      return false;
    case ui::key::kDown:
      if (line < kLineCount) GoTo(line + 1, cursor_.col);
      return false;
    case ui::key::kHome:
      cursor_.col = 1;
      return false;
    case ui::key::kEnd:
      cursor_.col = Length(cursor_.current) + 1;
      return false;
    case ui::key::kPgUp:
      MoveWindow(cursor_.top - height_);
      return false;
    case ui::key::kPgDn:
      MoveWindow(cursor_.top + height_);
      return false;
    case ui::key::kCtrlPgUp:
      GoTo(1, 1);
      return false;
    case ui::key::kCtrlPgDn:
      GoTo(kLineCount, cursor_.col);
      return false;
    default:
      if (key >= 32 && key <= 255) return Type(static_cast<char>(key));
      return false;
  }
}

bool FieldEditing::Paste(std::string_view text) {
  Store();
  TextMark mark{Line(), cursor_.col - 1};
  const bool lost = PasteInto(Change(), mark, text, cursor_.insert);
  Show(mark.line);
  cursor_.current = LineAt(View(), mark.line);
  cursor_.col = std::min(mark.offset, Length(cursor_.current)) + 1;
  return lost;
}

void FieldEditing::ClickTrack(int index, int span) {
  const int max_top = kLineCount - height_ + 1;
  MoveWindow(1 + (index * (max_top - 1) + span / 2) / span);
}

Lines& FieldEditing::Change() {
  if (!copied_) {
    trial_ = original_;
    copied_ = true;
  }
  return trial_;
}

// Scrolls as little as needed to show `line`, and puts the cursor's row on it.
void FieldEditing::Show(int line) {
  if (line < cursor_.top) cursor_.top = line;
  if (line > cursor_.top + height_ - 1) cursor_.top = line - height_ + 1;
  cursor_.row = line - cursor_.top + 1;
}

// The cursor to `line`, column `col` limited to one past the line's end.
void FieldEditing::GoTo(int line, int col) {
  Store();
  Show(line);
  cursor_.current = LineAt(View(), line);
  cursor_.col = std::clamp(col, 1, Length(cursor_.current) + 1);
}

void FieldEditing::MoveWindow(int top) {
  Store();
  cursor_.top = std::clamp(top, 1, kLineCount - height_ + 1);
  cursor_.current = LineAt(View(), Line());
  cursor_.col = std::min(cursor_.col, Length(cursor_.current) + 1);
}

void FieldEditing::Left() {
  if (cursor_.col > 1) {
    --cursor_.col;
  } else if (Line() > 1) {
    GoTo(Line() - 1, kWrapWidth + 1);
  }
}

// Re-wraps from line `first` on; the cursor stays with the text it stood in.
bool FieldEditing::RewrapFromLine(int first) {
  Store();
  TextMark mark{Line(), cursor_.col - 1};
  const bool lost = RewrapFrom(Change(), first, &mark);
  Show(mark.line);
  cursor_.current = LineAt(View(), mark.line);
  cursor_.col = std::min(mark.offset, Length(cursor_.current)) + 1;
  return lost;
}

bool FieldEditing::Type(char ch) {
  const int line = Line();
  if (line == kLineCount && cursor_.col > kWrapWidth) return false;
  const auto pos = static_cast<std::size_t>(cursor_.col - 1);
  if (cursor_.insert) {
    cursor_.current.insert(pos, 1, ch);
  } else if (pos < cursor_.current.size()) {
    cursor_.current[pos] = ch;
  } else {
    cursor_.current.push_back(ch);
  }
  ++cursor_.col;
  const bool too_long = Length(cursor_.current) > kWrapWidth;
  // A first space lets the word before it move up to the line above.
  const bool first_space = ch == ' ' && cursor_.current.find(' ') == pos && cursor_.row != 1;
  if (!too_long && !first_space) return false;
  return RewrapFromLine(cursor_.insert && too_long ? line : std::max(1, line - 1));
}

bool FieldEditing::Enter() {
  const int line = Line();
  if (line >= kLineCount - 1) return false;
  std::string rest = cursor_.current.substr(static_cast<std::size_t>(cursor_.col - 1));
  cursor_.current.resize(static_cast<std::size_t>(cursor_.col - 1));
  Store();
  const bool lost = InsertLine(Change(), line + 1);
  LineAt(Change(), line + 1) = rest;
  Show(line + 1);
  cursor_.current = std::move(rest);
  cursor_.col = 1;
  return RewrapFromLine(line + 1) || lost;
}

bool FieldEditing::Del() {
  const int line = Line();
  if (!cursor_.current.empty()) {
    if (cursor_.col <= Length(cursor_.current))
      cursor_.current.erase(static_cast<std::size_t>(cursor_.col - 1), 1);
    return RewrapFromLine(std::max(1, line - 1));
  }
  DeleteLine(Change(), line);
  cursor_.current = LineAt(View(), line);
  cursor_.col = 1;
  if (cursor_.row == 1) return false;
  GoTo(line - 1, kWrapWidth + 1);
  return RewrapFromLine(line - 1);
}

}  // namespace editor
