#include "terminal/terminal_backend.h"

#include <curses.h>
#include <term.h>
// term.h defines macros named after capabilities; these clash with ours.
#undef lines
#undef columns

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "terminal/input_decoder.h"
#include "terminal/terminal_renderer.h"

namespace terminal {
namespace {

// What the signal handlers may touch. A handler cannot be handed an object,
// so this is the one piece of process-wide state; it is set only by the
// handlers and by the backend that installed them.
volatile std::sig_atomic_t g_signal = 0;    // first of SIGINT/SIGTERM/SIGHUP
volatile std::sig_atomic_t g_resized = 0;   // SIGWINCH or SIGCONT since the last look
volatile std::sig_atomic_t g_suspend = 0;   // SIGTSTP not yet acted on
volatile std::sig_atomic_t g_wake_fd = -1;  // write end of the self-pipe

extern "C" void OnSignal(int signal_number) {
  const int saved_errno = errno;
  if (signal_number == SIGWINCH || signal_number == SIGCONT) {
    // After a stop the terminal may show anything: it is painted anew.
    g_resized = 1;
  } else if (signal_number == SIGTSTP) {
    g_suspend = 1;
  } else if (g_signal == 0) {
    g_signal = signal_number;
  }
  if (g_wake_fd >= 0) {
    const char byte = 0;
    [[maybe_unused]] const ssize_t ignored = write(g_wake_fd, &byte, 1);
  }
  errno = saved_errno;
}

constexpr int kHandledSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGCONT};

constexpr const char* kMouseOn = "\033[?1000h\033[?1002h\033[?1006h";
constexpr const char* kMouseOff = "\033[?1006l\033[?1002l\033[?1000l";
// DECSCUSR 0: the terminal's own default cursor shape.
constexpr const char* kCursorShapeDefault = "\033[0 q";

void Catch(int signal_number, struct sigaction* previous) {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: poll() is to wake up
  sigaction(signal_number, &action, previous);
}

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the terminal is gone; nothing more can be shown
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// The number of colours of the terminal description set up, 0 when none.
int TerminalColors() {
  if (cur_term == nullptr) return 0;
  const int colors = tigetnum(const_cast<char*>("colors"));
  return colors > 0 ? colors : 0;
}

// A string capability of the terminal description; `fallback` when it has
// none.
std::string Capability(const char* name, std::string_view fallback = {}) {
  const char* text = tigetstr(const_cast<char*>(name));
  if (text == nullptr || text == reinterpret_cast<const char*>(-1)) return std::string(fallback);
  return text;
}

// The sequences for runs and scrolls, each where the description has it in
// the ANSI form that the renderer sends.
void ReadRunAndScrollCaps(TerminalCaps& caps) {
  caps.rep = Capability("rep") == "%p1%c\033[%p2%{1}%-%db";
  caps.ech = Capability("ech") == "\033[%p1%dX";
  caps.bce = tigetflag(const_cast<char*>("bce")) > 0;
  caps.csr = Capability("csr") == "\033[%i%p1%d;%p2%dr";
  caps.ind = Capability("ind") == "\n";
  caps.ri = Capability("ri") == "\033M";
  caps.indn = Capability("indn") == "\033[%p1%dS";
  caps.rin = Capability("rin") == "\033[%p1%dT";
  // Inside tmux or screen the description is often the outer terminal's
  // (TERM=xterm-256color set in tmux.conf); tmux 3.3 repeats only a
  // character of one byte and screen repeats none.
  if (std::getenv("STY") != nullptr) caps.rep = false;
  caps.rep_multibyte = caps.rep && std::getenv("TMUX") == nullptr;
}

// Output must be UTF-8 whatever the user's locale says: the glyphs of code
// page 437 need it. Only the character type is taken from the environment:
// nothing else of the locale is used, and loading every category is most of
// the start-up's file system calls.
void UseUtf8Locale() {
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  if (codeset == nullptr || std::strcmp(codeset, "UTF-8") != 0) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
  }
}

}  // namespace

