// The real terminal, through ncursesw. The only file that touches curses is
// terminal_backend.cpp.
//
// It presents the screen model (code page 437 shown as Unicode, DOS colours
// mapped to the terminal's), sending only the cells that changed, and turns
// what the terminal sends into the toolkit's key codes and mouse events.
// Every terminal mode it sets is undone by Restore(), which also runs from
// the destructor, so every way out leaves the terminal as it was found.
#pragma once

#include <memory>
#include <string_view>

#include "ui/backend.h"

namespace ui {

class TerminalBackend : public Backend {
 public:
  // Takes over the terminal on standard input and output. Throws
  // std::runtime_error when they are not a terminal.
  TerminalBackend();
  ~TerminalBackend() override;
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  void Present(const Screen& screen) override;
  Event NextEvent() override;
  void Beep() override;

  // Puts the terminal back as it was found; safe to call more than once.
  void Restore();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// On the restored terminal: clears the screen in white on black, writes
// `text` at row 1, column 1, and ends the line so that the shell's prompt
// starts on the next one.
void WriteFarewell(std::string_view text);

}  // namespace ui
