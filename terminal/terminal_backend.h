// terminal/: the real terminal behind ui's Backend; the only code that
// touches terminfo or termios.
//
// The real terminal: ui's Backend on the terminal of standard input and
// output, wiring its parts together (signals.h, terminal_modes.h,
// terminal_description.h, terminfo.h, terminal_locale.h, input_loop.h,
// terminal_renderer.h). Every terminal mode it sets is undone by Restore(),
// which also runs from the destructor, so every way out leaves the terminal
// as it was found. What it does about the terminal's size, its character
// set, signals and job control: docs/architecture.md, "The terminal".
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "terminal/terminal_locale.h"
#include "ui/backend.h"

namespace terminal {

// The program's terminal cannot be taken over: standard input or output is
// not a terminal, or its type is unknown or cannot be drawn on.
class TerminalUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The operator left from the notice that asks for a larger terminal. The
// session ends as at the end of the terminal's input; what() tells the
// terminal's size.
class TerminalTooSmall : public ui::Interrupted {
 public:
  TerminalTooSmall(int cols, int rows);
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

class TerminalBackend : public ui::Backend {
 public:
  // Takes over the terminal on standard input and output. Throws
  // TerminalUnavailable when they are not a terminal.
  TerminalBackend();
  ~TerminalBackend() override;
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  void Present(const ui::Screen& screen) override;
  ui::Event NextEvent() override;
  void Beep() override;
  // Takes what the terminal has already sent, without waiting. Right after
  // a read that did not fill the input buffer it does not ask the terminal
  // again (a burst that big comes in one read); PollEvent always asks.
  bool InputPending() override;
  std::optional<ui::Event> PollEvent() override;
  bool Monochrome() const override;
  // The terminal's bracketed paste (mode 2004), on while it is asked for
  // and the terminal is the program's; off again on every way out, as the
  // other modes are.
  void SetPasteMarked(bool on) override;
  int FirstRowShown() const override;

  // Puts the terminal back as it was found; safe to call more than once.
  void Restore();

  // On the restored terminal: clears the screen in white on black, writes
  // `text` (code page 437, in the glyphs the screen was drawn in) at row 1,
  // column 1, resets the colours and ends the line so that the shell's
  // prompt starts on the next one.
  void WriteFarewell(std::string_view text);

  // For a session with no text to keep (--view): the notice of a terminal
  // too small says only how to leave it.
  void SetNothingToKeep();

  // Called each time the program is about to wait for an event: the moment
  // to prepare what a crash would need (crash_signals.h), or to do work that
  // waits for a pause in the input. It returns the milliseconds after which
  // it is to be called again should the wait last that long (-1: not).
  void SetWaitHook(std::function<int()> hook);

 private:
  // InputPending, asking the terminal even right after a short read when
  // `ask_terminal`.
  bool Pending(bool ask_terminal);
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace terminal