struct TerminalBackend::Impl {
  std::vector<std::function<void()>> undo;  // run last-in first-out by Restore
  InputDecoder decoder;
  int wake_read = -1;

  termios original{};  // the terminal's settings as they were found
  termios raw_mode{};  // those the program runs with
  TerminalCaps caps;
  TerminalState term;  // what the terminal shows and is set to
  std::string bell_text;
  int rows = ui::kScreenRows;  // the terminal's size
  int cols = ui::kScreenCols;

  ui::Screen wanted;  // the last screen handed to Present
  bool have_wanted = false;
  bool too_small = false;
  bool notice_shown = false;

  // An event taken from the input by InputPending, due next.
  std::optional<ui::Event> ready;
  bool input_ended = false;  // end of file, hang-up or a read error seen

  enum class Wait { kTimeout, kInput, kEnded };

  void Draw();
  void OnResize();
  // Into and out of the program's terminal modes and alternate screen.
  void Enter();
  std::string LeaveBytes() const;
  // On SIGTSTP: the terminal put back, the process stopped; when it goes
  // on, the program's modes again and the screen painted anew.
  void Suspend();
  void ReadSize();
  bool Accept(ui::Event& event) const;
  std::optional<ui::Event> TakeDecoded();
  Wait WaitForInput(int timeout_ms);
};

TerminalBackend::TerminalBackend() : impl_(std::make_unique<Impl>()) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    throw TerminalUnavailable("standard input and output must be a terminal");
  }
  Impl& impl = *impl_;
  try {
    if (tcgetattr(STDIN_FILENO, &impl.original) != 0) {
      throw TerminalUnavailable("cannot read the terminal's settings");
    }
    // Discarding unread input on the way out keeps mouse reports and
    // half-read sequences from landing in the shell.
    impl.undo.push_back([&impl] { tcsetattr(STDIN_FILENO, TCSAFLUSH, &impl.original); });

    int pipe_fds[2];
    if (pipe2(pipe_fds, O_NONBLOCK | O_CLOEXEC) != 0) {
      throw TerminalUnavailable("cannot create the signal pipe");
    }
    impl.wake_read = pipe_fds[0];
    g_wake_fd = pipe_fds[1];
    impl.undo.push_back([pipe_fds] {
      g_wake_fd = -1;
      close(pipe_fds[0]);
      close(pipe_fds[1]);
    });

    g_signal = 0;
    g_resized = 0;
    g_suspend = 0;
    for (int signal_number : kHandledSignals) {
      struct sigaction previous {};
      Catch(signal_number, &previous);
      impl.undo.push_back(
          [signal_number, previous] { sigaction(signal_number, &previous, nullptr); });
    }
    // A stop is caught only where it would stop the process: a shell
    // without job control ignores it for its children.
    struct sigaction stop {};
    sigaction(SIGTSTP, nullptr, &stop);
    if (stop.sa_handler == SIG_DFL) {
      Catch(SIGTSTP, nullptr);
      impl.undo.push_back([stop] { sigaction(SIGTSTP, &stop, nullptr); });
    }

    UseUtf8Locale();
    // Only the terminal description is read; the screen is drawn by the
    // renderer and nothing else writes to the terminal. The description
    // stays loaded: WriteFarewell still asks it for the colours. A terminal
    // that cannot place its cursor (a dumb one, a printer) could only show
    // garbage.
    int setup_error = 0;
    const bool described =
        cur_term != nullptr || setupterm(nullptr, STDOUT_FILENO, &setup_error) == OK;
    if (!described || Capability("cup").empty()) {
      const char* term = std::getenv("TERM");
      std::string message = "cannot use the terminal type \"";
      message += term != nullptr ? term : "";
      message += '"';
      // Over SSH the far side often lacks the description of a newer
      // terminal; nearly all of them understand xterm's.
      if (!described) message += " (no terminfo entry for it; try TERM=xterm-256color)";
      throw TerminalUnavailable(message);
    }

    termios& mode = impl.raw_mode;
    mode = impl.original;
    // Raw: no signals from the keyboard (Ctrl+C is a key), no echo, no
    // translation of the keys; output is left as it is.
    mode.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | ISTRIP | IXON | BRKINT);
    mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;

    const int colors = TerminalColors();
    const bool can_color = (!Capability("setaf").empty() && !Capability("setab").empty()) ||
                           (!Capability("setf").empty() && !Capability("setb").empty());
    impl.caps.colors = colors > 0 && can_color ? (colors >= 16 ? 16 : 8) : 0;
    impl.caps.sets_cursor_shape = !Capability("Ss").empty();
    impl.caps.civis = Capability("civis");
    impl.caps.cnorm = Capability("cnorm");
    impl.caps.cvvis = Capability("cvvis", impl.caps.cnorm);
    ReadRunAndScrollCaps(impl.caps);
    impl.bell_text = Capability("bel", "\a");
    impl.ReadSize();

    impl.Enter();
    impl.undo.push_back([&impl] { WriteAll(STDOUT_FILENO, impl.LeaveBytes()); });
  } catch (...) {
    Restore();
    throw;
  }
}

