#include <cstdint>

#include "generator/board_codes.h"
#include "ui/cp437.h"

namespace generator {
namespace {

int AnsiNumber(int dos) { return ((dos & 1) << 2) | (dos & 2) | ((dos & 4) >> 2); }

void Colour(std::string& out, int attr) {
  out += "\x1b[0;";
  if (attr & 0x08) out += "1;";
  if (attr & 0x80) out += "5;";
  out += static_cast<char>('0' + 3);
  out += static_cast<char>('0' + AnsiNumber(attr & 7));
  out += ';';
  out += '4';
  out += static_cast<char>('0' + AnsiNumber((attr >> 4) & 7));
  out += 'm';
}

}  // namespace

std::string AnsiCodedBytes(const CellGrid& grid, Charset charset, bool clear_screen) {
  std::string out;
  if (clear_screen) out += "\x1b[2J";
  for (const std::vector<ui::Cell>& row : grid) {
    int attr = -1;
    for (const ui::Cell& cell : row) {
      if (cell.attr != attr) Colour(out, attr = cell.attr);
      if (charset == Charset::kUtf8) {
        ui::AppendCp437AsUtf8(out, cell.ch);
      } else {
        out += static_cast<char>(cell.ch);
      }
    }
    out += "\x1b[0m\r\n";
  }
  return out;
}

}  // namespace generator
