// The renderer's bytes played on a small terminal emulator of the sequences
// it sends (cursor moves, SGR, scroll region, SU/SD, IND/RI, REP, ECH,
// autowrap): for random successions of frames, with every set of
// capabilities, the emulator must show each frame exactly as a full repaint
// cell by cell shows it.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "random_frames.h"
#include "terminal/render/terminal_renderer.h"
#include "ui/cp437.h"

namespace terminal {
namespace {

using test_support::Described;
using test_support::Frames;

constexpr int kCols = ui::kScreenCols;
constexpr int kRows = ui::kScreenRows;

struct VtCell {
  char32_t ch = ' ';
  int fg = -1;  // -1: the terminal's default
  int bg = -1;
  bool bold = false;
  bool reverse = false;
};

// Cells that look the same: the foreground of a space does not show.
bool LookAlike(const VtCell& a, const VtCell& b) {
  if (a.ch != b.ch || a.bg != b.bg || a.reverse != b.reverse) return false;
  return a.ch == ' ' || (a.fg == b.fg && a.bold == b.bold);
}

// An 80 x 25 terminal (or 80 x `rows`) in the manner of xterm: a pending wrap after the last
// column, the scroll region homing the cursor, erasing in the current
// background where `bce`. REP stops at the right margin, as tmux's does, and
// without `repeats_multibyte` it repeats only a character of one byte (tmux
// 3.3). A sequence it does not know fails the test.
class MiniTerminal {
 public:
  MiniTerminal(bool bce, bool repeats_multibyte, int rows = kRows)
      : bce_(bce), repeats_multibyte_(repeats_multibyte), rows_(rows), bottom_(rows) {
    Erase(0, kCols * kRows);
  }

  void Feed(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      const auto c = static_cast<unsigned char>(bytes[i]);
      if (c == 0x1B) {
        i = Escape(bytes, i + 1);
      } else if (c == '\r') {
        col_ = 1;
        pending_ = false;
        ++i;
      } else if (c == '\n') {
        LineFeed();
        ++i;
      } else if (c == '\b') {
        col_ = std::max(col_ - 1, 1);
        pending_ = false;
        ++i;
      } else if (c == '\t') {  // to the next tab stop, or the last column
        do {
          ++col_;
        } while (col_ < kCols && !tab_stops_[static_cast<std::size_t>(col_)]);
        col_ = std::min(col_, kCols);
        pending_ = false;
        ++i;
      } else if (c < 0x20) {
        ADD_FAILURE() << "control " << int{c};
        ++i;
      } else {
        char32_t cp = c;
        int extra = 0;
        if (c >= 0xF0) {
          cp = c & 0x07;
          extra = 3;
        } else if (c >= 0xE0) {
          cp = c & 0x0F;
          extra = 2;
        } else if (c >= 0xC0) {
          cp = c & 0x1F;
          extra = 1;
        }
        ++i;
        for (; extra > 0 && i < bytes.size(); --extra, ++i) {
          cp = (cp << 6) | (static_cast<unsigned char>(bytes[i]) & 0x3F);
        }
        Print(cp, /*wrap=*/true);
        last_ = cp;
      }
    }
  }

  const VtCell& At(int col, int row) const { return cells_[Index(col, row)]; }
  int col() const { return col_; }
  int row() const { return row_; }
  bool cursor_visible() const { return cursor_visible_; }

 private:
  static std::size_t Index(int col, int row) {
    return static_cast<std::size_t>((row - 1) * kCols + col - 1);
  }

  VtCell Blank() const {
    VtCell cell;
    if (bce_) cell.bg = pen_.bg;
    return cell;
  }
  void Erase(std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) cells_[i] = Blank();
  }

  // The columns that scroll: the margins while DECLRMM is set.
  int Left() const { return lr_mode_ ? left_ : 1; }
  int Right() const { return lr_mode_ ? right_ : kCols; }
  bool InsideMargins() const { return col_ >= Left() && col_ <= Right(); }

