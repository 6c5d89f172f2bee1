#include <cstdint>

#include "generator/board_codes.h"

namespace generator {
namespace {

void Code(std::string& out, int number) {
  out += '|';
  out += static_cast<char>('0' + number / 10);
  out += static_cast<char>('0' + number % 10);
}

}  // namespace

std::string PipeCodedBytes(const CellGrid& grid) {
  std::string out;
  for (const std::vector<ui::Cell>& row : grid) {
    int fg = -1;
    int bg = -1;
    for (const ui::Cell& cell : row) {
      const int cell_fg = cell.attr & 0x0F;
      const int cell_bg = (cell.attr >> 4) & 0x07;
      if (cell_fg != fg) Code(out, fg = cell_fg);
      if (cell_bg != bg) Code(out, 16 + (bg = cell_bg));
      out += static_cast<char>(cell.ch);
      if (cell.ch == '|') Code(out, fg);
    }
    out += "|07|16\r\n";
  }
  return out;
}

}  // namespace generator
