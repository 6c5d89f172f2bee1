#include "terminal/terminal_backend.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "terminal/crash_signals.h"
#include "terminal/description/terminal_description.h"
#include "terminal/description/terminfo.h"
#include "terminal/input/input_loop.h"
#include "terminal/mode_bytes.h"
#include "terminal/render/render_sequences.h"
#include "terminal/render/terminal_renderer.h"
#include "terminal/signals.h"
#include "terminal/terminal_backend_impl.h"
#include "terminal/terminal_modes.h"

namespace terminal {
namespace {

// The answer whether the terminal takes UTF-8 (mode_bytes.h) is waited for
// this long; without one the screen is drawn in UTF-8, as most terminals
// take it.
constexpr int kUtf8AnswerMs = 200;

std::string ErrorText(int error) { return std::strerror(error); }

TerminalEnvironment Environment() {
  TerminalEnvironment environment;
  const char* term = std::getenv("TERM");
  environment.term = term != nullptr ? term : "";
  environment.tmux = std::getenv("TMUX") != nullptr;
  environment.screen = std::getenv("STY") != nullptr;
  environment.no_color = NoColorAsked(std::getenv("NO_COLOR"));
  return environment;
}

}  // namespace

TerminalBackend::TerminalBackend() : impl_(std::make_unique<Impl>()) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    throw TerminalUnavailable("standard input and output must be a terminal");
  }
  Impl& impl = *impl_;
  try {
    const LocaleCharset locale = ReadLocaleCharset();
    impl.environment = Environment();
    impl.environment.charset = locale.charset;
    impl.environment.locale_is_c = locale.is_c;
    if (!locale.charset.utf8) impl.input.SetEightBit(locale.charset.high);
    if (!impl.modes.ReadFound()) {
      throw TerminalUnavailable("cannot read the terminal's settings: " + ErrorText(errno));
    }
    if (!impl.signals.Catch()) {
      throw TerminalUnavailable("cannot create the signal pipe: " + ErrorText(errno));
    }
    CatchCrashSignals();
    // A terminal that cannot place its cursor (a dumb one, a printer) could
    // only show garbage.
    const bool loaded = LoadTerminfo();
    if (loaded) {
      impl.entry = ReadTerminfo();
      impl.description = Describe(impl.entry, impl.environment);
    }
    if (!impl.description.places_cursor) {
      const char* term = std::getenv("TERM");
      if (term == nullptr || *term == '\0') {
        throw TerminalUnavailable(std::string("TERM is ") +
                                  (term == nullptr ? "not set" : "empty") +
                                  ": set it to the terminal's type (TERM=xterm-256color, say)");
      }
      std::string message = "cannot use the terminal type \"";
      message += term;
      message += '"';
      message += loaded ? " (it cannot place the cursor as ANSI terminals do)" : WhyNoTerminfo();
      throw TerminalUnavailable(message);
    }
    impl.ReadSize();
    // Started in the background, the program waits for the foreground
    // before it touches the terminal.
    if (!InForeground()) {
      impl.modes.SetEnterDue();
    } else if (!impl.Enter()) {
      throw TerminalUnavailable("cannot set the terminal's modes: " + ErrorText(errno));
    }
  } catch (...) {
    Restore();
    throw;
  }
}

TerminalBackend::~TerminalBackend() { Restore(); }

void TerminalBackend::Restore() {
  impl_->Leave();
  impl_->signals.Release();
}

void TerminalBackend::Present(const ui::Screen& screen) {
  Impl& impl = *impl_;
  impl.wanted = screen;
  impl.changed_rows |= screen.changed_rows();
  impl.have_wanted = true;
  impl.NoteContinue();
  if (!impl.modes.showing()) return;  // painted when the terminal is the program's again
  if (ResizePending()) {
    impl.OnResize();  // draws
  } else {
    impl.Draw();
  }
}

bool TerminalBackend::Monochrome() const { return impl_->caps.colors == 0; }

void TerminalBackend::SetPasteMarked(bool on) {
  Impl& impl = *impl_;
  if (impl.paste_marked == on) return;
  impl.paste_marked = on;
  // Off the terminal (stopped, in the background) the mode follows when the
  // program's modes are set again.
  if (!impl.modes.showing()) return;
  // What a crash writes turns the mode off from before it is on until after
  // it is off.
  if (on) SetCrashTerminalRestore(impl.LeaveBytes(), &impl.modes.found());
  WriteAll(STDOUT_FILENO, on ? kPasteMarkedOn : kPasteMarkedOff);
  if (!on) SetCrashTerminalRestore(impl.LeaveBytes(), &impl.modes.found());
}

int TerminalBackend::FirstRowShown() const { return impl_->caps.first_row; }

void TerminalBackend::SetNothingToKeep() {
  impl_->size_notice_quit = kSizeNoticeQuitNothingToKeepText;
}

void TerminalBackend::Beep() {
  if (impl_->modes.showing()) WriteAll(STDOUT_FILENO, impl_->description.bell);
}

void TerminalBackend::Impl::NoteContinue() {
  // Whatever happened while the process was stopped (a shell that set its
  // own modes, a program run meanwhile), the terminal is the program's again
  // only when it has been set anew.
  if (TakeContinued()) modes.SetEnterDue();
}

