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
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "terminal/input_decoder.h"
#include "terminal/terminal_renderer.h"
#include "ui/cp437.h"

namespace terminal {
namespace {

// What the signal handlers may touch. A handler cannot be handed an object,
// so this is the one piece of process-wide state; it is set only by the
// handlers and by the backend that installed them.
volatile std::sig_atomic_t g_signal = 0;     // the first signal that ends the session
volatile std::sig_atomic_t g_endings = 0;    // how many such signals came
volatile std::sig_atomic_t g_resized = 0;    // SIGWINCH since the last look
volatile std::sig_atomic_t g_continued = 0;  // SIGCONT since the last look
volatile std::sig_atomic_t g_suspend = 0;    // SIGTSTP not yet acted on
volatile std::sig_atomic_t g_wake_fd = -1;   // write end of the self-pipe

extern "C" void OnSignal(int signal_number) {
  const int saved_errno = errno;
  if (signal_number == SIGWINCH) {
    g_resized = 1;
  } else if (signal_number == SIGCONT) {
    // After a stop the terminal may be in any mode and show anything.
    g_continued = 1;
  } else if (signal_number == SIGTSTP) {
    g_suspend = 1;
  } else {
    if (g_signal == 0) g_signal = signal_number;
    g_endings = g_endings + 1;
  }
  if (g_wake_fd >= 0) {
    const char byte = 0;
    [[maybe_unused]] const ssize_t ignored = write(g_wake_fd, &byte, 1);
  }
  errno = saved_errno;
}

// The signals that end the session as SIGTERM does: every one whose default
// action ends the process and that can be caught, except those that report
// a fault of the program itself (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT,
// SIGTRAP, SIGSYS: the handler would return to the faulting instruction)
// and SIGXFSZ (ignored, so that a write past the file size limit fails like
// any other). The real-time signals follow these.
constexpr int kEndingSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGTERM,   SIGUSR1, SIGUSR2,
    SIGPIPE,   SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

// How often a process in the background looks whether it is in the
// foreground again.
constexpr int kBackgroundLookMs = 100;

// The key that leaves the notice for a terminal too small: one that is not
// typed by chance.
constexpr int kQuitAtNoticeKey = 17;  // Ctrl+Q

constexpr const char* kMouseOn = "\033[?1000;1002;1006h";
constexpr const char* kMouseOff = "\033[?1006;1002;1000l";
// DECLRMM, the mode in which the terminal keeps left and right margins, and
// the query whether it knows it.
constexpr int kLrMarginMode = 69;
constexpr const char* kAskLrMargins = "\033[?69$p";
// DECSCUSR 0: the terminal's own default cursor shape.
constexpr const char* kCursorShapeDefault = "\033[0 q";

void Catch(int signal_number, struct sigaction* previous) {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  // Handlers never interrupt one another.
  sigfillset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: poll() is to wake up
  sigaction(signal_number, &action, previous);
}

std::string ErrorText(int error) { return std::strerror(error); }

// Writes every byte, waiting for the terminal whenever it takes no more for
// now (a descriptor in non-blocking mode). Gives up when the terminal is
// gone, or when a signal that ends the session arrives meanwhile: a reader
// that stopped reading must not hold the program, whose unsaved text comes
// first. A wait for the terminal therefore lasts until it reads, hangs up
// or the program is asked to stop.
bool WriteAll(int fd, std::string_view bytes) {
  const std::sig_atomic_t endings = g_endings;
  while (!bytes.empty()) {
    if (g_endings != endings) return false;
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd out{fd, POLLOUT, 0};
      poll(&out, 1, -1);  // EINTR: looked at again above
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return false;  // the terminal is gone; nothing more can be shown
    }
  }
  return true;
}

// True when this process's group owns the terminal, or when the terminal
// cannot say (it is not the controlling one, or it is gone: the next call
// on it finds out).
bool InForeground() {
  const pid_t owner = tcgetpgrp(STDIN_FILENO);
  return owner < 0 || owner == getpgrp();
}

// SIGTTOU held back while it lives: the terminal's modes are set, and the
// terminal written on the way out, even where the process is not in the
// foreground at that moment.
class TtouHeld {
 public:
  TtouHeld() {
    sigset_t ttou;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, &previous_);
  }
  TtouHeld(const TtouHeld&) = delete;
  TtouHeld& operator=(const TtouHeld&) = delete;
  ~TtouHeld() {
    const int saved_errno = errno;
    sigprocmask(SIG_SETMASK, &previous_, nullptr);
    errno = saved_errno;
  }

