#include "generator/display_file.h"

#include <algorithm>
#include <cstdint>
#include <string>

// What is understood: every byte as its code page 437 glyph, except the
// controls CR, LF, BS, TAB, BEL and NUL (which show nothing), ESC, and 0x1A,
// which ends the text (what follows it is no part of the display: a SAUCE
// record, say); and the sequences ESC [ ... m (colours: 0, 1 and 22 bold
// for a bright foreground, 5 and 25 blink, 7 and 27 reverse, 30-37 and 39,
// 40-47 and 49), J (2: the screen cleared and the cursor home; 0 and 1:
// below and above the cursor), K (the row, from, up to, or all of it), H
// and f (the cursor's position), A, B, C, D (its moves), s and u (saved and
// restored). Other sequences are skipped. A glyph written in the 80th
// column leaves the cursor there, and the next glyph goes to column 1 of
// the row below (the wrap of VT100s and their heirs). Erasing fills with
// spaces in the colours in effect.

namespace generator {
namespace {

constexpr int kCols = ui::kScreenCols;
constexpr std::uint8_t kNormal = 0x07;

// ANSI numbers the colour bits red, green, blue from the lowest; DOS blue,
// green, red.
int DosColour(int ansi) { return ((ansi & 1) << 2) | (ansi & 2) | ((ansi & 4) >> 2); }

class Player {
 public:
  explicit Player(int rows) : rows_(rows) { Blank(); }

  void Play(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const auto b = static_cast<std::uint8_t>(bytes[i]);
      switch (b) {
        case 0x1A:
          return;
        case 0x00:
        case 0x07:
          break;
        case '\r':
          col_ = 1;
          pending_wrap_ = false;
          break;
        case '\n':
          LineFeed();
          break;
        case '\b':
          if (col_ > 1) --col_;
          pending_wrap_ = false;
          break;
        case '\t':
          col_ = std::min(kCols, (col_ - 1) / 8 * 8 + 9);
          pending_wrap_ = false;
          break;
        case 0x1B:
          i = Escape(bytes, i);
          break;
        default:
          Glyph(b);
      }
    }
  }

  std::vector<DisplayScreen> Finish() {
    if (screens_.empty() || !IsBlank()) screens_.push_back(current_);
    return std::move(screens_);
  }

 private:
  std::uint8_t Attr() const {
    int fg = fg_;
    int bg = bg_;
    if (reverse_) std::swap(fg, bg);
    if (bold_) fg |= 8;
    return static_cast<std::uint8_t>((blink_ ? 0x80 : 0) | (bg << 4) | fg);
  }
  ui::Cell& At(int col, int row) {
    return current_.cells[static_cast<std::size_t>((row - 1) * kCols + col - 1)];
  }
  void Blank() { current_.cells.assign(static_cast<std::size_t>(rows_ * kCols), ui::Cell{}); }
  bool IsBlank() const {
    return std::all_of(current_.cells.begin(), current_.cells.end(),
                       [](const ui::Cell& c) { return c == ui::Cell{}; });
  }
  // The screen is full: it is one of the result, and a blank one follows.
  void NextScreen() {
    screens_.push_back(current_);
    Blank();
  }

  void Glyph(std::uint8_t b) {
    if (pending_wrap_) {
      col_ = 1;
      LineFeed();
    }
    At(col_, row_) = ui::Cell{b, Attr()};
    if (col_ == kCols) {
      pending_wrap_ = true;
    } else {
      ++col_;
    }
  }
  void LineFeed() {
    pending_wrap_ = false;
    if (row_ < rows_) {
      ++row_;
      return;
    }
    NextScreen();
    row_ = 1;
  }
  void Erase(int from_col, int from_row, int to_col, int to_row) {
    for (int row = from_row; row <= to_row; ++row) {
      const int first = row == from_row ? from_col : 1;
      const int last = row == to_row ? to_col : kCols;
      for (int col = first; col <= last; ++col) At(col, row) = ui::Cell{' ', Attr()};
    }
  }

