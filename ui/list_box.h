// ui/: the text-mode toolkit: the screen model, keys and events, windows,
// menus and forms. It draws into the screen model and reads events from a
// Backend; it never talks to a terminal itself.
//
// A scrolling list of names in a box of fixed size, with one highlighted
// entry and a scroll bar in the column to its right. It holds any number of
// entries and shows `height` of them at a time; nothing is ever cut off.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/event.h"
#include "ui/screen.h"

namespace ui {

struct ListColors {
  std::uint8_t normal = 0x30;     // entries and the empty rows of the box
  std::uint8_t highlight = 0x1F;  // the highlighted entry while the list has the focus
  std::uint8_t selected = 0x3F;   // the highlighted entry while it has not
  std::uint8_t scroll_bar = 0x1B;
};

class ListBox {
 public:
  // `place`: the box, in the coordinates of the writing region it is drawn
  // in (a window's interior, say); the scroll bar takes the column right of
  // it. Mouse positions are taken in the same coordinates. `empty_text` is shown when there are no
  // entries.
  ListBox(Rect place, std::string empty_text, ListColors colors = {});

  // Replaces the entries; the first one is highlighted and shown at the top.
  void SetEntries(std::vector<std::string> entries);
  const std::vector<std::string>& entries() const { return entries_; }
  bool empty() const { return entries_.empty(); }
  // Index of the highlighted entry; -1 when there are no entries.
  int highlighted() const { return entries_.empty() ? -1 : highlighted_; }
  const std::string& HighlightedEntry() const;  // empty string when none
  int top() const { return top_; }              // index of the first shown entry

  // Moves the highlight to `index`, clamped, scrolling as needed.
  void Highlight(int index);
  // Up, Down, PgUp, PgDn, Home and End; a printable character highlights
  // the next entry that begins with it, regardless of case. True when the
  // key was one of these.
  bool HandleKey(int key);
  // Scrolls the view by `rows` (negative: up) and keeps the highlight in it.
  void Scroll(int rows);

  // The entry shown at a cell, -1 when none is there.
  int EntryAt(int col, int row) const;
  bool OnScrollBar(int col, int row) const;
  // A click on the scroll bar: its arrows move by one entry, the track by a
  // page towards the clicked cell.
  void ClickScrollBar(int row);
  bool Contains(int col, int row) const {
    return place_.Contains(col, row) || OnScrollBar(col, row);
  }

  // Entries are turned into screen bytes by `display` (identity when unset).
  void SetDisplay(std::function<std::string(const std::string&)> display) {
    display_ = std::move(display);
  }
  // On a monochrome display the highlight is in reverse video.
  void Draw(Screen& screen, bool focused, bool monochrome = false) const;
  const Rect& place() const { return place_; }

 private:
  int height() const { return place_.Height(); }
  // The scroll bar's row for the thumb, which stands where the highlight
  // stands in the whole list; the list is not empty.
  int ThumbRow() const;
  void KeepHighlightInView();
  bool JumpToLetter(char letter);

  Rect place_;
  std::string empty_text_;
  ListColors colors_;
  std::vector<std::string> entries_;
  int highlighted_ = 0;
  int top_ = 0;
  std::function<std::string(const std::string&)> display_;
};

}  // namespace ui
