#include "ui/hot_text.h"

namespace ui {

HotText ParseHotText(std::string_view marked) {
  HotText hot;
  bool in_mark = false;
  for (char c : marked) {
    if (c == '~') {
      in_mark = !in_mark;
      continue;
    }
    if (in_mark && hot.hot_pos < 0) hot.hot_pos = static_cast<int>(hot.text.size());
    hot.text.push_back(c);
  }
  return hot;
}

void WriteHotText(Screen& screen, int col, int row, const HotText& hot, std::uint8_t attr,
                  std::uint8_t hot_attr) {
  screen.WriteAt(col, row, attr, hot.text);
  if (hot.hot_pos >= 0) {
    screen.WriteAt(col + hot.hot_pos, row, hot_attr,
                   std::string_view(hot.text).substr(static_cast<std::size_t>(hot.hot_pos), 1));
  }
}

}  // namespace ui
