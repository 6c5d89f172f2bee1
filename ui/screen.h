// ui/: the text-mode toolkit: the screen model, keys and events, windows,
// menus and forms. It draws into the screen model and reads events from a
// Backend; it never talks to a terminal itself.
//
// The text screen as a model: 80 x 25 cells of a code-page-437 byte and an
// attribute byte (background x 16 + foreground), the text cursor and the
// writing region. Every widget draws here; a backend presents it.
//
// Coordinates are 1-based, column 1..80 and row 1..25. Positioned writes,
// rectangle fills and console output are relative to the writing region and
// clipped to it: a write that falls outside is dropped, never an error.
//
// The screen notes the rows whose cells changed since the toolkit last
// presented it, so that a backend compares only those with what it shows.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace ui {

constexpr int kScreenCols = 80;
constexpr int kScreenRows = 25;

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

// A rectangle of screen cells, inclusive on every side.
struct Rect {
  int left = 1;
  int top = 1;
  int right = kScreenCols;
  int bottom = kScreenRows;
  int Width() const { return right - left + 1; }
  int Height() const { return bottom - top + 1; }
  bool Contains(int col, int row) const {
    return col >= left && col <= right && row >= top && row <= bottom;
  }
  bool operator==(const Rect&) const = default;
};

constexpr Rect kWholeScreen{1, 1, kScreenCols, kScreenRows};

enum class CursorShape { kHidden, kUnderline, kLowerHalf };

using CellGrid = std::array<Cell, kScreenCols * kScreenRows>;

// A set of screen rows: bit (row - 1) for each row in it.
using RowSet = std::uint32_t;
constexpr RowSet kAllRows = (RowSet{1} << kScreenRows) - 1;
constexpr RowSet RowBit(int row) { return RowSet{1} << (row - 1); }

// A copy of the screen with the state that goes with it.
struct ScreenImage {
  CellGrid cells{};
  int cursor_col = 1;
  int cursor_row = 1;
  CursorShape cursor_shape = CursorShape::kUnderline;
  Rect region = kWholeScreen;
  std::uint8_t text_attr = 0x07;
  bool operator==(const ScreenImage&) const = default;
};

class Screen {
 public:
  Screen();

  // Every cell of the screen, whatever the writing region.
  void FillScreen(std::uint8_t attr, std::uint8_t ch);
  // A rectangle in region coordinates.
  void FillRect(int left, int top, int right, int bottom, std::uint8_t attr, std::uint8_t ch);
  // Text from (col, row) of the region, each byte in `attr`. The cursor stays.
  void WriteAt(int col, int row, std::uint8_t attr, std::string_view text);
  // Text from column (80 - length) div 2 of the row, or column 1 when that is
  // less than 1.
  void WriteCentered(int row, std::uint8_t attr, std::string_view text);
  // Sets only the attribute of the cells of a rectangle (shadows).
  void PaintAttr(int left, int top, int right, int bottom, std::uint8_t attr);

  // Console output: text colour, cursor moves and writes at the cursor.
  void SetTextAttr(std::uint8_t attr) { text_attr_ = attr; }
  void SetTextColor(int foreground, int background);
  std::uint8_t text_attr() const { return text_attr_; }
  // Cursor to (col, row) of the region; ignored outside it.
  void GotoXY(int col, int row);
  // Writes at the cursor in the text colour and moves the cursor past the
  // text; bytes past the region's right edge are dropped.
  void Write(std::string_view text);
  // Fills the region with spaces in the text colour; cursor to its (1, 1).
  void ClearRegion();

  void SetCursorShape(CursorShape shape) { cursor_shape_ = shape; }
  CursorShape cursor_shape() const { return cursor_shape_; }
  // The cursor in absolute screen coordinates.
  int cursor_col() const { return cursor_col_; }
  int cursor_row() const { return cursor_row_; }
  // Places the cursor in absolute coordinates, whatever the region.
  void PlaceCursor(int col, int row);

  void SetRegion(const Rect& region);
  void ResetRegion() { region_ = kWholeScreen; }
  const Rect& region() const { return region_; }

  ScreenImage Save() const;
  void Restore(const ScreenImage& image);

  // Absolute access, for backends and tests.
  const Cell& At(int col, int row) const { return cells_[Index(col, row)]; }
  // A cell to change: its row counts as changed.
  Cell& At(int col, int row) {
    changed_rows_ |= RowBit(row);
    return cells_[Index(col, row)];
  }
  const CellGrid& cells() const { return cells_; }

  // The rows with a cell that changed since the last ClearChangedRows() (a
  // new screen: all of them). A write that leaves a cell as it was changes
  // nothing; a row changed and changed back stays in the set.
  RowSet changed_rows() const { return changed_rows_; }
  void ClearChangedRows() { changed_rows_ = 0; }
  // The characters of a row from `col` on, `count` of them, as bytes.
  std::string Text(int col, int row, int count) const;

 private:
  static int Index(int col, int row) { return (row - 1) * kScreenCols + (col - 1); }
  // Writes one byte at an absolute cell if it lies inside the region.
  void Put(int abs_col, int abs_row, std::uint8_t attr, std::uint8_t ch);
  // Sets the cells left..right of `row` (absolute, inside the screen) to
  // `cell`, noting the row when one of them changes.
  void FillSpan(int left, int right, int row, Cell cell);
  // Sets one cell, noting its row when it changes.
  void Set(int abs_col, int abs_row, Cell cell) {
    Cell& old = cells_[Index(abs_col, abs_row)];
    if (old == cell) return;
    old = cell;
    changed_rows_ |= RowBit(abs_row);
  }

  CellGrid cells_{};
  int cursor_col_ = 1;
  int cursor_row_ = 1;
  CursorShape cursor_shape_ = CursorShape::kUnderline;
  Rect region_ = kWholeScreen;
  std::uint8_t text_attr_ = 0x07;
  RowSet changed_rows_ = kAllRows;
};

// Sets the writing region for as long as it lives, then puts back the one
// that was set before.
class RegionScope {
 public:
  RegionScope(Screen& screen, const Rect& region) : screen_(screen), saved_(screen.region()) {
    screen_.SetRegion(region);
  }
  ~RegionScope() { screen_.SetRegion(saved_); }
  RegionScope(const RegionScope&) = delete;
  RegionScope& operator=(const RegionScope&) = delete;

 private:
  Screen& screen_;
  Rect saved_;
};

}  // namespace ui
