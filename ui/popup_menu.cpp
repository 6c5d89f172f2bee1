#include "ui/popup_menu.h"

#include <algorithm>
#include <optional>

#include "ui/hot_text.h"

namespace ui {
namespace {

struct MenuColors {
  std::uint8_t window;
  std::uint8_t bar;
  std::uint8_t title;
  std::uint8_t shadow;
  std::uint8_t normal;
  std::uint8_t normal_hot;
  std::uint8_t highlight;
  std::uint8_t highlight_hot;
};
constexpr MenuColors kColorScheme{0x1F, 0x17, 0x1E, 0x07, 0x1F, 0x1E, 0x4F, 0x4E};
// On a monochrome display only the highlighted item is in reverse video,
// between two markers.
constexpr MenuColors kMonochromeScheme{0x07, 0x07, 0x0F, 0x07, 0x07, 0x0F, 0x70, 0x7F};
constexpr const char* kMarkerBefore = "\x10";  // a triangle pointing right
constexpr const char* kMarkerAfter = "\x11";   // and one pointing left
constexpr int kTitleBarRows = 3;

int UpperCase(int key) { return (key >= 'a' && key <= 'z') ? key - 'a' + 'A' : key; }

}  // namespace

PopupMenu::PopupMenu(MenuSettings settings, std::vector<MenuLine> lines)
    : settings_(std::move(settings)), lines_(std::move(lines)) {
  for (const auto& line : lines_) {
    if (!line.blank) {
      text_width_ = std::max(text_width_, static_cast<int>(ParseHotText(line.text).text.size()));
    }
  }
  const int width = text_width_ + 1 + 2 * settings_.margin + 2;
  const int height = static_cast<int>(lines_.size()) + kTitleBarRows + 1;
  const int left = std::max(1, (kScreenCols - width) / 2);
  const int top = std::max(1, (kScreenRows - height) / 2);
  place_ = Rect{left, top, left + width - 1, top + height - 1};
}

Rect PopupMenu::Interior() const {
  return Rect{place_.left + 1, place_.top + kTitleBarRows, place_.right - 1, place_.bottom};
}

void PopupMenu::DrawWindow(Screen& screen) {
  const MenuColors& colors = monochrome_ ? kMonochromeScheme : kColorScheme;
  {
    const RegionScope absolute(screen, kWholeScreen);
    const Rect& p = place_;
    screen.PaintAttr(p.right + 1, p.top + 1, p.right + 2, p.bottom, colors.shadow);
    screen.PaintAttr(p.left + 2, p.bottom + 1, p.right + 2, p.bottom + 1, colors.shadow);
    screen.FillRect(p.left, p.top, p.right, p.bottom, colors.window, ' ');
    screen.FillRect(p.left, p.top, p.right, p.top, colors.bar, 0xDF);
    screen.FillRect(p.left, p.top + 2, p.right, p.top + 2, colors.bar, '_');
    const int title_len = static_cast<int>(settings_.title.size());
    screen.WriteAt(p.left + std::max(0, (p.Width() - title_len) / 2), p.top + 1, colors.title,
                   settings_.title);
  }
  screen.SetRegion(Interior());
  screen.SetTextAttr(colors.window);
  screen.ClearRegion();
  for (int line = 1; line <= static_cast<int>(lines_.size()); ++line) DrawLine(screen, line);
}

void PopupMenu::DrawLine(Screen& screen, int line) const {
  const MenuLine& item = lines_[static_cast<std::size_t>(line - 1)];
  if (item.blank) return;
  const RegionScope absolute(screen, kWholeScreen);
  const MenuColors& colors = monochrome_ ? kMonochromeScheme : kColorScheme;
  const bool lit = line == highlighted_;
  const int col = place_.left + 1 + settings_.margin;
  const int row = place_.top + kTitleBarRows - 1 + line;
  WriteHotText(screen, col, row, ParseHotText(item.text), lit ? colors.highlight : colors.normal,
               lit ? colors.highlight_hot : colors.normal_hot);
  if (monochrome_) {
    // Just outside the text: in the margin, and in the column every item
    // keeps after its text.
    screen.WriteAt(col - 1, row, colors.window, lit ? kMarkerBefore : " ");
    screen.WriteAt(col + text_width_, row, colors.window, lit ? kMarkerAfter : " ");
  }
}

void PopupMenu::Highlight(Screen& screen, int line) {
  if (line == highlighted_) return;
  const int old = highlighted_;
  highlighted_ = line;
  DrawLine(screen, old);
  DrawLine(screen, line);
}

int PopupMenu::LineAt(int col, int row) const {
  const Rect interior = Interior();
  if (!interior.Contains(col, row)) return 0;
  const int line = row - interior.top + 1;
  if (line > static_cast<int>(lines_.size())) return 0;
  return lines_[static_cast<std::size_t>(line - 1)].blank ? 0 : line;
}

int PopupMenu::NextItem(int from, int step) const {
  const int count = static_cast<int>(lines_.size());
  int line = from;
  for (int i = 0; i < count; ++i) {
    line = (line - 1 + step + count) % count + 1;
    if (!lines_[static_cast<std::size_t>(line - 1)].blank) return line;
  }
  return from;
}

void PopupMenu::MoveTo(Screen& screen, int left, int top) {
  const Rect& area = settings_.move_area;
  const int width = place_.Width();
  const int height = place_.Height();
  left = std::clamp(left, area.left, std::max(area.left, area.right - width + 1));
  top = std::clamp(top, area.top, std::max(area.top, area.bottom - height + 1));
  if (left == place_.left && top == place_.top) return;
  // The cells beneath come back, but the cursor stays as the run set it.
  const CursorShape shape = screen.cursor_shape();
  screen.Restore(beneath_);
  place_ = Rect{left, top, left + width - 1, top + height - 1};
  DrawWindow(screen);
  screen.SetCursorShape(shape);
}

void PopupMenu::DrawFirst(Toolkit& toolkit) {
  Screen& screen = toolkit.screen();
  const int first = NextItem(static_cast<int>(lines_.size()), 1);
  if (highlighted_ < 1 || highlighted_ > static_cast<int>(lines_.size()) ||
      lines_[static_cast<std::size_t>(highlighted_ - 1)].blank) {
    highlighted_ = first;
  }
  beneath_ = screen.Save();
  monochrome_ = toolkit.monochrome();
  DrawWindow(screen);
  toolkit.ShowMouse();
  drawn_ = true;
}

void PopupMenu::Draw(Toolkit& toolkit) {
  if (!drawn_) DrawFirst(toolkit);
}

unsigned PopupMenu::HighlightedCode() const {
  return lines_[static_cast<std::size_t>(highlighted_ - 1)].code;
}

std::optional<unsigned> PopupMenu::OnKey(Toolkit& toolkit, int key) {
  Screen& screen = toolkit.screen();
  const int upper = UpperCase(key);
  for (int line = 1; line <= static_cast<int>(lines_.size()); ++line) {
    const MenuLine& item = lines_[static_cast<std::size_t>(line - 1)];
    if (!item.blank && upper < key::kExtended && UpperCase(item.hot_key) == upper) {
      Highlight(screen, line);
      return item.code;
    }
  }
  switch (key) {
    case key::kEnter:
      return HighlightedCode();
    case key::kEsc:
      return 0;
    case key::kDown:
      Highlight(screen, NextItem(highlighted_, 1));
      break;
    case key::kUp:
      Highlight(screen, NextItem(highlighted_, -1));
      break;
    case key::kHome:
      Highlight(screen, NextItem(static_cast<int>(lines_.size()), 1));
      break;
    case key::kEnd:
      Highlight(screen, NextItem(1, -1));
      break;
    case key::kF1:
      toolkit.Beep();
      break;
    default:
      break;
  }
  return std::nullopt;
}

std::optional<unsigned> PopupMenu::OnMouse(Screen& screen, const Event& e, Press& press) {
  switch (press.held) {
    case Press::Held::kNothing:
      if (e.kind != EventKind::kMouseDown) break;
      if (e.row == place_.top && e.col >= place_.left && e.col <= place_.right) {
        press = {Press::Held::kWindow, e.col - place_.left, e.row - place_.top};
      } else if (const int pressed = LineAt(e.col, e.row); pressed != 0) {
        press.held = Press::Held::kItem;
        Highlight(screen, pressed);
      }
      break;
    case Press::Held::kItem:
      if (e.kind == EventKind::kMouseUp) return HighlightedCode();
      if (e.kind == EventKind::kMouseDrag || e.kind == EventKind::kMouseDown) {
        const int over = LineAt(e.col, e.row);
        if (over != 0) Highlight(screen, over);
      }
      break;
    case Press::Held::kWindow:
      if (e.kind == EventKind::kMouseUp) press.held = Press::Held::kNothing;
      if (e.kind == EventKind::kMouseDrag) {
        MoveTo(screen, e.col - press.grab_dx, e.row - press.grab_dy);
      }
      break;
  }
  return std::nullopt;
}

unsigned PopupMenu::Run(Toolkit& toolkit) {
  if (!drawn_) DrawFirst(toolkit);
  // A monochrome display keeps its cursor as it is.
  if (!toolkit.monochrome()) toolkit.screen().SetCursorShape(CursorShape::kHidden);
  Press press;
  for (;;) {
    const Event e = toolkit.WaitEvent();
    std::optional<unsigned> chosen;
    if (e.kind == EventKind::kKey) {
      // A key ends whatever the button held: the terminal may never report
      // the release (the pointer left its window), and the keys must work.
      press.held = Press::Held::kNothing;
      chosen = OnKey(toolkit, e.key);
    } else {
      chosen = OnMouse(toolkit.screen(), e, press);
    }
    if (chosen) return *chosen;
  }
}

}  // namespace ui