 private:
  sigset_t previous_;
};

// Sets the terminal's modes at once, without waiting for output to drain (a
// reader that stopped reading would hold the program). A signal that
// interrupts the call does not leave the old modes behind: it is made
// again. SIGTTOU is held back meanwhile, since the callers set modes only
// in the foreground or on the way out. False, with errno, when the terminal
// refuses.
bool SetTerminalMode(const termios& mode) {
  const TtouHeld held;
  int result;
  do {
    result = tcsetattr(STDIN_FILENO, TCSANOW, &mode);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

// The capabilities of the description that setupterm loaded are read
// where term.h puts them, by the names it gives them (cursor_address for
// cup, max_colors for colors, ...): elements of the description's arrays,
// which term.h offers for reading. tigetstr, tigetnum and tigetflag would
// find them by their short names, but the first such call builds ncurses'
// whole table of capability names, a quarter as much work again as
// setupterm's own.

// The number of colours of the terminal description set up, 0 when none.
int TerminalColors() {
  if (cur_term == nullptr) return 0;
  const int colors = max_colors;
  return colors > 0 ? colors : 0;
}

// Whether the description gives a string capability (neither absent nor
// cancelled), and whether it gives one that sends something.
bool Defined(const char* text) {
  return text != nullptr && text != reinterpret_cast<const char*>(-1);
}
bool NonEmpty(const char* text) { return Defined(text) && text[0] != '\0'; }

// A string capability's text; `fallback` when the description has none.
std::string Capability(const char* text, std::string_view fallback = {}) {
  return Defined(text) ? std::string(text) : std::string(fallback);
}

// The text of the extended string capability `name` (one that is not among
// term.h's, such as Ss), null when the description has none. The extended
// strings are the last of the description's strings; their names follow
// those of the extended booleans and numbers.
const char* ExtendedCapability(std::string_view name) {
  const TERMTYPE& description = cur_term->type;
  const int names = description.ext_Booleans + description.ext_Numbers;
  const int first = description.num_Strings - description.ext_Strings;
  for (int i = 0; i < description.ext_Strings; ++i) {
    const char* extended_name = description.ext_Names[names + i];
    if (extended_name != nullptr && name == extended_name) return description.Strings[first + i];
  }
  return nullptr;
}

// What a parameterised capability gives for `params`, its padding left out;
// empty when the description lacks it.
std::string Expanded(const char* text, int first, int second = 0) {
  if (!Defined(text)) return {};
  const char* expanded = tiparm(text, first, second);
  if (expanded == nullptr) return {};
  std::string out = expanded;
  // Delays ($<5>, $<2/>) are for tputs; the terminal never sees them.
  for (std::size_t at; (at = out.find("$<")) != std::string::npos;) {
    const std::size_t end = out.find('>', at);
    if (end == std::string::npos) break;
    out.erase(at, end - at + 1);
  }
  return out;
}

// Whether a capability's text gives the ANSI form the renderer writes: the
// form xterm's description has (`usual`) is taken at its word, without the
// cost of expanding it; any other is expanded for a sample count, so that a
// capability in another form counts as missing.
bool HasAnsiForm(const char* text, std::string_view usual, int sample, std::string_view expected) {
  if (Defined(text) && text == usual) return true;
  return Expanded(text, sample) == expected;
}

// Whether a capability's text is `form` exactly.
bool Is(const char* text, std::string_view form) { return Defined(text) && text == form; }

// The ANSI cursor movements (as the renderer writes them) that the
// description has.
TerminalCaps::Moves AnsiMoves() {
  TerminalCaps::Moves moves;
  // hpa counts columns from 0.
  moves.hpa = HasAnsiForm(column_address, "\033[%i%p1%dG", 11, "\033[12G");
  moves.cuf = HasAnsiForm(parm_right_cursor, "\033[%p1%dC", 12, "\033[12C");
  moves.cub = HasAnsiForm(parm_left_cursor, "\033[%p1%dD", 12, "\033[12D");
  moves.cuu = HasAnsiForm(parm_up_cursor, "\033[%p1%dA", 12, "\033[12A");
  moves.cud = HasAnsiForm(parm_down_cursor, "\033[%p1%dB", 12, "\033[12B");
  return moves;
}

// The sequences for runs and scrolls, each where the description has it in
// the ANSI form that the renderer sends.
void ReadRunAndScrollCaps(TerminalCaps& caps) {
  caps.rep = Is(repeat_char, "%p1%c\033[%p2%{1}%-%db");
  caps.ech = Is(erase_chars, "\033[%p1%dX");
  caps.el = Is(clr_eol, "\033[K");
  caps.bce = back_color_erase > 0;
  caps.csr = Is(change_scroll_region, "\033[%i%p1%d;%p2%dr");
  caps.ind = Is(scroll_forward, "\n");
  caps.ri = Is(scroll_reverse, "\033M");
  caps.indn = Is(parm_index, "\033[%p1%dS");
  caps.rin = Is(parm_rindex, "\033[%p1%dT");
  // Inside tmux or screen the description is often the outer terminal's
  // (TERM=xterm-256color set in tmux.conf); tmux 3.3 repeats only a
  // character of one byte and screen repeats none.
  if (std::getenv("STY") != nullptr) caps.rep = false;
  // tmux's capture-pane shows cells erased to the end of a row without
  // their colours, and screen erases in its own colours unless told.
  if (std::getenv("STY") != nullptr || std::getenv("TMUX") != nullptr) caps.el = false;
  caps.rep_multibyte = caps.rep && std::getenv("TMUX") == nullptr;
}

// The name of the locale that setlocale(LC_CTYPE, "") would load: the first
// of LC_ALL, LC_CTYPE and LANG that is set and not empty; "" for none (C).
std::string_view CharacterTypeLocaleName() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] != '\0') return value;
  }
  return {};
}

