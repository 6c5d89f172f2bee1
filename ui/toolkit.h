// ui/: the text-mode toolkit: the screen model, keys and events, windows,
// menus and forms. It draws into the screen model and reads events from a
// Backend; it never talks to a terminal itself.
//
// The toolkit context every modal loop works with: the screen model, the
// backend that shows it and reads input, and the toolkit-wide field colours.
#pragma once

#include <cstdint>
#include <deque>

#include "ui/backend.h"
#include "ui/screen.h"

namespace ui {

// The four colours the toolkit keeps for its input fields. A field shows
// `inactive` when it is drawn but not being edited and `active` while it is
// being edited. The editor sets all four at once; no field here shows
// `selected` or `hint`.
struct FieldColors {
  std::uint8_t inactive = 0x30;
  std::uint8_t active = 0x1F;
  std::uint8_t selected = 0x17;
  std::uint8_t hint = 0x47;
  bool operator==(const FieldColors&) const = default;
};

// The field colours a toolkit starts with on a monochrome display.
inline constexpr FieldColors kMonochromeFieldColors{0x07, 0x0F, 0x0F, 0x0F};

class Toolkit {
 public:
  // The colour scheme follows the display: on a monochrome one the field
  // colours start as kMonochromeFieldColors and the toolkit's items draw in
  // monochrome attributes, with markers beside the highlighted or focused
  // item.
  explicit Toolkit(Backend& backend)
      : field_colors(backend.Monochrome() ? kMonochromeFieldColors : FieldColors{}),
        backend_(&backend),
        monochrome_(backend.Monochrome()) {}

  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }

  // Presents the screen, then waits for the next event. While input is
  // already waiting the frame is left to the wait that finds none, so that
  // a burst of keys is drawn as one frame.
  Event WaitEvent();
  // Presents the screen without waiting.
  void Present() {
    backend_->Present(screen_);
    screen_.ClearChangedRows();
  }
  // For work that runs long between waits (a long read): takes what the
  // operator has typed meanwhile, without waiting. True when Esc was among
  // it: what came before the Esc is dropped, as typed for the work that
  // the Esc cancels. Anything else is kept, and the waits that follow
  // return it first. Throws Interrupted when the process was asked to stop.
  bool EscTypedMeanwhile();
  void Beep() { backend_->Beep(); }

  // The mouse pointer belongs to the terminal; showing and hiding it only
  // records the state the program asked for.
  void ShowMouse() { mouse_shown_ = true; }
  void HideMouse() { mouse_shown_ = false; }
  bool mouse_shown() const { return mouse_shown_; }
  bool monochrome() const { return monochrome_; }
  int first_row_shown() const { return backend_->FirstRowShown(); }

  // Pastes come whole, as EventKind::kPaste, while at least one PasteScope
  // lives; otherwise as keys, as a terminal types them.
  void HoldPaste(bool on) {
    const int before = paste_holds_;
    paste_holds_ += on ? 1 : -1;
    if ((before == 0) != (paste_holds_ == 0)) backend_->SetPasteMarked(paste_holds_ > 0);
  }

  FieldColors field_colors;

 private:
  Backend* backend_;
  Screen screen_;
  std::deque<Event> typed_ahead_;
  bool mouse_shown_ = false;
  bool monochrome_ = false;
  int paste_holds_ = 0;
};

// Pastes come as EventKind::kPaste while it lives: for a loop whose text
// takes them (the editor's field, a form with a text field).
class PasteScope {
 public:
  explicit PasteScope(Toolkit& toolkit) : toolkit_(toolkit) { toolkit_.HoldPaste(true); }
  PasteScope(const PasteScope&) = delete;
  PasteScope& operator=(const PasteScope&) = delete;
  ~PasteScope() { toolkit_.HoldPaste(false); }

 private:
  Toolkit& toolkit_;
};

}  // namespace ui