  // Rows top..bottom up by n (n > 0) or down by -n.
  void ScrollRegion(int top, int bottom, int n) {
    const int height = bottom - top + 1;
    std::vector<VtCell> copy(cells_.begin() + static_cast<long>(Index(1, top)),
                             cells_.begin() + static_cast<long>(Index(1, bottom + 1)));
    for (int row = top; row <= bottom; ++row) {
      const int from = row - top + n;
      for (int col = Left(); col <= Right(); ++col) {
        cells_[Index(col, row)] = from >= 0 && from < height
                                      ? copy[static_cast<std::size_t>(from * kCols + col - 1)]
                                      : Blank();
      }
    }
  }

  void Home() {
    row_ = 1;
    col_ = 1;
    pending_ = false;
  }

  void LineFeed() {
    pending_ = false;
    if (row_ == bottom_) {
      if (InsideMargins()) ScrollRegion(top_, bottom_, 1);
    } else if (row_ < rows_) {
      ++row_;
    }
  }

  void Print(char32_t cp, bool wrap) {
    if (pending_) {
      if (!wrap) return;
      col_ = 1;
      LineFeed();
    }
    VtCell& cell = cells_[Index(col_, row_)];
    cell = pen_;
    cell.ch = cp;
    if (col_ == kCols) {
      pending_ = autowrap_;
    } else {
      ++col_;
    }
  }

  std::size_t Escape(std::string_view bytes, std::size_t i) {
    if (i >= bytes.size()) {
      ADD_FAILURE() << "ESC at the end";
      return i;
    }
    if (bytes[i] == 'M') {  // RI
      pending_ = false;
      if (row_ == top_) {
        if (InsideMargins()) ScrollRegion(top_, bottom_, -1);
      } else if (row_ > 1) {
        --row_;
      }
      return i + 1;
    }
    if (bytes[i] == 'H') {  // HTS
      tab_stops_[static_cast<std::size_t>(col_)] = true;
      return i + 1;
    }
    if (bytes[i] != '[') {
      ADD_FAILURE() << "ESC " << bytes[i];
      return i + 1;
    }
    ++i;
    std::string prefix;
    if (i < bytes.size() && bytes[i] == '?') prefix = bytes[i++];
    std::vector<int> params;
    std::string number;
    std::string intermediate;
    for (; i < bytes.size(); ++i) {
      const char c = bytes[i];
      if (c >= '0' && c <= '9') {
        number += c;
      } else if (c == ';') {
        params.push_back(number.empty() ? -1 : std::stoi(number));
        number.clear();
      } else if (c == ' ') {
        intermediate += c;
      } else {
        break;
      }
    }
    if (!number.empty() || !params.empty())
      params.push_back(number.empty() ? -1 : std::stoi(number));
    if (i >= bytes.size()) {
      ADD_FAILURE() << "unfinished CSI";
      return i;
    }
    Csi(prefix, intermediate, params, bytes[i]);
    return i + 1;
  }

  static int Param(const std::vector<int>& p, std::size_t k, int fallback) {
    return k < p.size() && p[k] > 0 ? p[k] : fallback;
  }