// The screen is drawn in UTF-8 (the glyphs of code page 437 need it). A
// UTF-8 locale says the terminal takes it; so, in practice, does the C or
// POSIX locale (plain ASCII), which is what LANG unset gives over SSH or in
// a minimal system. A locale of another character set (ISO-8859-1, KOI8-R)
// means a terminal that would show the UTF-8 as garbage and send its own
// bytes for letters: it is refused before the terminal is touched. The
// locale is consulted only to learn the character set, and only when its
// name does not say it: loading C.UTF-8 took a sixteenth of the
// instructions from exec to the first frame (the C library reads its alias
// file, then finds and maps the locale's own files). The program does its
// own UTF-8 both ways and calls nothing that depends on the locale, so the
// C locale is left as it is otherwise.
void UseUtf8Locale() {
  if (LocaleNameIsDrawable(CharacterTypeLocaleName())) return;
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  const std::string_view name = codeset != nullptr ? codeset : "";
  if (name == "UTF-8") return;
  if (name != "ANSI_X3.4-1968" && name != "ASCII" && name != "US-ASCII" && !name.empty()) {
    std::string message = "cannot draw in the locale's character set ";
    message += name;
    message += "; the screen needs UTF-8 (try LC_ALL=C.UTF-8 on a UTF-8 terminal)";
    throw TerminalUnavailable(message);
  }
}

// Mouse reports (xterm's modes 1000, 1002 and 1006) are asked for where the
// description knows a mouse (kmous) or the terminal is an xterm by name; a
// VT100 or VT220 would show the requests or take them for something else.
bool ReportsMouse() {
  if (NonEmpty(key_mouse)) return true;
  const char* term = std::getenv("TERM");
  return term != nullptr && std::string_view(term).starts_with("xterm");
}

}  // namespace

struct TerminalBackend::Impl {
  std::vector<std::function<void()>> undo;  // run last-in first-out by Restore
  // The signals caught, each with the action it had before.
  struct CaughtSignal {
    int signal_number = 0;
    struct sigaction previous {};
  };
  std::vector<CaughtSignal> caught;
  InputDecoder decoder;
  int wake_read = -1;