TerminalBackend::~TerminalBackend() { Restore(); }

void TerminalBackend::Restore() {
  auto& undo = impl_->undo;
  while (!undo.empty()) {
    std::function<void()> step = std::move(undo.back());
    undo.pop_back();
    step();
  }
}

void TerminalBackend::Present(const ui::Screen& screen) {
  Impl& impl = *impl_;
  impl.wanted = screen;
  impl.have_wanted = true;
  if (g_resized != 0) {
    impl.OnResize();  // draws
  } else {
    impl.Draw();
  }
}

void TerminalBackend::Beep() { WriteAll(STDOUT_FILENO, impl_->bell_text); }

bool TerminalBackend::InputPending() {
  Impl& impl = *impl_;
  if (g_signal != 0 || g_suspend != 0 || impl.ready || impl.input_ended) return true;
  impl.ready = impl.TakeDecoded();
  if (impl.ready) return true;
  if (impl.WaitForInput(0) == Impl::Wait::kEnded) {
    impl.input_ended = true;
    return true;
  }
  impl.ready = impl.TakeDecoded();
  return impl.ready.has_value();
}

ui::Event TerminalBackend::NextEvent() {
  Impl& impl = *impl_;
  for (;;) {
    if (g_signal != 0) throw ui::Interrupted(g_signal);
    if (g_suspend != 0) impl.Suspend();
    if (g_resized != 0) impl.OnResize();
    if (impl.ready) {
      const ui::Event event = *impl.ready;
      impl.ready.reset();
      return event;
    }
    if (std::optional<ui::Event> event = impl.TakeDecoded()) return *event;
    if (impl.input_ended) throw ui::Interrupted(0);

    // While a sequence is unfinished, silence for the escape delay decides it.
    const int timeout = impl.decoder.Pending() ? kEscapeDelayMs : -1;
    switch (impl.WaitForInput(timeout)) {
      case Impl::Wait::kTimeout:
        impl.decoder.Timeout();
        break;
      case Impl::Wait::kInput:
        break;
      case Impl::Wait::kEnded:
        impl.input_ended = true;
        break;
    }
  }
}

std::optional<ui::Event> TerminalBackend::Impl::TakeDecoded() {
  while (std::optional<ui::Event> event = decoder.Next()) {
    if (Accept(*event)) return event;
  }
  return std::nullopt;
}

TerminalBackend::Impl::Wait TerminalBackend::Impl::WaitForInput(int timeout_ms) {
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wake_read, POLLIN, 0}};
  const int ready_count = poll(fds, 2, timeout_ms);
  if (ready_count < 0) {
    return errno == EINTR || errno == EAGAIN ? Wait::kInput : Wait::kEnded;
  }
  if (ready_count == 0) return Wait::kTimeout;
  if (fds[1].revents & POLLIN) {
    char drain[64];
    while (read(wake_read, drain, sizeof drain) > 0) {
    }
  }
  if (fds[0].revents & POLLIN) {
    unsigned char buffer[256];
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n == 0) return Wait::kEnded;  // end of input
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) return Wait::kInput;
      return Wait::kEnded;  // EIO after a hang-up, or worse
    }
    decoder.StartRead(buffer[0]);
    for (ssize_t i = 0; i < n; ++i) decoder.Add(buffer[i]);
  } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
    return Wait::kEnded;
  }
  // Woken by a signal or fed bytes: either way not a silence.
  return Wait::kInput;
}

