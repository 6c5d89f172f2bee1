/*
 * Draws a framed box into the screen model and can take it away again. Draw stores the screen's
 * image in beneath_ before touching a cell, and Remove writes that image back and drops it.
 * Overlapping windows should therefore be removed in the reverse order of drawing.
 */
#include "ui/window.h"

namespace ui {

Window::Window(Rect place, std::string title, FrameStyle frame, WindowColors colors)
    : place_(place), title_(std::move(title)), frame_(frame), colors_(colors) {}

Rect Window::Interior() const {
  if (frame_ == FrameStyle::kNone) return place_;
  return Rect{place_.left + 1, place_.top + 1, place_.right - 1, place_.bottom - 1};
}

void Window::Draw(Screen& screen) {
  // Must come before the first fill. Drawing again without Remove in between would replace the
  // image with one that already contains this window.
  beneath_ = screen.Save();
  // place_ is in whole-screen coordinates, so the caller's writing region must not apply while the
  // box is drawn.
  const RegionScope whole(screen, kWholeScreen);
  const Rect& p = place_;
  screen.FillRect(p.left, p.top, p.right, p.bottom, colors_.frame, ' ');
  if (frame_ != FrameStyle::kNone) {
    const bool single = frame_ == FrameStyle::kSingle;
    const std::uint8_t tl = single ? 0xDA : 0xC9, tr = single ? 0xBF : 0xBB;
    const std::uint8_t bl = single ? 0xC0 : 0xC8, br = single ? 0xD9 : 0xBC;
    const std::uint8_t h = single ? 0xC4 : 0xCD, v = single ? 0xB3 : 0xBA;
    screen.FillRect(p.left + 1, p.top, p.right - 1, p.top, colors_.frame, h);
    screen.FillRect(p.left + 1, p.bottom, p.right - 1, p.bottom, colors_.frame, h);
    screen.FillRect(p.left, p.top + 1, p.left, p.bottom - 1, colors_.frame, v);
    screen.FillRect(p.right, p.top + 1, p.right, p.bottom - 1, colors_.frame, v);
    screen.FillRect(p.left, p.top, p.left, p.top, colors_.frame, tl);
    screen.FillRect(p.right, p.top, p.right, p.top, colors_.frame, tr);
    screen.FillRect(p.left, p.bottom, p.left, p.bottom, colors_.frame, bl);
    screen.FillRect(p.right, p.bottom, p.right, p.bottom, colors_.frame, br);
  }
  if (!title_.empty()) {
    const int width = p.Width();
    const int len = static_cast<int>(title_.size());
    // A 5-character title in a width of 20 starts 7 columns in; one as wide as the box or wider
    // starts at the left edge and is cut to fit.
    const int col = p.left + (len < width ? (width - len) / 2 : 0);
    screen.WriteAt(col, p.top, colors_.title, title_.substr(0, static_cast<std::size_t>(width)));
  }
}

void Window::Remove(Screen& screen) {
  if (!beneath_) return;
  screen.Restore(*beneath_);
  beneath_.reset();
}

}  // namespace ui
