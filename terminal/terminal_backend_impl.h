// terminal/: the terminal backend's parts (terminal_backend.h puts them
// together).
//
// What the terminal backend holds, for its two files: terminal_backend.cpp
// (start-up, the modes, job control, drawing) and terminal_backend_events.cpp
// (waiting for input, the events). Not for use outside the backend.
#pragma once

#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>

#include "terminal/description/terminal_description.h"
#include "terminal/description/terminfo.h"
#include "terminal/input/input_loop.h"
#include "terminal/render/terminal_renderer.h"
#include "terminal/signals.h"
#include "terminal/terminal_backend.h"
#include "terminal/terminal_modes.h"
#include "ui/screen.h"

namespace terminal {

struct TerminalBackend::Impl {
  SignalCatcher signals;
  TerminalModes modes;
  InputLoop input{signals, EscapeDelayFromEnvironment(std::getenv("ESCDELAY"))};
  TerminfoEntry entry;
  TerminalEnvironment environment;
  TerminalDescription description;
  TerminalCaps caps;   // the description's, fitted to the terminal's size
  TerminalState term;  // what the terminal shows and is set to
  // Left and right margins: asked about where the description has them
  // (asked once, before the first frame clears the screen: a terminal that
  // shows the query instead of answering it has it wiped at once); the
  // answer that the terminal keeps them sets has_lr_margins. An answer to no
  // question is ignored.
  bool asked_lr_margins = false;
  bool has_lr_margins = false;
  bool asked_utf8 = false;
  bool paste_marked = false;   // the toolkit wants pastes marked
  int rows = ui::kScreenRows;  // the terminal's size
  int cols = ui::kScreenCols;

  std::function<int()> wait_hook;  // see SetWaitHook
  ui::Screen wanted;               // the last screen handed to Present
  // Its rows that changed since the last frame drawn.
  ui::RowSet changed_rows = ui::kAllRows;
  bool have_wanted = false;
  bool too_small = false;
  bool notice_shown = false;
  std::string_view size_notice_quit = kSizeNoticeQuitText;

  void Draw();
  void OnResize();
  void ReadSize();
  // Into the program's terminal modes and alternate screen; false, with
  // errno, when the terminal refuses the modes.
  bool Enter();
  // Waits, a short while at most, for the terminal's answer whether it
  // takes UTF-8, and draws in ASCII and its line-drawing set on a no.
  void AwaitUtf8Answer();
  // Into the line-drawing set's bytes, where the glyphs use it.
  std::string EnableAlternate() const;
  // Gives the terminal back as it was found; nothing when it is not the
  // program's.
  void Leave();
  std::string LeaveBytes() const;
  void NoteContinue();
  // Into the program's modes again when due, the screen painted anew;
  // false while the process is in the background.
  bool Resume();
  void WaitInBackground();
  // On SIGTSTP: the terminal given back, the process stopped; the modes are
  // due again when it goes on.
  void Suspend();
  // The input loop's wait, with what it says of the terminal taken in.
  InputLoop::Wait WaitForInput(int timeout_ms);
};

}  // namespace terminal
