// The decoder's mouse reports: X10's raw bytes (SGR's are parsed with the
// other CSIs), and the events of a report.
#include <cstdint>

#include "terminal/input/input_decoder.h"

namespace terminal {

// Pre: buffer_ starts with ESC [ M: three raw bytes follow.
InputDecoder::Parse InputDecoder::ParseX10Mouse() {
  if (buffer_.size() < 6) return Parse::kNeedMore;
  const int cb = static_cast<std::uint8_t>(buffer_[3]) - 32;
  const int col = static_cast<std::uint8_t>(buffer_[4]) - 32;
  const int row = static_cast<std::uint8_t>(buffer_[5]) - 32;
  Consume(6);
  if ((cb & 3) == 3 && (cb & 96) == 0) {
    // X10 does not say which button was released; the left one is the
    // only one the program follows.
    EmitMouse(0, col, row, /*release=*/true);
  } else {
    EmitMouse(cb, col, row, /*release=*/false);
  }
  return Parse::kDone;
}

// `button_code` is xterm's: low two bits the button, +32 motion, +64 wheel;
// Shift, Meta and Ctrl (4, 8, 16) are ignored.
void InputDecoder::EmitMouse(int button_code, int col, int row, bool release) {
  // Cells count from 1: a report of cell 0 is malformed.
  if (col < 1 || row < 1) return;
  const int button = button_code & 3;
  if (button_code & 128) return;  // buttons 8 and up
  if (button_code & 64) {
    if (release) return;
    if (button == 0) events_.push_back(ui::Event::Mouse(ui::EventKind::kWheelUp, col, row));
    if (button == 1) events_.push_back(ui::Event::Mouse(ui::EventKind::kWheelDown, col, row));
    return;
  }
  if (button != 0) return;
  if (release) {
    events_.push_back(ui::Event::Mouse(ui::EventKind::kMouseUp, col, row));
  } else if (button_code & 32) {
    events_.push_back(ui::Event::Mouse(ui::EventKind::kMouseDrag, col, row));
  } else {
    const std::int64_t now = clock_();
    const bool double_click =
        have_press_ && col == press_col_ && row == press_row_ && now - press_ms_ <= kDoubleClickMs;
    // After a double click the next press starts afresh.
    have_press_ = !double_click;
    press_col_ = col;
    press_row_ = row;
    press_ms_ = now;
    events_.push_back(ui::Event::Mouse(ui::EventKind::kMouseDown, col, row, double_click));
  }
}

}  // namespace terminal