  termios original{};  // the terminal's settings as they were found
  termios raw_mode{};  // those the program runs with
  TerminalCaps caps;
  TerminalState term;  // what the terminal shows and is set to
  std::string bell_text;
  bool mouse = false;    // mouse reports asked for
  bool has_csr = false;  // the description's scroll region, in its ANSI form
  bool has_am = false;   // the description's automatic margins (am)
  // The description has xterm's left and right margins (smglr), so the
  // terminal is asked whether it really keeps them (DECRQM of mode 69); the
  // answer that it does sets has_lr_margins. An answer to no question is
  // ignored.
  bool asks_lr_margins = false;
  bool asked_lr_margins = false;
  bool has_lr_margins = false;
  int rows = ui::kScreenRows;  // the terminal's size
  int cols = ui::kScreenCols;

  ui::Screen wanted;  // the last screen handed to Present
  bool have_wanted = false;
  bool too_small = false;
  bool notice_shown = false;
  bool quit_at_notice = false;  // the notice's key was pressed

  // The program's modes, alternate screen and mouse reporting are on the
  // terminal (or may still be, after a stop the program did not see).
  bool entered = false;
  // They are due (again), as soon as the process is in the terminal's
  // foreground: after every continue, and when started in the background.
  bool enter_due = false;

  // An event taken from the input by InputPending, due next.
  std::optional<ui::Event> ready;
  bool input_ended = false;  // end of file, hang-up or a read error seen

  enum class Wait { kTimeout, kInput, kEnded };

  // The screen is drawn only while the terminal is the program's.
  bool Showing() const { return entered && !enter_due; }
  void NoteContinue();
  void Draw();
  void OnResize();
  // Into the program's terminal modes and alternate screen; false, with
  // errno, when the terminal refuses the modes.
  bool Enter();
  // Gives the terminal back as it was found; nothing when it is not the
  // program's.
  void Leave();
  std::string LeaveBytes() const;
  // Into the program's modes again when due, the screen painted anew;
  // false while the process is in the background.
  bool Resume();
  void WaitInBackground();
  // Empties the self-pipe that the signal handlers write to.
  void DrainWakePipe() const;
  // On SIGTSTP: the terminal given back, the process stopped; the modes are
  // due again when it goes on.
  void Suspend();
  void ReadSize();
  // The capabilities that depend on the terminal's size, from it and from
  // what the description and the terminal said.
  void SetSizeCaps();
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
    UseUtf8Locale();
    if (tcgetattr(STDIN_FILENO, &impl.original) != 0) {
      throw TerminalUnavailable("cannot read the terminal's settings: " + ErrorText(errno));
    }

    int pipe_fds[2];
    if (pipe2(pipe_fds, O_NONBLOCK | O_CLOEXEC) != 0) {
      throw TerminalUnavailable("cannot create the signal pipe: " + ErrorText(errno));
    }
    impl.wake_read = pipe_fds[0];
    g_wake_fd = pipe_fds[1];
    impl.undo.push_back([pipe_fds] {
      g_wake_fd = -1;
      close(pipe_fds[0]);
      close(pipe_fds[1]);
    });

