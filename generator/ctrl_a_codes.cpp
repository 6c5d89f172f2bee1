#include <cstdint>

#include "generator/board_codes.h"

namespace generator {
namespace {

constexpr char kCtrlA = '\x01';
// By DOS colour number: black, blue, green, cyan, red, magenta, brown, grey.
constexpr char kForeground[] = "KBGCRMYW";
// Backgrounds are numbered in ANSI's order: black, red, green, brown, blue,
// magenta, cyan, grey.
int AnsiNumber(int dos) { return ((dos & 1) << 2) | (dos & 2) | ((dos & 4) >> 2); }

void Code(std::string& out, char operand) {
  out += kCtrlA;
  out += operand;
}

// The foreground's colour and, when bright, its high intensity, written
// again: it changes nothing.
void Foreground(std::string& out, int fg) {
  Code(out, kForeground[fg & 7]);
  if (fg & 8) Code(out, 'H');
}

}  // namespace

std::string CtrlACodedBytes(const CellGrid& grid, bool clear_screen) {
  std::string out;
  if (clear_screen) Code(out, 'L');
  for (const std::vector<ui::Cell>& row : grid) {
    int fg = -1;
    int bg = -1;
    for (const ui::Cell& cell : row) {
      const int cell_fg = cell.attr & 0x0F;
      const int cell_bg = (cell.attr >> 4) & 0x07;
      if (fg < 0 || ((fg & 8) && !(cell_fg & 8))) {
        // High intensity goes only with Normal, which also takes the
        // background back to black.
        Code(out, 'N');
        Foreground(out, fg = cell_fg);
        if (cell_bg != 0) Code(out, static_cast<char>('0' + AnsiNumber(cell_bg)));
        bg = cell_bg;
      } else {
        if (cell_fg != fg) Foreground(out, fg = cell_fg);
        if (cell_bg != bg) Code(out, static_cast<char>('0' + AnsiNumber(bg = cell_bg)));
      }
      if (cell.ch == kCtrlA) {
        Code(out, 'A');
        continue;
      }
      out += static_cast<char>(cell.ch);
      if (cell.ch == '@') Foreground(out, fg);
    }
    Code(out, 'N');
    out += "\r\n";
  }
  return out;
}

}  // namespace generator
