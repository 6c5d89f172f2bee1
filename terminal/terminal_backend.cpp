#include "terminal/terminal_backend.h"

#include <poll.h>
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
#include "terminal/render/render_sequences.h"
#include "terminal/render/terminal_renderer.h"
#include "terminal/signals.h"
#include "terminal/terminal_modes.h"

namespace terminal {
namespace {

// How often a process in the background looks whether it is in the
// foreground again.
constexpr int kBackgroundLookMs = 100;

constexpr const char* kMouseOn = "\033[?1000;1002;1006h";
constexpr const char* kMouseOff = "\033[?1006;1002;1000l";
// Bracketed paste: the terminal marks what it pastes (ESC [ 200 ~ ... ESC [
// 201 ~). A terminal that does not know the mode ignores it, as it does any
// private mode it does not know, and its pastes come as keys.
constexpr const char* kPasteMarkedOn = "\033[?2004h";
constexpr const char* kPasteMarkedOff = "\033[?2004l";
// DECLRMM, the mode in which the terminal keeps left and right margins, and
// the query whether it knows it.
constexpr int kLrMarginMode = 69;
constexpr const char* kAskLrMargins = "\033[?69$p";
// Whether the terminal takes UTF-8: é (two bytes of UTF-8) written at the
// start of row 2, and the cursor's position asked for. A terminal that
// takes UTF-8 shows one character, one that does not shows two. Row 2, so
// that a late answer (ESC [ 2 ; 2 R) is not Shift+F3 (ESC [ 1 ; 2 R). The
// answer is waited for this long; without one the screen is drawn in UTF-8,
// as most terminals take it.
constexpr const char* kAskUtf8 = "\033[2;1H\xC3\xA9\033[6n";
constexpr int kUtf8AnswerMs = 200;
// DECSCUSR 0: the terminal's own default cursor shape.
constexpr const char* kCursorShapeDefault = "\033[0 q";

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

