// What the renderer tests draw: the capabilities of a terminal as its
// description gives them, and random successions of screens like the
// program's.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>

#include "terminal/render/terminal_renderer.h"
#include "ui/screen.h"

namespace test_support {

inline terminal::TerminalCaps Described(int colors, bool rep, bool rep_multibyte, bool ech,
                                        bool bce, bool ind, bool ri, bool indn, bool rin,
                                        bool am = true) {
  terminal::TerminalCaps caps;
  caps.auto_margin = am;
  caps.lf_down = caps.bs_left = am;  // as every terminal described with am
  caps.colors = colors;
  caps.civis = "\033[?25l";
  caps.cnorm = "\033[?25h";
  caps.cvvis = "\033[?25h";
  caps.rep = rep;
  caps.rep_multibyte = rep_multibyte;
  caps.ech = ech;
  caps.el = ech;
  caps.bce = bce;
  caps.csr = ind || ri || indn || rin;
  caps.ind = ind;
  caps.ri = ri;
  caps.indn = indn;
  caps.rin = rin;
  caps.tabs = true;  // ht, hts and tbc: every terminal here has them
  return caps;
}

// A screen like the program's: a desktop, a framed field with striped side
// columns and a scroll bar, lines of text in the field.
class Frames {
 public:
  explicit Frames(unsigned seed) : rng_(seed) {
    const std::uint8_t glyphs[] = {' ', 0xB0, 0xB1, 0xDB, '-'};
    screen_.FillScreen(static_cast<std::uint8_t>(Pick(0x00, 0x7F)), glyphs[Pick(0, 4)]);
    left_ = Pick(1, 10);
    right_ = Pick(left_ + 10, kCols);
    for (int row = 1; row <= kRows; ++row) {
      const std::uint8_t stripe = row % 2 == 0 ? 0x30 : 0x10;
      for (int col = left_; col <= right_; ++col) screen_.At(col, row) = ui::Cell{' ', stripe};
    }
    for (int row = 1; row <= kRows; ++row) NewLine(row);
    screen_.PlaceCursor(Pick(1, kCols), Pick(1, kRows));
  }

  const ui::Screen& screen() const { return screen_; }
  // The rows changed since the last call, as a toolkit hands them on with
  // each frame.
  ui::RowSet TakeChanged() {
    const ui::RowSet changed = screen_.changed_rows();
    screen_.ClearChangedRows();
    return changed;
  }

  // The next frame: the field's text scrolled by a few lines, or edited, or
  // a part of the screen painted over.
  void Next() {
    const int kind = Pick(0, 9);
    if (kind <= 4) {
      const int top = Pick(1, kRows - 1);
      const int bottom = Pick(top + 1, kRows);
      const int by = (Pick(0, 1) == 0 ? 1 : -1) * Pick(1, std::min(4, bottom - top));
      const ui::Screen before = screen_;
      for (int row = top; row <= bottom; ++row) {
        const int from = row + by;
        if (from < top || from > bottom) {
          NewLine(row);
          continue;
        }
        for (int col = left_ + 3; col <= right_ - 3; ++col) {
          screen_.At(col, row) = before.At(col, from);
        }
      }
      const int thumb = Pick(1, kRows);
      screen_.At(right_ - 3, thumb) = ui::Cell{0x08, 0x70};
    } else if (kind <= 7) {
      for (int k = Pick(1, 20); k > 0; --k) {
        screen_.At(Pick(1, kCols), Pick(1, kRows)) = ui::Cell{
            static_cast<std::uint8_t>(Pick(' ', 0xFE)), static_cast<std::uint8_t>(Pick(0, 0xFF))};
      }
    } else {
      const int left = Pick(1, kCols);
      const int top = Pick(1, kRows);
      screen_.FillRect(left, top, Pick(left, kCols), Pick(top, kRows),
                       static_cast<std::uint8_t>(Pick(0, 0x7F)), Pick(0, 1) == 0 ? ' ' : 0xB0);
    }
    screen_.PlaceCursor(Pick(1, kCols), Pick(1, kRows));
    const ui::CursorShape shapes[] = {ui::CursorShape::kHidden, ui::CursorShape::kUnderline,
                                      ui::CursorShape::kLowerHalf};
    screen_.SetCursorShape(shapes[Pick(0, 2)]);
  }

 private:
  static constexpr int kCols = ui::kScreenCols;
  static constexpr int kRows = ui::kScreenRows;

  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }

  void NewLine(int row) {
    const int length = Pick(0, right_ - left_ - 6);
    for (int col = left_ + 3; col <= right_ - 3; ++col) {
      const bool text = col - left_ - 3 < length;
      screen_.At(col, row) = ui::Cell{static_cast<std::uint8_t>(text ? Pick('a', 'e') : ' '), 0x70};
    }
  }

  std::mt19937 rng_;
  ui::Screen screen_;
  int left_ = 1;
  int right_ = kCols;
};

}  // namespace test_support
