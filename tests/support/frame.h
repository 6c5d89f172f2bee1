// Reading a frame the scripted backend kept (a ui::ScreenImage) by screen
// cell, 1-based as on the screen.
#pragma once

#include <cstddef>
#include <string>

#include "ui/screen.h"

namespace test_support {

inline const ui::Cell& CellAt(const ui::ScreenImage& frame, int col, int row) {
  return frame.cells[static_cast<std::size_t>((row - 1) * ui::kScreenCols + (col - 1))];
}

// The characters of row `row` from column `col` on, `count` of them or up to
// the right edge.
inline std::string TextAt(const ui::ScreenImage& frame, int col, int row, int count) {
  std::string text;
  for (int c = col; c < col + count && c <= ui::kScreenCols; ++c) {
    text += static_cast<char>(CellAt(frame, c, row).ch);
  }
  return text;
}

// The whole frame as text, a line of 80 characters for each row.
inline std::string FrameText(const ui::ScreenImage& frame) {
  std::string text;
  for (int row = 1; row <= ui::kScreenRows; ++row) {
    text += TextAt(frame, 1, row, ui::kScreenCols);
    text += '\n';
  }
  return text;
}

}  // namespace test_support
