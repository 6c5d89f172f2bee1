#include "ui/terminal_backend.h"

// ncursesw's wide-character interface.
#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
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
#include <array>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ui/cp437.h"
#include "ui/input_decoder.h"

namespace ui {
namespace {

// What the signal handlers may touch. A handler cannot be handed an object,
// so this is the one piece of process-wide state; it is set only by the
// handlers and by the backend that installed them.
volatile std::sig_atomic_t g_signal = 0;    // first of SIGINT/SIGTERM/SIGHUP
volatile std::sig_atomic_t g_resized = 0;   // SIGWINCH since the last look
volatile std::sig_atomic_t g_wake_fd = -1;  // write end of the self-pipe

extern "C" void OnSignal(int signal_number) {
  const int saved_errno = errno;
  if (signal_number == SIGWINCH) {
    g_resized = 1;
  } else if (g_signal == 0) {
    g_signal = signal_number;
  }
  if (g_wake_fd >= 0) {
    const char byte = 0;
    [[maybe_unused]] const ssize_t ignored = write(g_wake_fd, &byte, 1);
  }
  errno = saved_errno;
}

constexpr int kHandledSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGWINCH};

constexpr const char* kMouseOn = "\033[?1000h\033[?1002h\033[?1006h";
constexpr const char* kMouseOff = "\033[?1006l\033[?1002l\033[?1000l";
// DECSCUSR 0: the terminal's own default cursor shape. The terminal
// description's Ss says whether the terminal takes DECSCUSR at all.
constexpr const char* kCursorShapeDefault = "\033[0 q";
// DECSCUSR shapes: steady underline and steady block.
constexpr int kDecscusrUnderline = 4;
constexpr int kDecscusrBlock = 2;

// DOS numbers the colour bits blue, green, red; ANSI red, green, blue.
short AnsiColor(int dos_color) {
  return static_cast<short>((dos_color & 2) | ((dos_color & 1) << 2) | ((dos_color & 4) >> 2));
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the terminal is gone; nothing more can be shown
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// The number of colours of the terminal that ncurses has set up, 0 when none.
int TerminalColors() {
  if (cur_term == nullptr) return 0;
  const int colors = tigetnum(const_cast<char*>("colors"));
  return colors > 0 ? colors : 0;
}

bool HasCapability(const char* text) {
  return text != nullptr && text != reinterpret_cast<const char*>(-1);
}

// Output must be UTF-8 whatever the user's locale says: the glyphs of code
// page 437 need it.
void UseUtf8Locale() {
  std::setlocale(LC_ALL, "");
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

  int color_count = 0;             // 0: no colours, attributes only
  std::array<short, 256> pairs{};  // colour pair by key; 0 = not yet made
  short next_pair = 1;
  bool has_ss = false;      // the terminal sets the cursor's shape
  bool shape_sent = false;  // a DECSCUSR went out; Restore resets it
  int pending_shape = 0;    // DECSCUSR to send after the next refresh

  Screen wanted;  // the last screen handed to Present
  bool have_wanted = false;
  CellGrid shown{};  // what the terminal shows of it
  bool shown_valid = false;
  bool too_small = false;
  bool cursor_known = false;  // cursor_shape is what the terminal has
  CursorShape cursor_shape = CursorShape::kUnderline;

  void Draw();
  void DrawNotice(int rows, int cols);
  void PutCell(int col, int row, const Cell& cell);
  void ShowCursor(CursorShape shape);
  void SendPendingShape();
  void OnResize();
  bool Accept(Event& event) const;
  short PairFor(int fg, int bg);
};

TerminalBackend::TerminalBackend() : impl_(std::make_unique<Impl>()) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    throw TerminalUnavailable("standard input and output must be a terminal");
  }
  Impl& impl = *impl_;
  try {
    termios original{};
    if (tcgetattr(STDIN_FILENO, &original) != 0) {
      throw TerminalUnavailable("cannot read the terminal's settings");
    }
    // Discarding unread input on the way out keeps mouse reports and
    // half-read sequences from landing in the shell.
    impl.undo.push_back([original] { tcsetattr(STDIN_FILENO, TCSAFLUSH, &original); });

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

    // Installed before ncurses starts, so that it leaves these signals alone.
    g_signal = 0;
    g_resized = 0;
    for (int signal_number : kHandledSignals) {
      struct sigaction action {};
      action.sa_handler = OnSignal;
      sigemptyset(&action.sa_mask);
      action.sa_flags = 0;  // no SA_RESTART: poll() is to wake up
      struct sigaction previous {};
      sigaction(signal_number, &action, &previous);
      impl.undo.push_back(
          [signal_number, previous] { sigaction(signal_number, &previous, nullptr); });
    }

    UseUtf8Locale();
    use_tioctl(TRUE);  // the window's real size, not stale LINES/COLUMNS
    SCREEN* screen = newterm(nullptr, stdout, stdin);
    if (screen == nullptr) {
      const char* term = std::getenv("TERM");
      throw TerminalUnavailable(std::string("cannot use the terminal type \"") +
                                (term != nullptr ? term : "") + "\"");
    }
    // endwin() leaves the alternate screen and puts back the terminal
    // settings ncurses found. The SCREEN is kept: WriteFarewell still asks
    // its terminal description for the colours.
    impl.undo.push_back([] { endwin(); });

    raw();  // no signals from the keyboard: Ctrl+C is a key
    noecho();
    nonl();
    typeahead(-1);  // finish every update even while keys wait
    leaveok(stdscr, FALSE);
    scrollok(stdscr, FALSE);
    termios mode{};
    if (tcgetattr(STDIN_FILENO, &mode) == 0) {
      mode.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | ISTRIP | IXON | BRKINT);
      mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
      mode.c_cc[VMIN] = 1;
      mode.c_cc[VTIME] = 0;
      tcsetattr(STDIN_FILENO, TCSANOW, &mode);
      def_prog_mode();
    }