bool TerminalBackend::Impl::Enter() {
  if (!modes.Enter()) return false;
  const bool ask_lr_margins = description.asks_lr_margins && !asked_lr_margins;
  if (ask_lr_margins) asked_lr_margins = true;
  const bool ask_utf8 = description.asks_utf8 && !asked_utf8;
  if (ask_utf8) {
    asked_utf8 = true;
    input.ExpectCursorReport();
  }
  WriteAll(STDOUT_FILENO,
           EnterBytes(description, paste_marked, EnableAlternate(), ask_lr_margins, ask_utf8));
  SetCrashTerminalRestore(LeaveBytes(), &modes.found());
  if (ask_utf8) {
    AwaitUtf8Answer();
    // The answer may have changed the glyphs, and so the way out.
    SetCrashTerminalRestore(LeaveBytes(), &modes.found());
  }
  return true;
}

std::string TerminalBackend::Impl::EnableAlternate() const {
  return render::Shifts(caps) ? caps.glyphs->alternate.enable : std::string();
}

void TerminalBackend::Impl::AwaitUtf8Answer() {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kUtf8AnswerMs);
  for (;;) {
    if (const std::optional<InputDecoder::CursorReport> report = input.NextCursorReport()) {
      // From column 1: UTF-8 leaves the cursor in column 2.
      if (report->col > 2) {
        environment.charset = Charset{false, {}};
        description = Describe(entry, environment);
        caps = SizedCaps(description.caps, rows, cols, has_lr_margins);
        WriteAll(STDOUT_FILENO, EnableAlternate());
      }
      return;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return;
    switch (WaitForInput(static_cast<int>(left))) {
      case InputLoop::Wait::kEnded:
        input.SetEnded();
        return;
      case InputLoop::Wait::kInBackground:
        return;
      case InputLoop::Wait::kTimeout:
      case InputLoop::Wait::kInput:
        break;
    }
  }
}

void TerminalBackend::Impl::Leave() {
  SetCrashTerminalRestore({}, nullptr);
  if (!modes.entered()) return;
  modes.Leave(LeaveBytes());
  // Set anew should the program come back to the terminal.
  term.tabs_changed = false;
  term.tab_stops.reset();
}

std::string TerminalBackend::Impl::LeaveBytes() const {
  return terminal::LeaveBytes(description, caps, term, has_lr_margins, paste_marked, rows, cols);
}

bool TerminalBackend::Impl::Resume() {
  if (!InForeground()) return false;
  if (!Enter()) {
    // The terminal refuses its modes: it is gone.
    modes.GiveUp();
    input.SetEnded();
    return true;
  }
  OnResize();  // the size may have changed meanwhile; paints everything
  return true;
}

void TerminalBackend::Impl::Suspend() {
  Leave();
  StopForSuspend();
  modes.SetEnterDue();
}

void TerminalBackend::Impl::ReadSize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    rows = size.ws_row;
    cols = size.ws_col;
  }
  caps = SizedCaps(description.caps, rows, cols, has_lr_margins);
  input.SetFirstRow(caps.first_row);
}

void TerminalBackend::Impl::OnResize() {
  ClearResized();
  ReadSize();
  // Terminals reflow or clear on a resize in their own ways: paint it all.
  term.Forget();
  notice_shown = false;
  if (have_wanted) Draw();
}

void TerminalBackend::Impl::Draw() {
  // Ctrl+L: whatever else wrote to the terminal (a wall message, a stray
  // write) goes, every cell painted from the model.
  if (input.TakeRepaint()) {
    term.Forget();
    notice_shown = false;
  }
  if (rows < kLeastRows || cols < ui::kScreenCols) {
    too_small = true;
    if (!notice_shown) {
      WriteAll(STDOUT_FILENO, RenderSizeNotice(rows, cols, caps, term, size_notice_quit));
      notice_shown = true;
    }
    return;
  }
  too_small = false;
  notice_shown = false;
  const bool tabs_changed = term.tabs_changed;
  const std::string frame = RenderFrame(wanted, caps, term, changed_rows);
  changed_rows = 0;
  // The first frame with tab stops of the program's: a crash from now on
  // puts the usual ones back too.
  if (term.tabs_changed && !tabs_changed) {
    SetCrashTerminalRestore(LeaveBytes(), &modes.found());
  }
  WriteAll(STDOUT_FILENO, frame);  // one write for the whole frame
}

TerminalTooSmall::TerminalTooSmall(int cols, int rows)
    : ui::Interrupted(0),
      message_("the terminal is " + std::to_string(cols) + " x " + std::to_string(rows) +
               "; it must be at least " + std::to_string(ui::kScreenCols) + " x " +
               std::to_string(kLeastRows)) {}

void TerminalBackend::WriteFarewell(std::string_view text) {
  std::fflush(stdout);
  // Attribute 0x0F: bright white on black, as bold white where the terminal
  // has only 8 colours and as bold where it has none (or NO_COLOR is set).
  std::string out = SgrFor(0x0F, impl_->caps.colors);
  out += "\033[H\033[2J";
  const TerminalCaps& caps = impl_->caps;
  TerminalState state;
  for (char c : text) {
    render::AppendGlyph(out, caps, state, render::GlyphFor(caps, static_cast<std::uint8_t>(c)));
  }
  render::AppendShift(out, caps, state, false);
  out += "\033[0m\r\n";
  WriteAll(STDOUT_FILENO, out);
}

}  // namespace terminal