  void Csi(const std::string& prefix, const std::string& intermediate, const std::vector<int>& p,
           char final_byte) {
    if (!intermediate.empty()) {
      EXPECT_EQ(final_byte, 'q') << "CSI with an intermediate";
      return;  // DECSCUSR: the cursor's shape
    }
    if (prefix == "?") {
      for (int mode : p) {
        if (mode == 7) autowrap_ = final_byte == 'h';
        if (mode == 25) cursor_visible_ = final_byte == 'h';
        // Margins stay as they were when the mode goes off, unused until it
        // is set again (as libvterm keeps them).
        if (mode == 69) lr_mode_ = final_byte == 'h';
      }
      return;
    }
    const int n = Param(p, 0, 1);
    switch (final_byte) {
      case 'H':
        row_ = std::min(Param(p, 0, 1), rows_);
        col_ = std::min(Param(p, 1, 1), kCols);
        pending_ = false;
        break;
      case 'A':
        row_ = std::max(row_ - n, 1);
        pending_ = false;
        break;
      case 'B':
        row_ = std::min(row_ + n, rows_);
        pending_ = false;
        break;
      case 'C':
        col_ = std::min(col_ + n, kCols);
        pending_ = false;
        break;
      case 'D':
        col_ = std::max(col_ - n, 1);
        pending_ = false;
        break;
      case 'G':
        col_ = std::min(n, kCols);
        pending_ = false;
        break;
      case 'J':
        EXPECT_EQ(Param(p, 0, 0), 2) << "only the whole screen is erased";
        Erase(0, kCols * kRows);
        break;
      case 'X':
        Erase(Index(col_, row_),
              Index(col_, row_) + static_cast<std::size_t>(std::min(n, kCols - col_ + 1)));
        break;
      case 'K':
        EXPECT_EQ(Param(p, 0, 0), 0) << "only to the end of the row";
        Erase(Index(col_, row_), Index(kCols, row_) + 1);
        break;
      case 'b':
        if (last_ >= 0x80 && !repeats_multibyte_) break;
        for (int k = 0; k < n; ++k) Print(last_, /*wrap=*/false);
        break;
      case 'r':
        top_ = Param(p, 0, 1);
        bottom_ = Param(p, 1, rows_);
        EXPECT_LT(top_, bottom_);
        Home();  // as setting the margins does
        break;
      case 's':
        EXPECT_TRUE(lr_mode_) << "ESC [ s is DECSLRM only while DECLRMM is set";
        left_ = Param(p, 0, 1);
        right_ = Param(p, 1, kCols);
        EXPECT_LT(left_, right_);
        Home();
        break;
      case 'S':
        ScrollRegion(top_, bottom_, n);
        break;
      case 'T':
        ScrollRegion(top_, bottom_, -n);
        break;
      case 'm':
        Sgr(p);
        break;
      case 'g':  // TBC: 3 clears every tab stop, none or 0 the cursor's
        if (Param(p, 0, 0) == 3) {
          tab_stops_.fill(false);
        } else {
          tab_stops_[static_cast<std::size_t>(col_)] = false;
        }
        break;
      default:
        ADD_FAILURE() << "CSI " << final_byte;
    }
  }

  void Sgr(std::vector<int> p) {
    if (p.empty()) p.push_back(0);
    for (int v : p) {
      if (v <= 0) {
        pen_ = VtCell{};
      } else if (v == 1) {
        pen_.bold = true;
      } else if (v == 7) {
        pen_.reverse = true;
      } else if ((v >= 30 && v <= 37) || (v >= 90 && v <= 97)) {
        pen_.fg = v;
      } else if (v >= 40 && v <= 47) {
        pen_.bg = v;
      } else {
        ADD_FAILURE() << "SGR " << v;
      }
    }
  }

  bool bce_;
  bool repeats_multibyte_;
  int rows_;
  std::array<VtCell, kCols * kRows> cells_{};
  VtCell pen_;
  char32_t last_ = ' ';
  int col_ = 1;
  int row_ = 1;
  int top_ = 1;
  int bottom_;
  bool pending_ = false;
  bool autowrap_ = true;
  // Tab stops by column (from 1), every 8 columns to begin with.
  std::array<bool, kCols + 1> tab_stops_ = [] {
    std::array<bool, kCols + 1> stops{};
    for (int col = 9; col <= kCols; col += 8) stops[static_cast<std::size_t>(col)] = true;
    return stops;
  }();
  bool lr_mode_ = false;
  int left_ = 1;
  int right_ = kCols;
  bool cursor_visible_ = true;
};

struct CapsCase {
  const char* name;
  TerminalCaps caps;
};

const CapsCase kTerminals[] = {
    {"xterm-256color", Described(16, true, true, true, true, true, true, true, true)},
    {"xterm-256color inside tmux",
     [] {
       TerminalCaps caps = Described(16, true, false, true, true, true, true, true, true);
       caps.el = false;
       return caps;
     }()},
    {"xterm with left and right margins",
     [] {
       TerminalCaps caps = Described(16, true, true, true, true, true, true, true, true);
       caps.lr_margins = true;
       return caps;
     }()},
    {"left and right margins, IND and RI only",
     [] {
       TerminalCaps caps = Described(16, false, false, false, false, true, true, false, false);
       caps.lr_margins = true;
       return caps;
     }()},
    {"screen", Described(8, false, false, false, false, true, true, true, true)},
    {"vt100: IND and RI only, no colours",
     Described(0, false, false, false, false, true, false, false, false)},
    {"linux console", Described(8, false, false, true, true, true, true, false, false)},
    {"none of them",
     [] {
       TerminalCaps caps =
           Described(16, false, false, false, false, false, false, false, false, false);
       caps.tabs = false;
       return caps;
     }()},
};