    if (has_colors() && start_color() == OK) impl.color_count = COLORS >= 16 ? 16 : 8;
    impl.has_ss = HasCapability(tigetstr(const_cast<char*>("Ss")));

    // Written past ncurses: these are modes, not screen contents, so where
    // they fall among ncurses' buffered output does not matter.
    WriteAll(STDOUT_FILENO, kMouseOn);
    impl.undo.push_back([] { WriteAll(STDOUT_FILENO, kMouseOff); });

    impl.undo.push_back([&impl] {
      curs_set(1);
      refresh();
      if (impl.shape_sent) WriteAll(STDOUT_FILENO, kCursorShapeDefault);
    });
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

void TerminalBackend::Present(const Screen& screen) {
  impl_->wanted = screen;
  impl_->have_wanted = true;
  impl_->Draw();
}

void TerminalBackend::Beep() { beep(); }

Event TerminalBackend::NextEvent() {
  Impl& impl = *impl_;
  for (;;) {
    if (g_signal != 0) throw Interrupted(g_signal);
    if (g_resized != 0) impl.OnResize();
    if (std::optional<Event> event = impl.decoder.Next()) {
      if (impl.Accept(*event)) return *event;
      continue;
    }

    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {impl.wake_read, POLLIN, 0}};
    // While a sequence is unfinished, silence for the escape delay decides it.
    const int timeout = impl.decoder.Pending() ? kEscapeDelayMs : -1;
    const int ready = poll(fds, 2, timeout);
    if (ready < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      throw Interrupted(0);
    }
    if (ready == 0) {
      impl.decoder.Timeout();
      continue;
    }
    if (fds[1].revents & POLLIN) {
      char drain[64];
      while (read(impl.wake_read, drain, sizeof drain) > 0) {
      }
    }
    if (fds[0].revents & POLLIN) {
      unsigned char buffer[256];
      const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
      if (n == 0) throw Interrupted(0);  // end of input
      if (n < 0) {
        if (errno == EINTR || errno == EAGAIN) continue;
        throw Interrupted(0);  // EIO after a hang-up, or worse
      }
      for (ssize_t i = 0; i < n; ++i) impl.decoder.Add(buffer[i]);
    } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
      throw Interrupted(0);
    }
  }
}

bool TerminalBackend::Impl::Accept(Event& event) const {
  if (too_small) return false;
  if (!event.IsMouse()) return true;
  const bool inside = kWholeScreen.Contains(event.col, event.row);
  if (inside) return true;
  if (event.kind != EventKind::kMouseUp && event.kind != EventKind::kMouseDrag) return false;
  event.col = std::clamp(event.col, 1, kScreenCols);
  event.row = std::clamp(event.row, 1, kScreenRows);
  return true;
}

void TerminalBackend::Impl::OnResize() {
  g_resized = 0;
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    resizeterm(size.ws_row, size.ws_col);
  }
  // Terminals reflow or clear on a resize in their own ways: paint it all.
  clearok(curscr, TRUE);
  erase();
  shown_valid = false;
  cursor_known = false;
  if (have_wanted) {
    Draw();
  } else {
    refresh();
  }
}