    g_signal = 0;
    g_endings = 0;
    g_resized = 0;
    g_continued = 0;
    g_suspend = 0;
    // One step of Restore gives every signal caught its previous action
    // back, the last caught first (a closure for each would cost an
    // allocation at the start and a call at the end, four dozen times).
    impl.caught.reserve(std::size(kEndingSignals) + (SIGRTMAX - SIGRTMIN + 1) + 3);
    impl.undo.push_back([&impl] {
      for (auto it = impl.caught.rbegin(); it != impl.caught.rend(); ++it) {
        sigaction(it->signal_number, &it->previous, nullptr);
      }
      impl.caught.clear();
    });
    const auto catch_and_undo = [&impl](int signal_number) {
      Impl::CaughtSignal& entry = impl.caught.emplace_back();
      entry.signal_number = signal_number;
      Catch(signal_number, &entry.previous);
    };
    catch_and_undo(SIGWINCH);
    catch_and_undo(SIGCONT);
    // A signal ignored when the program starts stays ignored (nohup's
    // SIGHUP, SIGINT and SIGQUIT for a background job of a shell without
    // job control), and so does a stop: such a shell ignores SIGTSTP for its
    // children.
    const auto catch_unless_ignored = [&catch_and_undo](int signal_number) {
      struct sigaction current {};
      if (sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler != SIG_IGN) {
        catch_and_undo(signal_number);
      }
    };
    for (int signal_number : kEndingSignals) catch_unless_ignored(signal_number);
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
      catch_unless_ignored(signal_number);
    }
    catch_unless_ignored(SIGTSTP);

    // Only the terminal description is read; the screen is drawn by the
    // renderer and nothing else writes to the terminal. The description
    // stays loaded: WriteFarewell still asks it for the colours. A terminal
    // that cannot place its cursor (a dumb one, a printer) could only show
    // garbage.
    int setup_error = 0;
    const bool described =
        cur_term != nullptr || setupterm(nullptr, STDOUT_FILENO, &setup_error) == OK;
    // The renderer addresses the cursor as ANSI terminals do.
    if (!described || (!Is(cursor_address, "\033[%i%p1%d;%p2%dH") &&
                       Expanded(cursor_address, 4, 9) != "\033[5;10H")) {
      const char* term = std::getenv("TERM");
      std::string message = "cannot use the terminal type \"";
      message += term != nullptr ? term : "";
      message += '"';
      if (described) {
        message += " (it cannot place the cursor as ANSI terminals do)";
      } else {
        // ncurses says "not found" also when the file could not be opened
        // (no file descriptor left); what errno it leaves belongs to its
        // last look elsewhere. A descriptor asked for here tells.
        const int probe = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
        if (probe < 0) {
          message += ": cannot read its terminfo entry: " + ErrorText(errno);
        } else {
          close(probe);
          // Over SSH the far side often lacks the description of a newer
          // terminal; nearly all of them understand xterm's.
          message += " (no terminfo entry for it; try TERM=xterm-256color)";
        }
      }
      throw TerminalUnavailable(message);
    }

    termios& mode = impl.raw_mode;
    mode = impl.original;
    // Raw: no echo, no translation of the keys, no interrupt or quit
    // character (Ctrl+C and Ctrl+\ are keys); the suspend character stays
    // whatever the terminal has (Ctrl+Z stops the program as in any other).
    // Output goes out unprocessed, so that a line feed is only that: the
    // cursor a row down in its column.
    mode.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | ISTRIP | IXON | BRKINT);
    mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
    mode.c_lflag |= ISIG;
    mode.c_cc[VINTR] = _POSIX_VDISABLE;
    mode.c_cc[VQUIT] = _POSIX_VDISABLE;
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;

    const int colors = TerminalColors();
    const bool can_color = (NonEmpty(set_a_foreground) && NonEmpty(set_a_background)) ||
                           (NonEmpty(set_foreground) && NonEmpty(set_background));
    impl.caps.colors = colors > 0 && can_color ? (colors >= 16 ? 16 : 8) : 0;
    impl.caps.sets_cursor_shape = NonEmpty(ExtendedCapability("Ss"));
    impl.caps.civis = Capability(cursor_invisible);
    impl.caps.cnorm = Capability(cursor_normal);
    impl.caps.cvvis = Capability(cursor_visible, impl.caps.cnorm);
    impl.caps.moves = AnsiMoves();
    impl.caps.lf_down = Is(cursor_down, "\n");
    impl.caps.bs_left = Is(cursor_left, "\b");
    ReadRunAndScrollCaps(impl.caps);
    impl.has_csr = impl.caps.csr;
    impl.has_am = auto_right_margin > 0;
    impl.asks_lr_margins = Is(set_lr_margin, "\033[?69h\033[%i%p1%d;%p2%ds");
    impl.mouse = ReportsMouse();
    impl.bell_text = Capability(bell, "\a");
    impl.ReadSize();

    impl.undo.push_back([&impl] { impl.Leave(); });
    // Started in the background, the program waits for the foreground
    // before it touches the terminal.
    if (!InForeground()) {
      impl.enter_due = true;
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
  impl.NoteContinue();
  if (!impl.Showing()) return;  // painted when the terminal is the program's again
  if (g_resized != 0) {
    impl.OnResize();  // draws
  } else {
    impl.Draw();
  }
}

bool TerminalBackend::Monochrome() const { return impl_->caps.colors == 0; }

void TerminalBackend::Beep() {
  if (impl_->Showing()) WriteAll(STDOUT_FILENO, impl_->bell_text);
}