  // The sequence that starts with the ESC at `at`; returns the index of its
  // last byte.
  std::size_t Escape(std::string_view bytes, std::size_t at) {
    if (at + 1 >= bytes.size() || bytes[at + 1] != '[') return at;
    std::vector<int> params;
    std::string number;
    bool has_number = false;
    std::size_t i = at + 2;
    for (; i < bytes.size(); ++i) {
      const char c = bytes[i];
      if (c >= '0' && c <= '9') {
        if (number.size() < 6) number += c;
        has_number = true;
      } else if (c == ';') {
        params.push_back(has_number ? std::stoi(number) : -1);
        number.clear();
        has_number = false;
      } else if (c >= 0x20 && c <= 0x3F) {
        // a private marker or an intermediate: kept out of the numbers
      } else {
        break;
      }
    }
    if (i >= bytes.size()) return bytes.size() - 1;
    params.push_back(has_number ? std::stoi(number) : -1);
    Sequence(bytes[i], params);
    return i;
  }

  static int Param(const std::vector<int>& params, std::size_t index, int missing) {
    return index < params.size() && params[index] >= 0 ? params[index] : missing;
  }

  void Sequence(char command, const std::vector<int>& params) {
    const int n = std::max(1, Param(params, 0, 1));
    switch (command) {
      case 'm':
        for (std::size_t k = 0; k < params.size(); ++k) Sgr(Param(params, k, 0));
        return;
      case 'J':
        switch (Param(params, 0, 0)) {
          case 0:
            Erase(col_, row_, kCols, rows_);
            break;
          case 1:
            Erase(1, 1, col_, row_);
            break;
          case 2:
            if (!IsBlank()) NextScreen();
            Erase(1, 1, kCols, rows_);
            col_ = row_ = 1;
            break;
          default:
            break;
        }
        break;
      case 'K':
        switch (Param(params, 0, 0)) {
          case 0:
            Erase(col_, row_, kCols, row_);
            break;
          case 1:
            Erase(1, row_, col_, row_);
            break;
          case 2:
            Erase(1, row_, kCols, row_);
            break;
          default:
            break;
        }
        break;
      case 'H':
      case 'f':
        row_ = std::clamp(Param(params, 0, 1), 1, rows_);
        col_ = std::clamp(Param(params, 1, 1), 1, kCols);
        break;
      case 'A':
        row_ = std::max(1, row_ - n);
        break;
      case 'B':
        row_ = std::min(rows_, row_ + n);
        break;
      case 'C':
        col_ = std::min(kCols, col_ + n);
        break;
      case 'D':
        col_ = std::max(1, col_ - n);
        break;
      case 's':
        saved_col_ = col_;
        saved_row_ = row_;
        break;
      case 'u':
        col_ = saved_col_;
        row_ = saved_row_;
        break;
      default:
        return;
    }
    pending_wrap_ = false;
  }

  void Sgr(int code) {
    if (code == 0) {
      fg_ = kNormal;
      bg_ = 0;
      bold_ = blink_ = reverse_ = false;
    } else if (code == 1) {
      bold_ = true;
    } else if (code == 22) {
      bold_ = false;
    } else if (code == 5) {
      blink_ = true;
    } else if (code == 25) {
      blink_ = false;
    } else if (code == 7) {
      reverse_ = true;
    } else if (code == 27) {
      reverse_ = false;
    } else if (code >= 30 && code <= 37) {
      fg_ = DosColour(code - 30);
    } else if (code == 39) {
      fg_ = kNormal;
    } else if (code >= 40 && code <= 47) {
      bg_ = DosColour(code - 40);
    } else if (code == 49) {
      bg_ = 0;
    }
  }

  int rows_;
  DisplayScreen current_;
  std::vector<DisplayScreen> screens_;
  int col_ = 1;
  int row_ = 1;
  int saved_col_ = 1;
  int saved_row_ = 1;
  bool pending_wrap_ = false;
  int fg_ = kNormal;
  int bg_ = 0;
  bool bold_ = false;
  bool blink_ = false;
  bool reverse_ = false;
};

}  // namespace

std::vector<DisplayScreen> DisplayFileScreens(std::string_view bytes, int rows) {
  Player player(std::max(1, rows));
  player.Play(bytes);
  return player.Finish();
}

}  // namespace generator