bool TerminalBackend::Impl::Accept(ui::Event& event) const {
  if (too_small) return false;
  if (!event.IsMouse()) return true;
  const bool inside = ui::kWholeScreen.Contains(event.col, event.row);
  if (inside) return true;
  if (event.kind != ui::EventKind::kMouseUp && event.kind != ui::EventKind::kMouseDrag)
    return false;
  event.col = std::clamp(event.col, 1, ui::kScreenCols);
  event.row = std::clamp(event.row, 1, ui::kScreenRows);
  return true;
}

void TerminalBackend::Impl::Enter() {
  tcsetattr(STDIN_FILENO, TCSANOW, &raw_mode);
  std::string out = kMouseOn;
  out += Capability("smcup");
  WriteAll(STDOUT_FILENO, out);
}

std::string TerminalBackend::Impl::LeaveBytes() const {
  std::string out = caps.cnorm;
  if (term.shape_sent) out += kCursorShapeDefault;
  // Colours reset and the cursor at the bottom left, where the shell goes on
  // when there is no alternate screen to leave; the keypad back in its
  // normal mode.
  out += "\033[0m\033[";
  out += std::to_string(rows);
  out += 'H';
  out += Capability("rmcup");
  out += Capability("rmkx");
  out += kMouseOff;
  return out;
}

void TerminalBackend::Impl::Suspend() {
  g_suspend = 0;
  WriteAll(STDOUT_FILENO, LeaveBytes());
  tcsetattr(STDIN_FILENO, TCSADRAIN, &original);
  // Stopped here by the default action, until SIGCONT. (In an orphaned
  // process group the kernel drops the stop and this goes straight on.)
  struct sigaction stop_now {};
  stop_now.sa_handler = SIG_DFL;
  sigemptyset(&stop_now.sa_mask);
  sigaction(SIGTSTP, &stop_now, nullptr);
  raise(SIGTSTP);
  Catch(SIGTSTP, nullptr);
  Enter();
  OnResize();  // the size may have changed meanwhile; paints everything
}

void TerminalBackend::Impl::ReadSize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    rows = size.ws_row;
    cols = size.ws_col;
  }
}

void TerminalBackend::Impl::OnResize() {
  g_resized = 0;
  ReadSize();
  // Terminals reflow or clear on a resize in their own ways: paint it all.
  term.Forget();
  notice_shown = false;
  if (have_wanted) Draw();
}

void TerminalBackend::Impl::Draw() {
  if (rows < ui::kScreenRows || cols < ui::kScreenCols) {
    too_small = true;
    if (!notice_shown) {
      WriteAll(STDOUT_FILENO, RenderSizeNotice(rows, cols, caps, term));
      notice_shown = true;
    }
    return;
  }
  too_small = false;
  notice_shown = false;
  if (cols > ui::kScreenCols && caps.csr) {
    // A scroll region spans whole rows: beyond the screen's 80 columns they
    // would scroll too, and come in blank in the colours of the field.
    TerminalCaps narrow = caps;
    narrow.csr = false;
    WriteAll(STDOUT_FILENO, RenderFrame(wanted, narrow, term));
    return;
  }
  WriteAll(STDOUT_FILENO, RenderFrame(wanted, caps, term));
}

void WriteFarewell(std::string_view text) {
  std::fflush(stdout);
  // Attribute 0x0F: bright white on black, as bold white where the terminal
  // has only 8 colours.
  std::string out = TerminalColors() >= 16 ? "\033[0;97;40m" : "\033[0;1;37;40m";
  out += "\033[H\033[2J";
  for (char c : text) AppendCp437AsUtf8(out, static_cast<std::uint8_t>(c));
  out += "\033[0m\r\n";
  WriteAll(STDOUT_FILENO, out);
}

}  // namespace terminal
