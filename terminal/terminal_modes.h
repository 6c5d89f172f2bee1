// terminal/: the terminal backend's parts (terminal_backend.h puts them
// together).
//
// The terminal's modes and job control: the modes as found and the
// program's raw ones, set at once (never waiting for output to drain) and
// set again when a signal interrupts the call; whether the process is in the
// terminal's foreground; and writing to the terminal, which waits for a
// terminal in non-blocking mode but gives up when a signal ends the session.
#pragma once

#include <signal.h>
#include <termios.h>

#include <string_view>

namespace terminal {

// The program's modes from those found: no echo, no translation of the
// keys, no interrupt or quit character (Ctrl+C and Ctrl+\ are keys); the
// suspend character stays whatever the terminal has (Ctrl+Z stops the
// program as in any other). Output goes out unprocessed, so that a line
// feed is only that: the cursor a row down in its column.
termios RawMode(const termios& original);

// Sets the terminal's modes at once, without waiting for output to drain (a
// reader that stopped reading would hold the program). A signal that
// interrupts the call does not leave the old modes behind: it is made
// again. SIGTTOU is held back meanwhile, since the callers set modes only
// in the foreground or on the way out. False, with errno, when the terminal
// refuses.
bool SetTerminalMode(const termios& mode);

// True when this process's group owns the terminal, or when the terminal
// cannot say (it is not the controlling one, or it is gone: the next call
// on it finds out).
bool InForeground();

// SIGTTOU held back while it lives: the terminal's modes are set, and the
// terminal written on the way out, even where the process is not in the
// foreground at that moment.
class TtouHeld {
 public:
  TtouHeld();
  TtouHeld(const TtouHeld&) = delete;
  TtouHeld& operator=(const TtouHeld&) = delete;
  ~TtouHeld();

 private:
  sigset_t previous_;
};

// Writes every byte, waiting for the terminal whenever it takes no more for
// now (a descriptor in non-blocking mode). Gives up when the terminal is
// gone, or when a signal that ends the session arrives meanwhile: a reader
// that stopped reading must not hold the program, whose unsaved text comes
// first. A wait for the terminal therefore lasts until it reads, hangs up
// or the program is asked to stop.
bool WriteAll(int fd, std::string_view bytes);

// The program's hold on the terminal on standard input: its modes on it or
// given back, across stops, continues and a start in the background.
class TerminalModes {
 public:
  // Reads the modes as found; false, with errno, when they cannot be read.
  bool ReadFound();

  // The program's modes are on the terminal (or may still be, after a stop
  // the program did not see) and not due again: the screen may be drawn.
  bool showing() const { return entered_ && !enter_due_; }
  // The modes are due (again) as soon as the process is in the terminal's
  // foreground: after every continue, and when started in the background.
  bool enter_due() const { return enter_due_; }
  void SetEnterDue() { enter_due_ = true; }
  // The terminal refused the modes when they were due: it is gone.
  void GiveUp() { enter_due_ = false; }

  // Into the program's modes; false, with errno, when the terminal refuses.
  bool Enter();
  // Whether there is anything to give back.
  bool entered() const { return entered_; }
  // Gives the terminal back: `bytes` (what undoes the program's output
  // modes) are written, SIGTTOU held back, and where the process is in the
  // foreground the modes as found are set and unread input is dropped
  // (mouse reports and half-read sequences stay out of the shell). Nothing
  // when the program's modes are not on the terminal.
  void Leave(std::string_view bytes);
  // The terminal's settings as they were found.
  const termios& found() const { return found_; }

 private:
  termios found_{};  // the terminal's settings as they were found
  termios raw_{};    // those the program runs with
  bool entered_ = false;
  bool enter_due_ = false;
};

}  // namespace terminal
