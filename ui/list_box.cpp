#include "ui/list_box.h"

#include <algorithm>

#include "ui/ascii.h"
#include "ui/keys.h"

namespace ui {
namespace {

const std::string kNoEntry;

}  // namespace

ListBox::ListBox(Rect place, std::string empty_text, ListColors colors)
    : place_(place), empty_text_(std::move(empty_text)), colors_(colors) {}

void ListBox::SetEntries(std::vector<std::string> entries) {
  entries_ = std::move(entries);
  highlighted_ = 0;
  top_ = 0;
}

const std::string& ListBox::HighlightedEntry() const {
  return entries_.empty() ? kNoEntry : entries_[static_cast<std::size_t>(highlighted_)];
}

void ListBox::Highlight(int index) {
  if (entries_.empty()) return;
  highlighted_ = std::clamp(index, 0, static_cast<int>(entries_.size()) - 1);
  if (highlighted_ < top_) top_ = highlighted_;
  if (highlighted_ >= top_ + height()) top_ = highlighted_ - height() + 1;
}

bool ListBox::HandleKey(int key) {
  const int last = static_cast<int>(entries_.size()) - 1;
  switch (key) {
    case key::kUp:
      Highlight(highlighted_ - 1);
      break;
    case key::kDown:
      Highlight(highlighted_ + 1);
      break;
    case key::kPgUp:
      Highlight(highlighted_ - height());
      break;
    case key::kPgDn:
      Highlight(highlighted_ + height());
      break;
    case key::kHome:
      Highlight(0);
      break;
    case key::kEnd:
      Highlight(last);
      break;
    default:
      if (key > key::kSpace && key < 256) return JumpToLetter(static_cast<char>(key));
      return false;
  }
  return true;
}

bool ListBox::JumpToLetter(char letter) {
  const int count = static_cast<int>(entries_.size());
  for (int step = 1; step <= count; ++step) {
    const int index = (highlighted_ + step) % count;
    const std::string& entry = entries_[static_cast<std::size_t>(index)];
    if (!entry.empty() && AsciiUpper(entry.front()) == AsciiUpper(letter)) {
      Highlight(index);
      break;
    }
  }
  return true;
}

void ListBox::Scroll(int rows) {
  const int count = static_cast<int>(entries_.size());
  top_ = std::clamp(top_ + rows, 0, std::max(0, count - height()));
  KeepHighlightInView();
}

void ListBox::KeepHighlightInView() {
  if (entries_.empty()) return;
  const int bottom = std::min(top_ + height(), static_cast<int>(entries_.size())) - 1;
  highlighted_ = std::clamp(highlighted_, top_, bottom);
}

int ListBox::EntryAt(int col, int row) const {
  if (!place_.Contains(col, row)) return -1;
  const int index = top_ + row - place_.top;
  return index < static_cast<int>(entries_.size()) ? index : -1;
}

bool ListBox::OnScrollBar(int col, int row) const {
  return col == place_.right + 1 && row >= place_.top && row <= place_.bottom;
}

void ListBox::ClickScrollBar(int row) {
  if (row == place_.top) {
    HandleKey(key::kUp);
  } else if (row == place_.bottom) {
    HandleKey(key::kDown);
  } else if (!entries_.empty()) {
    const int thumb = ThumbRow();
    if (row < thumb) HandleKey(key::kPgUp);
    if (row > thumb) HandleKey(key::kPgDn);
  }
}

int ListBox::ThumbRow() const {
  const int count = static_cast<int>(entries_.size());
  const int track = height() - 2;
  return place_.top + 1 + (count <= 1 ? 0 : highlighted_ * (track - 1) / (count - 1));
}

void ListBox::Draw(Screen& screen, bool focused, bool monochrome) const {
  constexpr ListColors kMonochromeColors{0x07, 0x70, 0x0F, 0x07};
  const ListColors& colors = monochrome ? kMonochromeColors : colors_;
  const int width = place_.Width();
  screen.FillRect(place_.left, place_.top, place_.right, place_.bottom, colors.normal, ' ');
  if (entries_.empty()) {
    std::string text = empty_text_;
    text.resize(static_cast<std::size_t>(width), ' ');
    screen.WriteAt(place_.left, place_.top, focused ? colors.highlight : colors.normal, text);
  }
  const int count = static_cast<int>(entries_.size());
  for (int r = 0; r < height() && top_ + r < count; ++r) {
    const int index = top_ + r;
    const std::string& entry = entries_[static_cast<std::size_t>(index)];
    std::string text = display_ ? display_(entry) : entry;
    text.resize(static_cast<std::size_t>(width), ' ');
    std::uint8_t attr = colors.normal;
    if (index == highlighted_) attr = focused ? colors.highlight : colors.selected;
    screen.WriteAt(place_.left, place_.top + r, attr, text);
  }
  // The scroll bar: arrows at both ends, the thumb where the highlight
  // stands in the whole list.
  const int bar = place_.right + 1;
  const int track = height() - 2;
  screen.FillRect(bar, place_.top + 1, bar, place_.bottom - 1, colors.scroll_bar, 0xB1);
  screen.WriteAt(bar, place_.top, colors.scroll_bar, "\x18");
  screen.WriteAt(bar, place_.bottom, colors.scroll_bar, "\x19");
  if (count > 0 && track > 0) screen.WriteAt(bar, ThumbRow(), colors.scroll_bar, "\xFE");
}

}  // namespace ui
