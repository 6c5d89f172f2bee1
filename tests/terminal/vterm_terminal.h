// libvterm as the terminal the renderer's bytes go to: a VTerm of 80 x 25
// taking UTF-8, with the alternate screen, whose answers to queries are kept
// for the test to hand back, and which is read cell by cell. libvterm keeps
// left and right margins (DECLRMM, DECSLRM) and says so when asked.
#pragma once

#include <vterm.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/cp437.h"
#include "ui/screen.h"

namespace test_support {

// What a cell shows: the character, and the colours as ANSI indexes (0..15;
// -1 for the terminal's default). The foreground of a space does not show
// and is -1.
struct ShownCell {
  char32_t ch = ' ';
  int fg = -1;
  int bg = -1;
  bool bold = false;
  bool reverse = false;
  bool operator==(const ShownCell&) const = default;
};

// The whole terminal, and its cursor (1-based; 0, 0 while hidden).
struct Shown {
  std::vector<ShownCell> cells;  // row by row
  int cursor_col = 0;
  int cursor_row = 0;
  bool cursor_visible = false;
  bool operator==(const Shown&) const = default;

  const ShownCell& At(int col, int row) const {
    return cells[static_cast<std::size_t>((row - 1) * ui::kScreenCols + col - 1)];
  }
  // The characters of `row` from `col` on, `count` of them, in UTF-8.
  std::string Text(int col, int row, int count) const {
    std::string text;
    for (int c = col; c < col + count && c <= ui::kScreenCols; ++c) {
      const char32_t cp = At(c, row).ch;
      if (cp < 0x80) {
        text += static_cast<char>(cp);
      } else if (cp < 0x800) {
        text += static_cast<char>(0xC0 | (cp >> 6));
        text += static_cast<char>(0x80 | (cp & 0x3F));
      } else {
        text += static_cast<char>(0xE0 | (cp >> 12));
        text += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (cp & 0x3F));
      }
    }
    return text;
  }
};

// How a terminal of 16 colours shows the model screen: DOS numbers the
// colour bits blue, green, red and ANSI red, green, blue; a bright
// foreground is ANSI's bright colour; the blink bit does not show.
inline Shown ShownFromModel(const ui::Screen& screen) {
  auto ansi = [](int dos) { return (dos & 2) | ((dos & 1) << 2) | ((dos & 4) >> 2); };
  Shown shown;
  for (const ui::Cell& cell : screen.cells()) {
    ShownCell c;
    c.ch = ui::Cp437ToUnicode(cell.ch);
    if (c.ch != ' ') c.fg = ansi(cell.attr & 7) + (cell.attr & 8);
    c.bg = ansi((cell.attr >> 4) & 7);
    shown.cells.push_back(c);
  }
  shown.cursor_visible = screen.cursor_shape() != ui::CursorShape::kHidden;
  if (shown.cursor_visible) {
    shown.cursor_col = screen.cursor_col();
    shown.cursor_row = screen.cursor_row();
  }
  return shown;
}

// Where `shown` is not `expected`: the first few cells, and the cursor;
// empty when they are the same.
inline std::string Differences(const Shown& shown, const Shown& expected) {
  std::string text;
  int wrong = 0;
  auto describe = [](const ShownCell& c) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c.ch));
    return code + (" fg " + std::to_string(c.fg)) + " bg " + std::to_string(c.bg) +
           (c.bold ? " bold" : "") + (c.reverse ? " reverse" : "");
  };
  for (int row = 1; row <= ui::kScreenRows; ++row) {
    for (int col = 1; col <= ui::kScreenCols; ++col) {
      if (shown.At(col, row) == expected.At(col, row)) continue;
      if (++wrong <= 5) {
        text += "cell " + std::to_string(col) + "," + std::to_string(row) + ": " +
                describe(shown.At(col, row)) + ", expected " + describe(expected.At(col, row)) +
                "\n";
      }
    }
  }
  if (wrong > 5) text += std::to_string(wrong) + " cells in all\n";
  if (shown.cursor_visible != expected.cursor_visible || shown.cursor_col != expected.cursor_col ||
      shown.cursor_row != expected.cursor_row) {
    auto cursor = [](const Shown& s) {
      return s.cursor_visible ? std::to_string(s.cursor_col) + "," + std::to_string(s.cursor_row)
                              : std::string("hidden");
    };
    text += "cursor " + cursor(shown) + ", expected " + cursor(expected) + "\n";
  }
  return text;
}

class VtermTerminal {
 public:
  VtermTerminal() { Start(); }
  VtermTerminal(const VtermTerminal&) = delete;
  VtermTerminal& operator=(const VtermTerminal&) = delete;
  ~VtermTerminal() { vterm_free(vt_); }

  // A new terminal in place of this one: blank, every mode as at power-on.
  void Reset() {
    vterm_free(vt_);
    Start();
  }