// True when they are. `shown` has the screen's rows from `first_row` on,
// `expected` all of them; a cursor above first_row shows on it.
bool ExpectSameScreen(const MiniTerminal& shown, const MiniTerminal& expected,
                      const ui::Screen& screen, int first_row = 1) {
  int wrong = 0;
  for (int row = 1; row <= kRows - first_row + 1; ++row) {
    for (int col = 1; col <= kCols; ++col) {
      const VtCell& a = shown.At(col, row);
      const VtCell& b = expected.At(col, row + first_row - 1);
      if (!LookAlike(a, b) && ++wrong <= 3) {
        ADD_FAILURE() << "cell " << col << "," << row << ": U+" << std::hex << int(a.ch) << std::dec
                      << " " << a.fg << "/" << a.bg << ", expected U+" << std::hex << int(b.ch)
                      << std::dec << " " << b.fg << "/" << b.bg;
      }
    }
  }
  EXPECT_EQ(wrong, 0);
  const bool visible = screen.cursor_shape() != ui::CursorShape::kHidden;
  const int cursor_row = std::max(screen.cursor_row(), first_row) - first_row + 1;
  EXPECT_EQ(shown.cursor_visible(), visible);
  if (visible) {
    EXPECT_EQ(shown.col(), screen.cursor_col());
    EXPECT_EQ(shown.row(), cursor_row);
  }
  return wrong == 0 && shown.cursor_visible() == visible &&
         (!visible || (shown.col() == screen.cursor_col() && shown.row() == cursor_row));
}

// On 80 x 25, and on 80 x 24, which shows the screen's rows 2 to 25.
TEST(TerminalRendererEmulationTest, EveryFrameShowsExactlyWhatAFullRepaintShows) {
  for (const int first_row : {1, 2}) {
    for (const CapsCase& terminal : kTerminals) {
      SCOPED_TRACE(std::string(terminal.name) + (first_row == 2 ? ", 24 rows" : ""));
      TerminalCaps caps = terminal.caps;
      caps.first_row = first_row;
      TerminalCaps plain = terminal.caps;
      plain.rep = plain.ech = plain.csr = false;
      std::size_t scrolled = 0;
      std::size_t narrowed = 0;
      std::size_t tabbed = 0;
      bool same = true;  // only the first wrong frame is reported
      for (unsigned seed = 1; seed <= 60 && same; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Frames frames(seed);
        MiniTerminal shown(caps.bce, caps.rep_multibyte, kRows - first_row + 1);
        TerminalState state;
        shown.Feed(RenderFrame(frames.screen(), caps, state, frames.TakeChanged()));
        for (int step = 0; step < 8 && same; ++step) {
          frames.Next();
          // Only the rows that changed are compared, as in the program.
          const std::string bytes = RenderFrame(frames.screen(), caps, state, frames.TakeChanged());
          if (bytes.find("\033[r") != std::string::npos) ++scrolled;
          if (bytes.find("\033[?69h") != std::string::npos) ++narrowed;
          if (bytes.find("\033H") != std::string::npos) ++tabbed;
          shown.Feed(bytes);
          MiniTerminal expected(caps.bce, false);
          TerminalState fresh;
          expected.Feed(RenderFrame(frames.screen(), plain, fresh));
          same = ExpectSameScreen(shown, expected, frames.screen(), first_row);
          EXPECT_EQ(state.cells, frames.screen().cells());
        }
      }
      // The frames do make the renderer scroll where it can.
      if (caps.csr) {
        EXPECT_GT(scrolled, 10u);
      } else {
        EXPECT_EQ(scrolled, 0u);
      }
      // ... and narrows the scroll to the text between the striped columns.
      if (caps.lr_margins) {
        EXPECT_GT(narrowed, 10u);
      } else {
        EXPECT_EQ(narrowed, 0u);
      }
      // ... or, where it cannot, sets tab stops at the striped columns.
      if (caps.tabs) {
        EXPECT_GT(tabbed, 10u);
      } else {
        EXPECT_EQ(tabbed, 0u);
      }
    }
  }
}

}  // namespace
}  // namespace terminal
