// terminal/: the backends behind ui's Backend, the real terminal and the
// scripted one for tests; the only code that touches terminfo or termios.
//
// The real terminal. Its description comes from terminfo (ncursesw); the
// only file that touches curses is terminfo.cpp. This backend wires its
// parts together: the signals (signals.h), the terminal's modes and job
// control (terminal_modes.h), the terminal's description
// (terminal_description.h, terminfo.h), the locale (terminal_locale.h), the
// input loop (input_loop.h) and the renderer (terminal_renderer.h).
//
// It presents the screen model through TerminalRenderer (code page 437 shown
// as Unicode, DOS colours mapped to the terminal's, only the cells that
// changed, one write per frame), and turns what the terminal sends into the
// toolkit's key codes and mouse events (InputDecoder; an ESC waits for the
// rest of a key's sequence the milliseconds that ESCDELAY gives, 50 when it
// gives none, as in ncurses programs). Every terminal mode
// it sets is undone by Restore(), which also runs from the destructor, so
// every way out leaves the terminal as it was found.
//
// Screen size: the 80 x 25 cells stand at the top left of a larger terminal.
// A terminal of 24 rows (80 x 24, the default of most terminals, or what a
// status line leaves of 25 rows) shows the screen's rows 2 to 25: row 1
// holds only the desktop's background in every screen, and mouse rows are
// the screen's (a click on the terminal's row 1 is on the screen's row 2).
// A smaller terminal shows a notice asking for 80 x 24 until it is resized,
// and input is dropped meanwhile, since the operator cannot see what it
// would do; only Ctrl+Q is taken, to leave the notice (TerminalTooSmall).
// Mouse events outside the cells shown are dropped, except that a release
// or a drag is held to the nearest cell.
//
// The terminal: its description (TERM) must place the cursor as ANSI
// terminals do; the renderer then moves it only in the forms the description
// has. Mouse reports are asked for where the description knows a mouse
// (kmous) or TERM names an xterm. Without colours the toolkit is told the
// display is monochrome.
//
// Character set: the locale's (terminal_locale.h), the screen drawn in it as
// terminal_glyphs.h says. In the C or POSIX locale (LANG unset, as over SSH
// or from cron) the terminal is asked once, as the program enters it,
// whether it takes UTF-8 (é written, the cursor's position read back, 200 ms
// at most): where it says it does not, the screen is drawn in ASCII and the
// terminal's line-drawing set; where it says it does or gives no answer, in
// UTF-8. Keys typed meanwhile are kept.
//
// Cursor: as terminal_renderer.h says; where the terminal description says
// the terminal sets the cursor's shape (Ss), the terminal's own shape comes
// back at Restore.
//
// Output: every byte of a frame reaches the terminal, waiting for it when
// its descriptor is in non-blocking mode and it takes no more for now.
//
// Signals: every signal whose default action ends the process and that can
// be caught (SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGPIPE, SIGALRM,
// SIGXCPU, the real-time signals, ...) only marks the signal, unless it was
// ignored when the backend started; NextEvent() then throws Interrupted with
// its number. Those that report a fault of the program (SIGSEGV, SIGABRT,
// ...) keep the unsaved text and give the terminal back before they take
// their default action (crash_signals.h), and SIGXFSZ is left alone. The end of the
// terminal's input (end of file, hang-up, a read error) throws
// Interrupted(0).
//
// Job control: the keyboard's suspend character (Ctrl+Z) and SIGTSTP (where
// it would stop the process) give the terminal back before the process
// stops; the interrupt and quit characters are off, so that Ctrl+C and
// Ctrl+\ are keys. After every continue, however the process was stopped, the
// program's modes are set anew and the whole screen is painted anew, once
// the process is in the terminal's foreground: in the background it neither
// reads nor writes the terminal, and waits. After SIGWINCH the whole screen
// is painted anew too, and so it is after Ctrl+L in any screen (the notice
// for a terminal too small included), which is no key of the toolkit's. Terminal modes are set at
// once (never waiting for output to drain) and set again when a signal interrupts the call.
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

  // Puts the terminal back as it was found; safe to call more than once.
  void Restore();

  // On the restored terminal: clears the screen in white on black, writes
  // `text` (code page 437, in the glyphs the screen was drawn in) at row 1,
  // column 1, resets the colours and ends the line so that the shell's
  // prompt starts on the next one.
  void WriteFarewell(std::string_view text);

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