void TerminalBackend::Impl::Draw() {
  int rows = 0;
  int cols = 0;
  getmaxyx(stdscr, rows, cols);
  if (rows < kScreenRows || cols < kScreenCols) {
    DrawNotice(rows, cols);
    return;
  }
  if (too_small) {
    too_small = false;
    erase();  // the notice goes
    shown_valid = false;
  }
  const CellGrid& cells = wanted.cells();
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int col = 1; col <= kScreenCols; ++col) {
      const std::size_t i = static_cast<std::size_t>((row - 1) * kScreenCols + (col - 1));
      if (shown_valid && shown[i] == cells[i]) continue;
      PutCell(col, row, cells[i]);
    }
  }
  shown = cells;
  shown_valid = true;
  if (wanted.cursor_shape() != CursorShape::kHidden) {
    move(wanted.cursor_row() - 1, wanted.cursor_col() - 1);
  }
  ShowCursor(wanted.cursor_shape());
  refresh();
  SendPendingShape();
}

void TerminalBackend::Impl::DrawNotice(int rows, int cols) {
  too_small = true;
  shown_valid = false;
  erase();
  const std::string notice = "Please make this terminal 80 x 25 or larger (it is " +
                             std::to_string(cols) + " x " + std::to_string(rows) + ").";
  // Broken at spaces into lines of the width there is; a word longer than a
  // line, and lines past the bottom, are cut.
  std::string line;
  int row = 0;
  std::size_t start = 0;
  while (start < notice.size() && row < rows) {
    std::size_t end = notice.find(' ', start);
    if (end == std::string::npos) end = notice.size();
    const std::string word = notice.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > cols) {
      mvaddnstr(row++, 0, line.c_str(), cols);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty() && row < rows) mvaddnstr(row, 0, line.c_str(), cols);
  ShowCursor(CursorShape::kHidden);
  refresh();
  SendPendingShape();
}

void TerminalBackend::Impl::SendPendingShape() {
  if (pending_shape == 0) return;
  // After refresh(), so that it follows ncurses' own cursor commands.
  WriteAll(STDOUT_FILENO, "\033[" + std::to_string(pending_shape) + " q");
  pending_shape = 0;
  shape_sent = true;
}

short TerminalBackend::Impl::PairFor(int fg, int bg) {
  const int key = bg * 16 + fg;
  short& pair = pairs[static_cast<std::size_t>(key)];
  if (pair == 0 && next_pair < COLOR_PAIRS) {
    const short fg_color = static_cast<short>(AnsiColor(fg & 7) + (fg & 8));
    init_pair(next_pair, fg_color, AnsiColor(bg));
    pair = next_pair++;
  }
  return pair;  // 0, the terminal's default colours, once the pairs run out
}

void TerminalBackend::Impl::PutCell(int col, int row, const Cell& cell) {
  const int fg = cell.attr & 0x0F;
  const int bg = (cell.attr >> 4) & 0x07;
  // A_VERTICAL has no terminal meaning and nothing is sent for it; it keeps
  // ncurses from blanking runs of coloured spaces with erase commands, after
  // which the terminal would keep only their background. Every cell is to
  // carry its own foreground and background.
  attr_t attrs = A_VERTICAL;
  short pair = 0;
  if (color_count >= 16) {
    pair = PairFor(fg, bg);
  } else if (color_count > 0) {
    pair = PairFor(fg & 7, bg);
    if (fg & 8) attrs |= A_BOLD;
  } else {
    if (bg != 0) attrs |= A_REVERSE;
    if (fg & 8) attrs |= A_BOLD;
  }
  const wchar_t glyph[2] = {static_cast<wchar_t>(Cp437ToUnicode(cell.ch)), L'\0'};
  cchar_t cc{};
  setcchar(&cc, glyph, attrs, pair, nullptr);
  // At the bottom-right cell the cursor cannot advance and ERR comes back,
  // but the cell is written.
  mvadd_wch(row - 1, col - 1, &cc);
}

void TerminalBackend::Impl::ShowCursor(CursorShape shape) {
  if (cursor_known && shape == cursor_shape) return;
  cursor_known = true;
  cursor_shape = shape;
  switch (shape) {
    case CursorShape::kHidden:
      curs_set(0);
      break;
    case CursorShape::kUnderline:
      curs_set(1);
      if (has_ss) pending_shape = kDecscusrUnderline;
      break;
    case CursorShape::kLowerHalf:
      if (has_ss) {
        curs_set(1);
        pending_shape = kDecscusrBlock;
      } else {
        curs_set(2);  // the terminal's "very visible" cursor
      }
      break;
  }
}

void WriteFarewell(std::string_view text) {
  std::fflush(stdout);
  // Attribute 0x0F: bright white on black, as bold white where the terminal
  // has only 8 colours.
  std::string out = TerminalColors() >= 16 ? "\033[0;97;40m" : "\033[0;1;37;40m";
  out += "\033[H\033[2J";
  for (char c : text) AppendUtf8(out, Cp437ToUnicode(static_cast<std::uint8_t>(c)));
  out += "\033[0m\r\n";
  WriteAll(STDOUT_FILENO, out);
}

}  // namespace ui