bool TerminalBackend::InputPending() {
  Impl& impl = *impl_;
  if (g_signal != 0 || impl.quit_at_notice || impl.ready || impl.input_ended) return true;
  // A stop or a continue is no input: the toolkit presents its screen
  // first, so that the screen painted afterwards is the latest.
  if (g_suspend != 0 || g_continued != 0 || impl.enter_due) return false;
  impl.ready = impl.TakeDecoded();
  if (impl.ready || impl.quit_at_notice) return true;
  if (impl.WaitForInput(0) == Impl::Wait::kEnded) {
    impl.input_ended = true;
    return true;
  }
  impl.ready = impl.TakeDecoded();
  return impl.ready.has_value() || impl.quit_at_notice;
}

ui::Event TerminalBackend::NextEvent() {
  Impl& impl = *impl_;
  for (;;) {
    if (g_signal != 0) throw ui::Interrupted(g_signal);
    if (impl.quit_at_notice) throw TerminalTooSmall(impl.cols, impl.rows);
    if (g_suspend != 0) impl.Suspend();
    impl.NoteContinue();
    if (impl.enter_due && !impl.Resume()) {
      impl.WaitInBackground();
      continue;
    }
    if (g_resized != 0) impl.OnResize();
    if (impl.ready) {
      const ui::Event event = *impl.ready;
      impl.ready.reset();
      return event;
    }
    if (std::optional<ui::Event> event = impl.TakeDecoded()) return *event;
    if (impl.quit_at_notice) continue;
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
    if (too_small) {
      // Nothing that the operator cannot see is done, but the notice can
      // be left.
      if (event->IsKey(kQuitAtNoticeKey)) {
        quit_at_notice = true;
        return std::nullopt;
      }
      continue;
    }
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
  if (fds[1].revents & POLLIN) DrainWakePipe();
  if (fds[0].revents & POLLIN) {
    unsigned char buffer[256];
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n == 0) return Wait::kEnded;  // end of input
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) return Wait::kInput;
      // Read from the background, where the stop that reading there brings
      // is ignored: the terminal is not the program's until it comes back.
      if (errno == EIO && !InForeground()) {
        enter_due = true;
        return Wait::kInput;
      }
      return Wait::kEnded;  // EIO after a hang-up, or worse
    }
    decoder.StartRead(buffer[0]);
    for (ssize_t i = 0; i < n; ++i) decoder.Add(buffer[i]);
    while (const std::optional<InputDecoder::ModeReport> report = decoder.NextReport()) {
      // 1 or 2: the mode is known and can be set and reset.
      if (asked_lr_margins && report->mode == kLrMarginMode &&
          (report->value == 1 || report->value == 2)) {
        has_lr_margins = true;
        SetSizeCaps();
      }
    }
  } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
    return Wait::kEnded;
  }
  // Woken by a signal or fed bytes: either way not a silence.
  return Wait::kInput;
}

bool TerminalBackend::Impl::Accept(ui::Event& event) const {
  if (!event.IsMouse()) return true;
  const bool inside = ui::kWholeScreen.Contains(event.col, event.row);
  if (inside) return true;
  if (event.kind != ui::EventKind::kMouseUp && event.kind != ui::EventKind::kMouseDrag)
    return false;
  event.col = std::clamp(event.col, 1, ui::kScreenCols);
  event.row = std::clamp(event.row, 1, ui::kScreenRows);
  return true;
}

void TerminalBackend::Impl::NoteContinue() {
  if (g_continued == 0) return;
  // Whatever happened while the process was stopped (a shell that set its
  // own modes, a program run meanwhile), the terminal is the program's again
  // only when it has been set anew.
  g_continued = 0;
  enter_due = true;
}

bool TerminalBackend::Impl::Enter() {
  if (!SetTerminalMode(raw_mode)) return false;
  entered = true;
  enter_due = false;
  std::string out = mouse ? kMouseOn : "";
  out += Capability(enter_ca_mode);
  // Asked once, before the first frame clears the screen: a terminal that
  // shows the query instead of answering it has it wiped at once.
  if (asks_lr_margins) {
    out += kAskLrMargins;
    asks_lr_margins = false;
    asked_lr_margins = true;
  }
  WriteAll(STDOUT_FILENO, out);
  return true;
}

