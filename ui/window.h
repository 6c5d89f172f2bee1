// ui/: the text-mode toolkit: the screen model, keys and events, windows,
// menus and forms. It draws into the screen model and reads events from a
// Backend; it never talks to a terminal itself.
//
// A framed window drawn over the screen. Drawing it saves the cells beneath;
// removing it puts them back exactly.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ui/screen.h"

namespace ui {

enum class FrameStyle {
  kNone,
  kSingle,  // style 1: a single-line box of 0xDA 0xC4 0xBF 0xB3 0xC0 0xD9
  kDouble,  // style 2: a double-line box of 0xC9 0xCD 0xBB 0xBA 0xC8 0xBC
};

struct WindowColors {
  std::uint8_t frame = 0x70;  // frame and interior
  std::uint8_t title = 0x70;  // the title in the top frame line
};

class Window {
 public:
  Window(Rect place, std::string title, FrameStyle frame = FrameStyle::kSingle,
         WindowColors colors = {});

  // Saves what lies beneath, then draws the frame, the centred title and the
  // cleared interior. The writing region is left as it was.
  void Draw(Screen& screen);
  // Restores what lay beneath when Draw ran; nothing when not drawn.
  void Remove(Screen& screen);
  bool drawn() const { return beneath_.has_value(); }

  const Rect& place() const { return place_; }
  // The interior: the place less the frame.
  Rect Interior() const;
  // Absolute screen position of interior column `col`, row `row` (1-based).
  int AbsCol(int col) const { return Interior().left + col - 1; }
  int AbsRow(int row) const { return Interior().top + row - 1; }
  const WindowColors& colors() const { return colors_; }
  // Takes effect at the next Draw.
  void SetColors(WindowColors colors) { colors_ = colors; }

 private:
  Rect place_;
  std::string title_;
  FrameStyle frame_;
  WindowColors colors_;
  std::optional<ScreenImage> beneath_;
};

}  // namespace ui
