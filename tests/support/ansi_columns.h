// What a terminal shows of a row of an ANSI display file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace test_support {

// The row without its CSI sequences (ESC "[" parameters, then a final byte
// from 0x40 to 0x7E). Every other byte is one code page 437 character.
inline std::string VisibleText(std::string_view row) {
  std::string shown;
  for (std::size_t i = 0; i < row.size(); ++i) {
    if (row[i] == '\x1b' && i + 1 < row.size() && row[i + 1] == '[') {
      i += 2;
      while (i < row.size() && !(row[i] >= 0x40 && row[i] <= 0x7E)) ++i;
      continue;
    }
    shown += row[i];
  }
  return shown;
}

inline std::size_t VisibleColumns(std::string_view row) { return VisibleText(row).size(); }

}  // namespace test_support