void TerminalBackend::Impl::Leave() {
  if (!entered) return;
  entered = false;
  // In the background (stopped where the program could not see it coming,
  // then continued there) the terminal may be written but its modes are the
  // shell's; SIGTTOU, which a write there may bring, is held back.
  const TtouHeld held;
  WriteAll(STDOUT_FILENO, LeaveBytes());
  if (InForeground()) {
    SetTerminalMode(original);
    // Unread input is dropped: mouse reports and half-read sequences stay
    // out of the shell.
    tcflush(STDIN_FILENO, TCIFLUSH);
  }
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
  out += "\033[";
  out += std::to_string(rows);
  out += 'H';
  out += Capability(exit_ca_mode);
  out += Capability(keypad_local);
  if (mouse) out += kMouseOff;
  return out;
}

bool TerminalBackend::Impl::Resume() {
  if (!InForeground()) return false;
  if (!Enter()) {
    // The terminal refuses its modes: it is gone.
    enter_due = false;
    input_ended = true;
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
  pollfd wake{wake_read, POLLIN, 0};
  if (poll(&wake, 1, kBackgroundLookMs) > 0) DrainWakePipe();
}

void TerminalBackend::Impl::DrainWakePipe() const {
  char drain[64];
  while (read(wake_read, drain, sizeof drain) > 0) {
  }
}

void TerminalBackend::Impl::Suspend() {
  g_suspend = 0;
  Leave();
  // Stopped here by the default action, until SIGCONT. (In an orphaned
  // process group the kernel drops the stop and this goes straight on.)
  struct sigaction stop_now {};
  stop_now.sa_handler = SIG_DFL;
  sigemptyset(&stop_now.sa_mask);
  sigaction(SIGTSTP, &stop_now, nullptr);
  raise(SIGTSTP);
  Catch(SIGTSTP, nullptr);
  enter_due = true;
}

void TerminalBackend::Impl::ReadSize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    rows = size.ws_row;
    cols = size.ws_col;
  }
  SetSizeCaps();
}

void TerminalBackend::Impl::SetSizeCaps() {
  // A scroll region spans whole rows: on a terminal wider than the screen's
  // 80 columns they would scroll too, and come in blank in the colours of
  // the field.
  caps.csr = has_csr && cols <= ui::kScreenCols;
  caps.auto_margin = has_am && cols == ui::kScreenCols;
  caps.exact_size = rows == ui::kScreenRows && cols == ui::kScreenCols;
  caps.lr_margins = has_lr_margins && caps.csr;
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
  WriteAll(STDOUT_FILENO, RenderFrame(wanted, caps, term));
}

bool LocaleNameIsDrawable(std::string_view name) {
  if (name.empty() || name == "C" || name == "POSIX") return true;
  // language[_territory][.codeset][@modifier]; the C library compares
  // codesets with case and punctuation left out ("UTF-8", "utf8", "UTF_8").
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return false;
  std::string_view codeset = name.substr(dot + 1);
  codeset = codeset.substr(0, codeset.find('@'));
  std::string normalized;
  for (const char c : codeset) {
    if (c >= 'A' && c <= 'Z') {
      normalized += static_cast<char>(c - 'A' + 'a');
    } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      normalized += c;
    }
  }
  return normalized == "utf8";
}

TerminalTooSmall::TerminalTooSmall(int cols, int rows)
    : ui::Interrupted(0),
      message_("the terminal is " + std::to_string(cols) + " x " + std::to_string(rows) +
               "; it must be at least " + std::to_string(ui::kScreenCols) + " x " +
               std::to_string(ui::kScreenRows)) {}

void WriteFarewell(std::string_view text) {
  std::fflush(stdout);
  // Attribute 0x0F: bright white on black, as bold white where the terminal
  // has only 8 colours and as bold where it has none.
  const int colors = TerminalColors();
  std::string out = SgrFor(0x0F, colors >= 16 ? 16 : colors);
  out += "\033[H\033[2J";
  for (char c : text) ui::AppendCp437AsUtf8(out, static_cast<std::uint8_t>(c));
  out += "\033[0m\r\n";
  WriteAll(STDOUT_FILENO, out);
}

}  // namespace terminal
