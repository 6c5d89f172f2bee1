#include <cstdint>

#include "generator/board_codes.h"

namespace generator {
namespace {

void Code(std::string& out, int attr) {
  constexpr char kHex[] = "0123456789ABCDEF";
  out += "@X";
  out += kHex[(attr >> 4) & 0x0F];
  out += kHex[attr & 0x0F];
}

}  // namespace

std::string PcboardCodedBytes(const CellGrid& grid, bool clear_screen) {
  std::string out;
  if (clear_screen) out += "@CLS@";
  for (const std::vector<ui::Cell>& row : grid) {
    int attr = -1;
    for (const ui::Cell& cell : row) {
      if (cell.attr != attr) Code(out, attr = cell.attr);
      out += static_cast<char>(cell.ch);
      if (cell.ch == '@') Code(out, attr);
    }
    out += "@X07\r\n";
  }
  return out;
}

}  // namespace generator