  // libvterm 0.1.4 leaves a wrap pending after a repeat (REP) that ends in
  // the 79th column, where xterm has the cursor in the 80th, so that the
  // next glyph lands on the row below: the pending wrap is dropped there
  // (with a move to the column the cursor is in). A sequence cut off at the
  // end waits for the rest.
  void Feed(std::string_view bytes) {
    const std::string data = std::exchange(carry_, {}) + std::string(bytes);
    std::size_t done = 0;
    for (std::size_t i = data.find('\033'); i != std::string::npos; i = data.find('\033', i + 1)) {
      std::size_t end = i + 1;
      if (end < data.size() && data[end] != '[') continue;
      ++end;
      while (end < data.size() && data[end] >= 0x20 && data[end] <= 0x3F) ++end;
      if (end >= data.size()) {
        carry_ = data.substr(i);
        Write(std::string_view(data).substr(done, i - done));
        return;
      }
      const std::string count = data.substr(i + 2, end - i - 2);
      if (data[end] != 'b' || count.find_first_not_of("0123456789") != std::string::npos) continue;
      Write(std::string_view(data).substr(done, i - done));
      VTermPos pos{};
      vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
      Write(std::string_view(data).substr(i, end + 1 - i));
      if (pos.col + (count.empty() ? 1 : std::stoi(count)) == ui::kScreenCols - 1) {
        Write("\033[80G");
      }
      done = end + 1;
    }
    Write(std::string_view(data).substr(done));
  }

  // What the terminal answered since the last call.
  std::string TakeReplies() { return std::exchange(replies_, {}); }

  // The sequences that libvterm does not know, as "CSI ? 12 x" and the
  // like.
  const std::vector<std::string>& unknown() const { return unknown_; }

  Shown Read() const {
    Shown shown;
    VTermScreen* screen = vterm_obtain_screen(vt_);
    for (int row = 0; row < ui::kScreenRows; ++row) {
      for (int col = 0; col < ui::kScreenCols; ++col) {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen, VTermPos{row, col}, &cell);
        ShownCell c;
        c.ch = cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
        if (c.ch != ' ') c.fg = Index(cell.fg, VTERM_COLOR_IS_DEFAULT_FG(&cell.fg));
        c.bg = Index(cell.bg, VTERM_COLOR_IS_DEFAULT_BG(&cell.bg));
        c.bold = cell.attrs.bold != 0;
        c.reverse = cell.attrs.reverse != 0;
        shown.cells.push_back(c);
      }
    }
    shown.cursor_visible = cursor_visible_;
    if (cursor_visible_) {
      VTermPos pos{};
      vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
      shown.cursor_col = pos.col + 1;
      shown.cursor_row = pos.row + 1;
    }
    return shown;
  }

 private:
  void Write(std::string_view bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

  static int Index(const VTermColor& color, bool is_default) {
    if (is_default) return -1;
    return VTERM_COLOR_IS_INDEXED(&color) ? color.indexed.idx : 1000;  // 1000: RGB
  }

  void Start() {
    replies_.clear();
    carry_.clear();
    cursor_visible_ = true;
    vt_ = vterm_new(ui::kScreenRows, ui::kScreenCols);
    vterm_set_utf8(vt_, 1);
    vterm_output_set_callback(vt_, &VtermTerminal::OnOutput, this);
    VTermScreen* screen = vterm_obtain_screen(vt_);
    vterm_screen_enable_altscreen(screen, 1);
    vterm_screen_set_callbacks(screen, &kScreenCallbacks, this);
    vterm_screen_set_unrecognised_fallbacks(screen, &kFallbacks, this);
    vterm_screen_reset(screen, 1);
  }

  static void OnOutput(const char* bytes, std::size_t length, void* user) {
    static_cast<VtermTerminal*>(user)->replies_.append(bytes, length);
  }
  static int OnTermProp(VTermProp prop, VTermValue* value, void* user) {
    if (prop == VTERM_PROP_CURSORVISIBLE) {
      static_cast<VtermTerminal*>(user)->cursor_visible_ = value->boolean != 0;
    }
    return 1;
  }
  static int OnControl(unsigned char control, void* user) {
    static_cast<VtermTerminal*>(user)->unknown_.push_back("control " + std::to_string(control));
    return 1;
  }
  static int OnCsi(const char* leader, const long args[], int count, const char* intermediate,
                   char command, void* user) {
    std::string text = "CSI";
    if (leader != nullptr && *leader != '\0') text += std::string(" ") + leader;
    for (int i = 0; i < count; ++i) {
      text += CSI_ARG_IS_MISSING(args[i]) ? std::string(" _") : " " + std::to_string(args[i]);
    }
    if (intermediate != nullptr && *intermediate != '\0') text += std::string(" ") + intermediate;
    text += std::string(" ") + command;
    static_cast<VtermTerminal*>(user)->unknown_.push_back(text);
    return 1;
  }
  static int OnString(const char* command, std::size_t length, void* user) {
    static_cast<VtermTerminal*>(user)->unknown_.push_back("string " + std::string(command, length));
    return 1;
  }

  static constexpr VTermScreenCallbacks kScreenCallbacks = {
      nullptr, nullptr, nullptr, &VtermTerminal::OnTermProp, nullptr, nullptr, nullptr, nullptr};
  static constexpr VTermParserCallbacks kFallbacks = {nullptr,
                                                      &VtermTerminal::OnControl,
                                                      nullptr,
                                                      &VtermTerminal::OnCsi,
                                                      &VtermTerminal::OnString,
                                                      &VtermTerminal::OnString,
                                                      nullptr};

  VTerm* vt_ = nullptr;
  std::string replies_;
  std::string carry_;
  std::vector<std::string> unknown_;
  bool cursor_visible_ = true;
};

}  // namespace test_support
