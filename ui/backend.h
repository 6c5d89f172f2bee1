// ui/: the text-mode toolkit: the screen model, keys and events, windows,
// menus and forms. It draws into the screen model and reads events from a
// Backend; it never talks to a terminal itself.
//
// What presents the screen model and supplies input. The real terminal
// backend and the scripted test backend implement it.
#pragma once

#include <optional>
#include <stdexcept>

#include "ui/event.h"
#include "ui/screen.h"

namespace ui {

class Backend {
 public:
  virtual ~Backend() = default;
  // Shows the screen as it stands: cells, cursor position and shape. The
  // toolkit clears the screen's changed rows after each call, so that those
  // of the next are the rows changed since this one; a backend that puts off
  // a frame keeps them until it draws.
  virtual void Present(const Screen& screen) = 0;
  // Blocks until the next event. Throws Interrupted when the process was
  // asked to stop or the input went away.
  virtual Event NextEvent() = 0;
  virtual void Beep() = 0;
  // True when NextEvent has an event to return without waiting (or is about
  // to throw Interrupted). The toolkit then leaves the frame undrawn, so
  // that a burst of input is one frame, drawn when the burst has been taken.
  virtual bool InputPending() { return false; }
  // The next event when one has come already, without waiting for the
  // operator; throws Interrupted as NextEvent does. For work that runs long
  // between waits, which must still hear Esc and the ending signals.
  virtual std::optional<Event> PollEvent() {
    if (!InputPending()) return std::nullopt;
    return NextEvent();
  }
  // True on a display without colours. The toolkit then draws its own items
  // in the attributes of a monochrome display: 0x07 normal, 0x0F bright,
  // 0x70 reverse video.
  virtual bool Monochrome() const { return false; }
  // While on, a text the terminal pastes comes as one EventKind::kPaste
  // event instead of as keys, where the terminal marks its pastes. Off at
  // the start.
  virtual void SetPasteMarked(bool /*on*/) {}
  // The screen's first row that the display shows: 2 on a terminal of 24
  // rows, which leaves row 1 out; 1 otherwise. It may change between two
  // waits (the terminal resized).
  virtual int FirstRowShown() const { return 1; }
};

// The session cannot go on: a signal arrived (signal() holds its number) or
// the terminal's input ended (signal() is 0). Raised only from NextEvent, so
// it unwinds every modal loop to the one place that restores the terminal.
class Interrupted : public std::runtime_error {
 public:
  explicit Interrupted(int signal_number)
      : std::runtime_error(signal_number == 0 ? "end of terminal input" : "signal received"),
        signal_(signal_number) {}
  int signal() const { return signal_; }

 private:
  int signal_;
};

}  // namespace ui
