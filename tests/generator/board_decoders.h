// Small decoders of the boards' colour codes, written from the packages'
// documentation and independent of the program's encoders: each turns a
// coded display file into the cells that a board shows an ANSI caller.
#pragma once

#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/cp437.h"
#include "ui/screen.h"

namespace generator {

// A cell as a caller sees it: the character (Unicode), the colours as ANSI
// indexes (a bright foreground 8 to 15), -1 for the terminal's default; the
// foreground of a blank does not show and is -1.
struct SeenCell {
  char32_t ch = U' ';
  int fg = -1;
  int bg = -1;
  bool operator==(const SeenCell&) const = default;
};

using SeenRows = std::vector<std::vector<SeenCell>>;

inline int AnsiIndex(int dos) {
  return ((dos & 1) << 2) | (dos & 2) | ((dos & 4) >> 2) | (dos & 8);
}

// The screen of a decoder: glyphs at the cursor, CR, LF and a clear.
class SeenScreen {
 public:
  void Put(std::uint8_t b, int dos_fg, int dos_bg) {
    if (b == '\r') {
      col_ = 0;
      return;
    }
    if (b == '\n') {
      ++row_;
      return;
    }
    Grow();
    if (col_ >= ui::kScreenCols) return;
    SeenCell& cell = rows_[static_cast<std::size_t>(row_)][static_cast<std::size_t>(col_++)];
    cell.ch = ui::Cp437ToUnicode(b);
    cell.fg = cell.ch == U' ' ? -1 : AnsiIndex(dos_fg);
    cell.bg = AnsiIndex(dos_bg & 7);
  }
  void Clear() {
    rows_.clear();
    row_ = col_ = 0;
  }
  SeenRows Rows() && {
    while (!rows_.empty() && rows_.back() == std::vector<SeenCell>(ui::kScreenCols))
      rows_.pop_back();
    return std::move(rows_);
  }

 private:
  void Grow() {
    while (static_cast<int>(rows_.size()) <= row_) rows_.emplace_back(ui::kScreenCols);
  }
  SeenRows rows_;
  int row_ = 0;
  int col_ = 0;
};

// Pipe codes: "|" and two digits, 00-15 the foreground, 16-23 the
// background; anything else after a "|" leaves it an ordinary character.
inline SeenRows DecodePipeCodes(std::string_view bytes) {
  SeenScreen screen;
  int fg = 7, bg = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '|' && i + 2 < bytes.size() && std::isdigit(bytes[i + 1]) &&
        std::isdigit(bytes[i + 2])) {
      const int code = (bytes[i + 1] - '0') * 10 + (bytes[i + 2] - '0');
      if (code < 16) {
        fg = code;
        i += 2;
        continue;
      }
      if (code < 24) {
        bg = code - 16;
        i += 2;
        continue;
      }
    }
    screen.Put(static_cast<std::uint8_t>(bytes[i]), fg, bg);
  }
  return std::move(screen).Rows();
}

// Synchronet's Ctrl-A codes: a colour letter sets the foreground's colour
// and keeps its intensity, H makes it high, N is light grey on black, 0-7
// the background (in ANSI's order), L clears the screen, A is a Ctrl-A
// itself; others show nothing.
inline SeenRows DecodeCtrlA(std::string_view bytes) {
  SeenScreen screen;
  const std::string letters = "KBGCRMYW";
  int fg = 7, bg = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\x01') {
      screen.Put(static_cast<std::uint8_t>(bytes[i]), fg, bg);
      continue;
    }
    if (++i >= bytes.size()) break;
    const char op = static_cast<char>(std::toupper(static_cast<unsigned char>(bytes[i])));
    if (const auto at = letters.find(op); at != std::string::npos) {
      fg = (fg & 8) | static_cast<int>(at);
    } else if (op == 'H') {
      fg |= 8;
    } else if (op == 'N') {
      fg = 7;
      bg = 0;
    } else if (op >= '0' && op <= '7') {
      bg = AnsiIndex(op - '0');  // the same swap of red and blue both ways
    } else if (op == 'L') {
      screen.Clear();
    } else if (op == 'A') {
      screen.Put(0x01, fg, bg);
    }
  }
  return std::move(screen).Rows();
}

// PCBoard's @X codes: "@X" and two hex digits, background then foreground;
// "@CLS@" clears the screen.
inline SeenRows DecodeAtX(std::string_view bytes) {
  SeenScreen screen;
  int fg = 7, bg = 0;
  auto hex = [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
           : c >= 'A' && c <= 'F'                      ? c - 'A' + 10
                                                       : -1;
  };
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes.substr(i, 5) == "@CLS@") {
      screen.Clear();
      i += 4;
      continue;
    }
    if (bytes[i] == '@' && i + 3 < bytes.size() && bytes[i + 1] == 'X' && hex(bytes[i + 2]) >= 0 &&
        hex(bytes[i + 3]) >= 0) {
      bg = hex(bytes[i + 2]);
      fg = hex(bytes[i + 3]);
      i += 3;
      continue;
    }
    screen.Put(static_cast<std::uint8_t>(bytes[i]), fg, bg);
  }
  return std::move(screen).Rows();
}

}  // namespace generator
