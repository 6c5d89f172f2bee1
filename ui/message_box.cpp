#include "ui/message_box.h"

#include <algorithm>

#include "ui/display_name.h"
#include "ui/window.h"

namespace ui {
namespace {

constexpr std::uint8_t kBoxAttr = 0x4F;   // white on red
constexpr std::uint8_t kHintAttr = 0x4E;  // yellow on red
constexpr int kMaxTextWidth = 70;

}  // namespace

int ShowMessageBox(Toolkit& toolkit, std::string_view title, const std::vector<std::string>& lines,
                   std::string_view hint) {
  std::vector<std::string> shown;
  std::size_t width = hint.size();
  for (const auto& line : lines) {
    shown.push_back(ShortenFromLeft(line, kMaxTextWidth));
    width = std::max(width, shown.back().size());
  }
  const int box_width = static_cast<int>(width) + 6;
  const int box_height = static_cast<int>(shown.size()) + 5;
  const int left = (kScreenCols - box_width) / 2 + 1;
  const int top = (kScreenRows - box_height) / 2 + 1;
  // Built by appending: g++ 12 at -O3 gives a false -Wrestrict on " " + string.
  std::string framed_title = " ";
  framed_title.append(title).append(" ");
  Window window(Rect{left, top, left + box_width - 1, top + box_height - 1}, framed_title,
                FrameStyle::kDouble, WindowColors{kBoxAttr, kBoxAttr});

  Screen& screen = toolkit.screen();
  window.Draw(screen);
  screen.ResetRegion();
  for (std::size_t i = 0; i < shown.size(); ++i) {
    screen.WriteAt(window.AbsCol(3), window.AbsRow(static_cast<int>(i) + 2), kBoxAttr, shown[i]);
  }
  screen.WriteAt(window.AbsCol(3), window.AbsRow(static_cast<int>(shown.size()) + 3), kHintAttr,
                 hint);
  screen.SetCursorShape(CursorShape::kHidden);
  int key = 0;
  for (;;) {
    const Event e = toolkit.WaitEvent();
    if (e.kind == EventKind::kKey) key = e.key;
    if (e.kind == EventKind::kKey || e.kind == EventKind::kMouseDown) break;
  }
  window.Remove(screen);
  return key;
}

}  // namespace ui