  std::function<void()> wait_hook;  // see SetWaitHook
  ui::Screen wanted;                // the last screen handed to Present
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

bool TerminalBackend::InputPending() { return Pending(/*ask_terminal=*/false); }

std::optional<ui::Event> TerminalBackend::PollEvent() {
  // Work between waits needs what came while it ran, whatever the last
  // read found.
  if (!Pending(/*ask_terminal=*/true)) return std::nullopt;
  return NextEvent();
}

bool TerminalBackend::Pending(bool ask_terminal) {
  Impl& impl = *impl_;
  if (EndingSignal() != 0 || impl.input.Due()) return true;
  // A stop or a continue is no input: the toolkit presents its screen
  // first, so that the screen painted afterwards is the latest.
  if (SuspendPending() || ContinuePending() || impl.modes.enter_due()) return false;
  if (impl.input.TakeAhead(impl.too_small)) return true;
  // Right after a read that did not fill the buffer, the terminal had
  // nothing more: asking it again would be a system call a key for nothing.
  if (!ask_terminal && !impl.input.MoreMayWait()) return false;
  if (impl.WaitForInput(0) == InputLoop::Wait::kEnded) {
    impl.input.SetEnded();
    return true;
  }
  return impl.input.TakeAhead(impl.too_small);
}

void TerminalBackend::SetWaitHook(std::function<void()> hook) {
  impl_->wait_hook = std::move(hook);
}

ui::Event TerminalBackend::NextEvent() {
  Impl& impl = *impl_;
  InputLoop& input = impl.input;
  if (impl.wait_hook) impl.wait_hook();
  // What a crash while waiting writes to give the terminal back, as it is now.
  if (impl.modes.showing()) SetCrashTerminalRestore(impl.LeaveBytes(), &impl.modes.found());
  for (;;) {
    if (EndingSignal() != 0) throw ui::Interrupted(EndingSignal());
    if (input.quit_at_notice()) throw TerminalTooSmall(impl.cols, impl.rows);
    if (TakeSuspend()) impl.Suspend();
    impl.NoteContinue();
    if (impl.modes.enter_due() && !impl.Resume()) {
      impl.WaitInBackground();
      continue;
    }
    if (ResizePending()) impl.OnResize();
    if (std::optional<ui::Event> event = input.Next(impl.too_small)) return *event;
    if (input.repaint_due() && impl.modes.showing() && impl.have_wanted) impl.Draw();
    if (input.quit_at_notice()) continue;
    if (input.ended()) throw ui::Interrupted(0);

    // While a sequence is unfinished, silence for the escape delay decides it.
    switch (impl.WaitForInput(input.MsUntilSilence())) {
      case InputLoop::Wait::kTimeout:
        input.Silence();
        break;
      case InputLoop::Wait::kInput:
      case InputLoop::Wait::kInBackground:
        break;
      case InputLoop::Wait::kEnded:
        input.SetEnded();
        break;
    }
  }
}

InputLoop::Wait TerminalBackend::Impl::WaitForInput(int timeout_ms) {
  const InputLoop::Wait wait = input.WaitForInput(timeout_ms);
  if (wait == InputLoop::Wait::kInBackground) modes.SetEnterDue();
  while (const std::optional<InputDecoder::ModeReport> report = input.NextReport()) {
    // 1 or 2: the mode is known and can be set and reset.
    if (asked_lr_margins && report->mode == kLrMarginMode &&
        (report->value == 1 || report->value == 2)) {
      has_lr_margins = true;
      caps = SizedCaps(description.caps, rows, cols, has_lr_margins);
    }
  }
  return wait;
}

void TerminalBackend::Impl::NoteContinue() {
  // Whatever happened while the process was stopped (a shell that set its
  // own modes, a program run meanwhile), the terminal is the program's again
  // only when it has been set anew.
  if (TakeContinued()) modes.SetEnterDue();
}

bool TerminalBackend::Impl::Enter() {
  if (!modes.Enter()) return false;
  std::string out = description.mouse ? kMouseOn : "";
  if (paste_marked) out += kPasteMarkedOn;
  out += description.enter_screen;
  if (description.asks_lr_margins && !asked_lr_margins) {
    out += kAskLrMargins;
    asked_lr_margins = true;
  }
  out += EnableAlternate();
  const bool ask_utf8 = description.asks_utf8 && !asked_utf8;
  if (ask_utf8) {
    out += kAskUtf8;
    asked_utf8 = true;
    input.ExpectCursorReport();
  }
  WriteAll(STDOUT_FILENO, out);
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
  std::string out = caps.cnorm;
  if (term.shape_sent) out += kCursorShapeDefault;
  // Colours reset and the cursor at the bottom left, where the shell goes on
  // when there is no alternate screen to leave; the keypad back in its
  // normal mode.
  out += "\033[0m";
  // A frame cut short (by a signal while the terminal would take nothing)
  // may have left a scroll region or left and right margins set.
  if (caps.csr) out += "\033[r";
  if (has_lr_margins) out += "\033[?69l";
  // The renderer's tab stops replaced by the usual ones across the terminal.
  if (term.tabs_changed) {
    out += "\033[3g";
    for (int col = 1 + description.tab_width; col <= cols; col += description.tab_width) {
      out += "\033[1;";
      out += std::to_string(col);
      out += "H\033H";
    }
  }
  if (render::Shifts(caps)) out += caps.glyphs->alternate.leave;
  out += "\033[";
  out += std::to_string(rows);
  out += 'H';
  out += description.leave_screen;
  out += description.keypad_off;
  if (description.mouse) out += kMouseOff;
  if (paste_marked) out += kPasteMarkedOff;
  return out;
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

void TerminalBackend::Impl::WaitInBackground() {
  // Nothing is read: a read would stop the process (SIGTTIN). No signal
  // says that the process is in the foreground again (a shell's fg of a job
  // that runs continues nothing), so it is looked at again and again; a
  // signal ends the wait at once.
  pollfd wake{signals.wake_fd(), POLLIN, 0};
  if (poll(&wake, 1, kBackgroundLookMs) > 0) signals.DrainWake();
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
