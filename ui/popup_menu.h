// ui/: the text-mode toolkit: the screen model, keys and events, windows,
// menus and forms. It draws into the screen model and reads events from a
// Backend; it never talks to a terminal itself.
//
// A vertical pop-up menu in a window with a title bar, centred on the
// screen. Built once; each Run() waits for a choice and returns its code.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ui/event.h"
#include "ui/screen.h"
#include "ui/toolkit.h"

namespace ui {

struct MenuLine {
  bool blank = true;  // a separator: never highlighted, never chosen
  std::string text;   // hot-key character between two '~'
  std::uint16_t code = 0;
  int hot_key = 0;  // a character code
};

struct MenuSettings {
  std::string title;
  int margin = 3;                 // columns on each side of the item texts
  Rect move_area = kWholeScreen;  // where the window may be dragged
};

class PopupMenu {
 public:
  PopupMenu() = default;
  PopupMenu(MenuSettings settings, std::vector<MenuLine> lines);

  // Draws the window on the first run only (a later run relies on the
  // screen having been restored as the previous run left it), then waits.
  // Returns the chosen item's code, or 0 for Escape.
  unsigned Run(Toolkit& toolkit);
  // The first run's drawing without the wait, for a screen that shows the
  // menu behind a command that runs before it; nothing once drawn.
  void Draw(Toolkit& toolkit);

  int highlighted() const { return highlighted_; }  // 1-based line number
  bool drawn() const { return drawn_; }
  const Rect& place() const { return place_; }

 private:
  // What the left button holds since its press: nothing, an item (the
  // release chooses the one highlighted) or the top row (the window follows
  // the pointer, held where it was grabbed: `grab_dx`, `grab_dy` from the
  // window's top left).
  struct Press {
    enum class Held { kNothing, kItem, kWindow };
    Held held = Held::kNothing;
    int grab_dx = 0;
    int grab_dy = 0;
  };

  // The first run's drawing: the highlight on an item, the screen beneath
  // kept, the window drawn.
  void DrawFirst(Toolkit& toolkit);
  unsigned HighlightedCode() const;
  // A key's effect: the code it chooses (0 for Escape), or nothing while the
  // menu goes on.
  std::optional<unsigned> OnKey(Toolkit& toolkit, int key);
  // A mouse event's effect, `press` following the left button.
  std::optional<unsigned> OnMouse(Screen& screen, const Event& e, Press& press);
  Rect Interior() const;
  void DrawWindow(Screen& screen);
  void DrawLine(Screen& screen, int line) const;
  void Highlight(Screen& screen, int line);
  int LineAt(int col, int row) const;  // 0 when not on an item
  int NextItem(int from, int step) const;
  // Puts the window's top left at (left, top), kept inside the move area.
  void MoveTo(Screen& screen, int left, int top);

  MenuSettings settings_;
  std::vector<MenuLine> lines_;
  int highlighted_ = 1;
  bool drawn_ = false;
  bool monochrome_ = false;  // drawn in the monochrome scheme
  Rect place_;
  int text_width_ = 0;
  // The screen as it was before the first drawing, put back under the
  // window when it is dragged elsewhere.
  ScreenImage beneath_{};
};

}  // namespace ui
