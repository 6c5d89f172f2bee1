#include "ui/screen.h"

#include <algorithm>
#include <cstring>

namespace ui {

Screen::Screen() { cells_.fill(Cell{' ', 0x07}); }

void Screen::FillSpan(int left, int right, int row, Cell cell) {
  Cell* const first = &cells_[Index(left, row)];
  Cell* const end = first + (right - left + 1);
  if (std::all_of(first, end, [cell](const Cell& c) { return c == cell; })) return;
  std::fill(first, end, cell);
  changed_rows_ |= RowBit(row);
}

void Screen::FillScreen(std::uint8_t attr, std::uint8_t ch) {
  for (int row = 1; row <= kScreenRows; ++row) FillSpan(1, kScreenCols, row, Cell{ch, attr});
}

void Screen::Put(int abs_col, int abs_row, std::uint8_t attr, std::uint8_t ch) {
  if (!region_.Contains(abs_col, abs_row)) return;
  Set(abs_col, abs_row, Cell{ch, attr});
}

void Screen::FillRect(int left, int top, int right, int bottom, std::uint8_t attr,
                      std::uint8_t ch) {
  // In absolute coordinates, clipped to the region.
  const int abs_left = std::max(region_.left + left - 1, region_.left);
  const int abs_right = std::min(region_.left + right - 1, region_.right);
  const int abs_top = std::max(region_.top + top - 1, region_.top);
  const int abs_bottom = std::min(region_.top + bottom - 1, region_.bottom);
  if (abs_left > abs_right) return;
  for (int row = abs_top; row <= abs_bottom; ++row) {
    FillSpan(abs_left, abs_right, row, Cell{ch, attr});
  }
}

void Screen::PaintAttr(int left, int top, int right, int bottom, std::uint8_t attr) {
  for (int row = top; row <= bottom; ++row) {
    for (int col = left; col <= right; ++col) {
      const int abs_col = region_.left + col - 1;
      const int abs_row = region_.top + row - 1;
      if (region_.Contains(abs_col, abs_row)) {
        Set(abs_col, abs_row, Cell{cells_[Index(abs_col, abs_row)].ch, attr});
      }
    }
  }
}

void Screen::WriteAt(int col, int row, std::uint8_t attr, std::string_view text) {
  const int abs_row = region_.top + row - 1;
  if (abs_row < region_.top || abs_row > region_.bottom || text.empty()) return;
  // The bytes that land inside the region's columns, clipped once.
  const int abs_col = region_.left + col - 1;
  const auto size = static_cast<long long>(text.size());
  const long long first = std::max<long long>(0, region_.left - abs_col);
  const long long end = std::min<long long>(size, region_.right - abs_col + 1);
  for (long long i = first; i < end; ++i) {
    Set(abs_col + static_cast<int>(i), abs_row,
        Cell{static_cast<std::uint8_t>(text[static_cast<std::size_t>(i)]), attr});
  }
}

void Screen::WriteCentered(int row, std::uint8_t attr, std::string_view text) {
  const int col = std::max(1, (kScreenCols - static_cast<int>(text.size())) / 2);
  WriteAt(col, row, attr, text);
}

void Screen::SetTextColor(int foreground, int background) {
  text_attr_ = static_cast<std::uint8_t>(((background & 0x0F) << 4) | (foreground & 0x0F));
}

void Screen::GotoXY(int col, int row) {
  const int abs_col = region_.left + col - 1;
  const int abs_row = region_.top + row - 1;
  if (!region_.Contains(abs_col, abs_row)) return;
  cursor_col_ = abs_col;
  cursor_row_ = abs_row;
}

void Screen::Write(std::string_view text) {
  for (char c : text) {
    Put(cursor_col_, cursor_row_, text_attr_, static_cast<std::uint8_t>(c));
    if (cursor_col_ <= region_.right) ++cursor_col_;
  }
  // The cursor may rest one past the region's right edge, as after writing
  // the region's last column; it never leaves the screen.
  cursor_col_ = std::min(cursor_col_, kScreenCols);
}

void Screen::ClearRegion() {
  for (int row = region_.top; row <= region_.bottom; ++row) {
    FillSpan(region_.left, region_.right, row, Cell{' ', text_attr_});
  }
  cursor_col_ = region_.left;
  cursor_row_ = region_.top;
}

void Screen::PlaceCursor(int col, int row) {
  cursor_col_ = std::clamp(col, 1, kScreenCols);
  cursor_row_ = std::clamp(row, 1, kScreenRows);
}

void Screen::SetRegion(const Rect& region) {
  Rect r = region;
  r.left = std::clamp(r.left, 1, kScreenCols);
  r.right = std::clamp(r.right, r.left, kScreenCols);
  r.top = std::clamp(r.top, 1, kScreenRows);
  r.bottom = std::clamp(r.bottom, r.top, kScreenRows);
  region_ = r;
}

ScreenImage Screen::Save() const {
  return ScreenImage{cells_, cursor_col_, cursor_row_, cursor_shape_, region_, text_attr_};
}

void Screen::Restore(const ScreenImage& image) {
  for (int row = 1; row <= kScreenRows; ++row) {
    const auto first = static_cast<std::size_t>(Index(1, row));
    // Cells are two bytes and nothing else, so rows compare as bytes.
    if (std::memcmp(&cells_[first], &image.cells[first], sizeof(Cell) * kScreenCols) != 0) {
      changed_rows_ |= RowBit(row);
    }
  }
  cells_ = image.cells;
  cursor_col_ = image.cursor_col;
  cursor_row_ = image.cursor_row;
  cursor_shape_ = image.cursor_shape;
  region_ = image.region;
  text_attr_ = image.text_attr;
}

std::string Screen::Text(int col, int row, int count) const {
  std::string out;
  for (int c = col; c < col + count && c <= kScreenCols; ++c) {
    out.push_back(static_cast<char>(At(c, row).ch));
  }
  return out;
}

}  // namespace ui
